#pragma once

#include "store/Schema.h"

namespace orvalis {

// The tables of the register, in the order they are created at start-up.
enum class TableId { Project, Tasks, Assigned, Status, State, Employee, Phone, ALT };
inline constexpr int kTableCount = 8;

// A key of one table: `PRO_BYTITLE` is key 1 of Project. A key is only good for its own table
// (ALT's keys are ALT_..., not TAS_...).
struct Key {
    TableId table;
    int index;
};

inline constexpr Key PRO_ByProjectId{TableId::Project, 0};
inline constexpr Key PRO_BYTITLE{TableId::Project, 1};
inline constexpr Key PRO_BYDATE{TableId::Project, 2};
inline constexpr Key PRO_BYSTATUS{TableId::Project, 3};

inline constexpr Key TAS_BYTASKID{TableId::Tasks, 0};
inline constexpr Key TAS_BYTITLE{TableId::Tasks, 1};
inline constexpr Key TAS_BYDATE{TableId::Tasks, 2};
inline constexpr Key TAS_ByProjectIdLevel{TableId::Tasks, 3};
inline constexpr Key TAS_BYSTATUS{TableId::Tasks, 4};
inline constexpr Key TAS_ByLevelCompletionDate{TableId::Tasks, 5};

inline constexpr Key ALT_BYTASKID{TableId::ALT, 0};
inline constexpr Key ALT_BYTITLE{TableId::ALT, 1};
inline constexpr Key ALT_BYDATE{TableId::ALT, 2};
inline constexpr Key ALT_ByProjectIdLevel{TableId::ALT, 3};
inline constexpr Key ALT_BYSTATUS{TableId::ALT, 4};
inline constexpr Key ALT_ByLevelCompletionDate{TableId::ALT, 5};

inline constexpr Key ASS_ByEmployeeId{TableId::Assigned, 0};
inline constexpr Key ASS_ByTaskId{TableId::Assigned, 1};

inline constexpr Key STS_KEYSTATUS{TableId::Status, 0};

inline constexpr Key STA_STATECODEKEY{TableId::State, 0};
inline constexpr Key STA_STATENAMEKEY{TableId::State, 1};

inline constexpr Key EMP_EmployeeIdKey{TableId::Employee, 0};
inline constexpr Key EMP_SOCIALSECURITYNUMBERKEY{TableId::Employee, 1};
inline constexpr Key EMP_LASTNAMEKEY{TableId::Employee, 2};
inline constexpr Key EMP_StateCodeKey{TableId::Employee, 3};

inline constexpr Key PHO_EMPLOYEEIDKEY{TableId::Phone, 0};

// The definition of a table: fields in record order, keys in the order above, physical name
// and the name failure messages show.
const store::TableDef& tableDef(TableId table);

} // namespace orvalis
