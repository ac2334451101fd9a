// The process's token storages: one loaded module per media type, shared by every slot and
// token object that uses it. Created explicitly (open) and torn down explicitly (closeAll, at
// program end or when the module configuration changed); both are thread-safe.
#pragma once

#include <map>
#include <memory>

#include "baselib/result.h"
#include "tokenstore/p11lib.h"
#include "tokenstore/p11slot.h"

class TCP11TokenStorage {
  public:
    // The storage of the media type, loading its module on first use.
    static TResult open(int mediaType, std::shared_ptr<TCP11TokenStorage>& storage);
    // Forgets every storage; a module is unloaded once no slot or token object still uses it.
    static void closeAll();

    int mediaType() const { return library_->mediaType(); }
    const TCP11LibPtr& library() const { return library_; }
    // The slots that hold a token (listUninitialised: uninitialised tokens too), read afresh.
    TResult directory(TCP11Slots& slots, bool listUninitialised = false) const;

    explicit TCP11TokenStorage(TCP11LibPtr library) : library_(std::move(library)) {}

  private:
    TCP11LibPtr library_;
};

// Option numbers of TCP11ActiveToken.
// 18: the directory lists slots with uninitialised tokens too (for token initialisation).
constexpr int kP11OptionListUninitialised = 18;

// The token storage of one media type, opened for the lifetime of this object, with its options.
class TCP11ActiveToken {
  public:
    explicit TCP11ActiveToken(int mediaType);

    // The result of opening the storage; the other calls fail with it while it is an error.
    TResult status() const { return status_; }
    // kP11BadArgument for an unknown option.
    TResult setOption(int option, int value);
    int option(int option) const;

    TCP11TokenStorage* storage() const { return storage_.get(); }
    // The storage's directory under this object's options.
    TResult directory(TCP11Slots& slots) const;

  private:
    std::shared_ptr<TCP11TokenStorage> storage_;  // before status_: filled while it is set
    TResult status_;
    std::map<int, int> options_;
};
