// The named containers of the protected storage service, kept in SQLite. Every change is one
// transaction: a container is written whole or not at all. Results are PST codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <baselib/result.h>

#include <servicebase/sqlitedb.h>

class TCContainerStore {
  public:
    // Opens (creating) the database and its table; false on failure.
    bool open(const std::string& path);
    std::string errorText() const { return db_.errorText(); }

    // kPstNoContainer when there is no container of that name.
    TResult exists(const std::string& name);
    // A new empty container; kPstBadParameter for an empty or too long name or one that exists.
    TResult create(const std::string& name, std::uint64_t first, std::uint64_t second);
    // Replaces the container's data.
    TResult setData(const std::string& name, const void* data, std::size_t n);
    TResult getData(const std::string& name, std::string& data);
    TResult getDataSize(const std::string& name, std::uint32_t& size);
    TResult remove(const std::string& name);
    TResult list(std::vector<std::string>& names);
    TResult removeAll();

  private:
    TCSqliteDb db_;
};
