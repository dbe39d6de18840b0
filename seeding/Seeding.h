#pragma once

#include "data/Context.h"
#include "store/Result.h"

#include <functional>

namespace orvalis {

// Inserts one record into `table` through its relation object: begins the insert (defaults and,
// where the table numbers its records, the next number reserved), lets `fill` put the values into
// the context's buffer, and stores it; a refused record is taken back (its reserved number
// freed) and the refusal, already reported, is returned.
store::Status insertRecord(Context& ctx, TableId table, const std::function<void()>& fill);

// Whether the register holds no record in any table a seed writes to.
store::Result<bool> registerIsEmpty(Context& ctx);

// The sample register of a first start: statuses, the US states with their names, twenty
// employees with addresses and phone numbers, eight projects with tasks on levels 0 to 3 dated by
// the level pass, and who works on which task. Written in one transaction; the tables must be
// open in the context. Project dates lie around today, so the timeline shows work in progress.
store::Status seedSample(Context& ctx);

// A large register for measurements: `employees` employees, then `projects` projects of
// `tasksPerProject` tasks each on levels 1 to 5 (dated as the level pass dates them), each task
// with `assignmentsPerTask` different employees. Written through the relation objects in number
// order, in transactions of up to 200,000 records, with the keys that allow repeated values built
// once at the end; the numbers continue after those already there.
struct SyntheticSize {
    int projects = 0;
    int tasksPerProject = 0;
    int assignmentsPerTask = 0;
    int employees = 0; // at least assignmentsPerTask
};
store::Status seedSynthetic(Context& ctx, const SyntheticSize& size);

} // namespace orvalis
