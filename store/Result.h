#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace orvalis::store {

// Why a store operation failed. The data layer turns these into the program's messages.
enum class ErrorKind {
    NotFound,         // no record has the key value asked for, or the position names no record
    EndOfFile,        // the walk has passed the last (or first) record of the order
    DuplicateKey,     // the write would give a unique key a second entry; Error::key names it
    ChangedElsewhere, // the record was changed by another station since it was read
    DeletedElsewhere, // the record was deleted by another station since it was read
    NoCurrentRecord,  // change or delete without a record read first
    ReadOnly,         // the file could only be opened for reading
    NotOpen,          // the table is not open in this context
    Locked,           // another station held the file longer than the lock wait
    CannotCreate,     // the file or the table could not be created
    NotADatabase,     // the file exists but is not a register (or is damaged beyond use)
    KeyDamaged,       // a key (index) of the table is damaged; rebuilding it may help
    RebuildFailed,    // rebuilding the keys failed
    NoTransactions,   // the file cannot take part in transactions (an engine without them)
    LaterFormat,      // the register was written by a later version of the program
    Unreachable,      // the register's server cannot be reached (down, restarting, refusing)
    Failed,           // any other failure of the file; Error::text says what
};

struct Error {
    ErrorKind kind = ErrorKind::Failed;
    QString text; // the store's own words, shown as %ErrorText
    int key = -1; // DuplicateKey: the key number in the table definition
};

// The outcome of an operation that gives no value: success or an Error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}
    Status(ErrorKind kind, QString text = {}, int key = -1)
        : error_(Error{kind, std::move(text), key}) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const Error& error() const { return *error_; }
    ErrorKind kind() const { return error_->kind; }
    bool is(ErrorKind kind) const { return error_ && error_->kind == kind; }
    QString text() const { return error_ ? error_->text : QString(); }

private:
    std::optional<Error> error_;
};

// The outcome of an operation that gives a value on success.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}
    Result(Status status) : state_(status.error()) {} // only from a failed Status

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const Error& error() const { return std::get<1>(state_); }
    bool is(ErrorKind kind) const { return !ok() && error().kind == kind; }
    Status status() const { return ok() ? Status() : Status(error()); }

private:
    std::variant<T, Error> state_;
};

} // namespace orvalis::store
