#include "store/Database.h"

#include "store/SqliteBackend.h"

namespace orvalis::store {

Database::Database(std::unique_ptr<Backend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SqliteBackend>()) {}

Database::~Database() = default;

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
    backend_ = backend ? std::move(backend) : std::make_unique<SqliteBackend>();
}

void Database::close() {
    backend_->close();
}

} // namespace orvalis::store
