#pragma once

#include "store/Value.h"

namespace orvalis::store {

// A record buffer: the fields of one record, reached by field number. The data layer gives each
// table a typed buffer (members named after the fields); the store only needs this view of it.
class Record {
public:
    virtual ~Record() = default;
    virtual Value value(int field) const = 0;
    // The buffer keeps the value as given; the store normalises it when it writes the record.
    virtual void setValue(int field, const Value& value) = 0;
};

// A buffer that is only a list of values, for tables that have no typed buffer.
class GenericRecord final : public Record {
public:
    explicit GenericRecord(const TableDef& def) {
        for (const auto& f : def.fields)
            values_.push_back(emptyValue(f));
    }
    Value value(int field) const override { return values_.at(std::size_t(field)); }
    void setValue(int field, const Value& value) override {
        values_.at(std::size_t(field)) = value;
    }

private:
    Values values_;
};

} // namespace orvalis::store
