#pragma once

#include "data/TableObject.h"

#include <vector>

namespace orvalis {

// What happens to a parent's children when the parent's linking fields change or the parent is
// deleted. The numbers are the rule codes the dictionary has always used.
enum class RelationRule {
    None = 0,     // nothing
    Clear = 1,    // the children's linking fields are cleared (blank or 0)
    Restrict = 2, // refused while children exist
    Cascade = 3,  // the children follow the new values / are deleted with their own rules
};

// One field pair of a relation: a field of this table and the field of the other table that
// holds the same value (field numbers within each record, from 0).
struct FieldLink {
    int field;
    int otherField;
};

// One relation of the register, declared once (relations() below): which table's records point
// at which, through which fields, and what a change or delete of the record pointed at does to
// those that point at it. The relation objects' entries, the integrity check's search for records
// that point nowhere and the import's check of a new record's parents are all made from it.
struct Relation {
    enum class Kind {
        Children, // `table` is the parent, `key.table` the child: rules apply
        Lookup,   // `table` looks its values up in `key.table`: no rules
    };
    Kind kind = Kind::Children;
    TableId table = TableId::Project;
    Key key{TableId::Project, -1}; // Children: the child's key, whose leading components are the
                                   // child's linking fields; Lookup: the looked-up table's key
    std::vector<FieldLink> links;  // field = `table`'s, otherField = `key.table`'s
    RelationRule onUpdate = RelationRule::None;
    RelationRule onDelete = RelationRule::None;

    TableId other() const { return key.table; }
};

// Every relation of the register. A table's relation object registers the relations the table
// takes part in, on either side, in this order, which is the order its rules are applied in.
const std::vector<Relation>& relations();

// One entry of a relation object, in registration order.
struct RelationEntry {
    enum class Kind {
        Child,  // the other table refers to this one: rules, the child's key and links
        Lookup, // this table looks values up in the other one: its key and links, no rules
        Back,   // the other table has a relation to this one (its parent, or a table that
                // looks values up here): no key, links or rules
    };
    Kind kind = Kind::Back;
    TableId other = TableId::Project;
    Key key{TableId::Project, -1}; // Child: the child's key, whose leading components are the
                                   // child's linking fields; Lookup: the looked-up table's key
    std::vector<FieldLink> links;  // field = this table's, otherField = the other table's
    RelationRule onUpdate = RelationRule::None;
    RelationRule onDelete = RelationRule::None;
};

// The relation object of one table: every insert, change and delete of a record goes through
// it, adding the dictionary's defaults, automatic numbers, field checks and the rules that keep
// the records pointing at this one consistent. Like the table objects it holds no state: its
// relations are the same in every register, and what it learns about a register is kept there.
//
// Contract for every operation: the table is open in the context and, for change and delete,
// the record to work on was read into its buffer (change: and then edited there). The related
// tables are opened and closed as needed; their buffers and positions are put back as they
// were. Failures are reported through the record-layer messages before the operation returns
// them; after a failure the table's buffer and position are as they were before the operation
// (a change refused because children exist: with its linking fields back at their stored
// values), and the register holds what it held before. A register open read-only refuses every
// write with the write's own message.
//
// A change or a delete runs in one transaction of the register, its cascades included. If the
// register reports that it cannot take part in transactions, this relation object works
// without them in that register from then on. When another station holds the register longer than
// the lock wait, the user is asked to retry or cancel ("Register Busy"; cancelling fails the
// operation and leaves the buffer as it was); any other failure to begin one is fatal ("Transaction
// cancelled").
class RelationObject {
public:
    constexpr explicit RelationObject(TableId id) : id_(id) {}
    // A relation object whose relations are the given ones instead of its table's declared ones
    // (a rule that no declared relation has, tried out on its own).
    RelationObject(const TableObject& table, std::vector<RelationEntry> entries);
    RelationObject(const RelationObject&) = delete;
    RelationObject& operator=(const RelationObject&) = delete;

    TableObject& table() const { return tableObject(id_); }
    TableId id() const { return id_; }
    const std::vector<RelationEntry>& entries() const;
    // False once the Context's register has said it cannot take part in transactions.
    bool usesTransactions(const Context& ctx) const { return ctx.reg().usesTransactions(id_); }

    // Opens the table and every table reached through the relations (each once, counted); false
    // when one could not be opened (reported; those opened are closed again). close() undoes it.
    bool open(Context& ctx) const;
    void close(Context& ctx) const;

    // Clears the buffer, puts in the dictionary's defaults and, for a table with an
    // auto-numbered key, stores the record at once under the next free number (reserving it
    // while the caller fills in the rest). Up to three attempts, then the "Auto Increment Error"
    // question: yes starts three more, no fails. A reservation this context still held for the
    // table is cancelled first.
    store::Status beginInsert(Context& ctx) const;
    // What beginInsert does short of numbering: the cleared buffer with the dictionary's
    // defaults, nothing stored. For a caller that brings its own number (a batch import).
    void primeInsert(Context& ctx) const;
    // Deletes the record that beginInsert reserved, if any.
    void cancelInsert(Context& ctx) const;
    // Checks the record's fields, then stores it: over the reserved record if beginInsert made
    // one, else as a new record.
    store::Status insert(Context& ctx) const;
    // Stores the edited record and applies the update rules of its relations.
    store::Status change(Context& ctx) const;
    // Applies the delete rules of its relations, then deletes the record. When the last step,
    // deleting the record itself, fails, everything is rolled back and the user is asked
    // whether to try again ("Record Delete Error").
    store::Status remove(Context& ctx) const;

    // The dictionary's check of one field (numbered from 1 within the record): 0 when the value
    // is acceptable, otherwise the field's number. Shows "Field contents error" only when asked.
    int validateField(Context& ctx, int field, bool showMessage = true) const;
    // Every field's check in field order; 0, or the number of the first field that failed.
    int validateRecord(Context& ctx, bool showMessage = true) const;

private:
    struct Frame;
    bool beginFrame(Context& ctx, Frame& frame) const;
    store::Status autoNumber(Context& ctx, int key) const;
    store::Status storeChange(Context& ctx, std::vector<FieldLink>* restricted) const;
    store::Status deleteRules(Context& ctx) const;
    store::Result<std::vector<QString>> children(Context& ctx, const RelationEntry& entry,
                                                 const store::Values& values, bool firstOnly) const;
    bool refuseReadOnly(const Context& ctx, TableObject::Write write) const;

    const TableId id_;
    const bool hasOwn_ = false;
    const std::vector<RelationEntry> own_; // the relations when hasOwn_
};

// The relation objects, one per table, stateless (see RelationObject), constant-initialised.
namespace relation {
#define ORVALIS_RELATION_OBJECT(Name, ...) extern RelationObject Name;
ORVALIS_TABLES(ORVALIS_RELATION_OBJECT)
#undef ORVALIS_RELATION_OBJECT
} // namespace relation

// The relation object of a table.
RelationObject& relationObject(TableId table);

// Removes the records that copies of the program no longer running stored to reserve automatic
// numbers and never completed or cancelled (a copy that was killed with a form open). Opens the
// register if it can, quietly; one that cannot be written is left alone. Returns how many
// records it removed.
int removeAbandonedReservations(Context& ctx);

} // namespace orvalis
