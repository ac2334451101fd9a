#include "containerstore.h"

#include <securelink/pstoragecodes.h>

namespace {

bool validName(const std::string& name) {
    return !name.empty() && name.size() <= kPstMaxNameLength &&
           name.find('\0') == std::string::npos;
}

}  // namespace

bool TCContainerStore::open(const std::string& path) {
    return db_.open(path) && db_.exec(
                                 "CREATE TABLE IF NOT EXISTS containers ("
                                 " name TEXT PRIMARY KEY NOT NULL,"
                                 " first INTEGER NOT NULL,"
                                 " second INTEGER NOT NULL,"
                                 " data BLOB NOT NULL DEFAULT x'')");
}

TResult TCContainerStore::exists(const std::string& name) {
    TCSqlStatement query(db_, "SELECT 1 FROM containers WHERE name = ?1");
    query.bind(1, name);
    if (query.step()) {
        return kResultOk;
    }
    return query.failed() ? kPstReadError : kPstNoContainer;
}

TResult TCContainerStore::create(const std::string& name, std::uint64_t first,
                                 std::uint64_t second) {
    if (!validName(name)) {
        return kPstBadParameter;
    }
    TCSqlTransaction transaction(db_);
    if (!transaction.begun()) {
        return kPstWriteError;
    }
    if (const TResult found = exists(name); found != kPstNoContainer) {
        return found == kResultOk ? kPstBadParameter : found;
    }
    TCSqlStatement insert(db_, "INSERT INTO containers (name, first, second) VALUES (?1, ?2, ?3)");
    insert.bind(1, name)
        .bind(2, static_cast<std::int64_t>(first))
        .bind(3, static_cast<std::int64_t>(second));
    return insert.run() && transaction.commit() ? kResultOk : kPstWriteError;
}

TResult TCContainerStore::setData(const std::string& name, const void* data, std::size_t n) {
    TCSqlStatement update(db_, "UPDATE containers SET data = ?2 WHERE name = ?1");
    update.bind(1, name).bindBlob(2, data, n);
    if (!update.run()) {
        return kPstWriteError;
    }
    return update.changes() == 1 ? kResultOk : kPstNoContainer;
}

TResult TCContainerStore::getData(const std::string& name, std::string& data) {
    TCSqlStatement query(db_, "SELECT data FROM containers WHERE name = ?1");
    query.bind(1, name);
    if (query.step()) {
        data = query.columnBlob(0);
        return kResultOk;
    }
    return query.failed() ? kPstReadError : kPstNoContainer;
}

TResult TCContainerStore::getDataSize(const std::string& name, std::uint32_t& size) {
    TCSqlStatement query(db_, "SELECT length(data) FROM containers WHERE name = ?1");
    query.bind(1, name);
    if (query.step()) {
        size = static_cast<std::uint32_t>(query.columnInt(0));
        return kResultOk;
    }
    return query.failed() ? kPstReadError : kPstNoContainer;
}

TResult TCContainerStore::remove(const std::string& name) {
    TCSqlStatement erase(db_, "DELETE FROM containers WHERE name = ?1");
    erase.bind(1, name);
    if (!erase.run()) {
        return kPstWriteError;
    }
    return erase.changes() == 1 ? kResultOk : kPstNoContainer;
}

TResult TCContainerStore::list(std::vector<std::string>& names) {
    TCSqlStatement query(db_, "SELECT name FROM containers ORDER BY name");
    names.clear();
    while (query.step()) {
        names.push_back(query.columnText(0));
    }
    return query.failed() ? kPstReadError : kResultOk;
}

TResult TCContainerStore::removeAll() {
    TCSqlStatement erase(db_, "DELETE FROM containers");
    return erase.run() ? kResultOk : kPstWriteError;
}
