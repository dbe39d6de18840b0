/*
 * Picks the engine a register is kept by and opens it lazily. The constructor keeps a backend it
 * is given, or else starts on SQLite. setLocation and setBackend swap the engine only when the
 * engine was chosen by the location. ensureOpen opens the register on first need and bumps
 * generation_ on each successful open, so tables know to attach again. It also notes once whether
 * the user must be told the register came up read-only.
 */
#include "store/Database.h"

#include "store/PostgresBackend.h"
#include "store/SqliteBackend.h"

namespace orvalis::store {

Database::Database(std::unique_ptr<Backend> backend) : ownEngine_(backend == nullptr) {
    backend_ = backend ? std::move(backend) : std::make_unique<SqliteBackend>();
}

Database::~Database() = default;

std::unique_ptr<Backend> Database::backendFor(const QString& location) {
    if (PostgresBackend::isServerAddress(location))
        return std::make_unique<PostgresBackend>();
    return std::make_unique<SqliteBackend>();
}

void Database::setLocation(const QString& location) {
    location_ = location;
    const bool server = PostgresBackend::isServerAddress(location);
    // The engine is replaced only when the kind of location changes (file versus server). An
    // engine put in by setBackend is never replaced here. serverEngine_ starts false, so the
    // default SQLite engine stays until a server address arrives.
    if (ownEngine_ && server != serverEngine_) {
        backend_->close();
        backend_ = backendFor(location);
        serverEngine_ = server;
    }
}

QString Database::shownLocation() const {
    return PostgresBackend::maskedAddress(location_);
}

Result<OpenState> Database::ensureOpen() {
    if (backend_->isOpen())
        return backend_->isReadOnly() && !readOnlyWanted_ ? OpenState::ReadOnly : OpenState::Opened;
    Result<OpenState> opened =
        readOnlyWanted_ ? backend_->openForReading(location_) : backend_->open(location_);
    if (!opened)
        return opened;
    ++generation_;
    if (readOnlyWanted_)
        return OpenState::Opened;
    readOnlyNoticeDue_ = opened.value() == OpenState::ReadOnly;
    return opened;
}

void Database::setBackend(std::unique_ptr<Backend> backend) {
    backend_->close();
    ownEngine_ = backend == nullptr;
    backend_ = backend ? std::move(backend) : backendFor(location_);
    serverEngine_ = ownEngine_ && PostgresBackend::isServerAddress(location_);
}

void Database::close() {
    backend_->close();
}

} // namespace orvalis::store
