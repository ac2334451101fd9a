// A PKCS#11 module loaded by path through C_GetFunctionList, the way any consumer loads one.
#pragma once

#include <memory>
#include <string>

#include "hsmproxy/rpc/pkcs11.h"

namespace pkcs11test {

class Pkcs11Library {
  public:
    // `privateCopyIn`: load a copy placed in that folder, which gives this object a module
    // instance of its own (its own connection pool and application identifier) even when the
    // same module is already loaded in the process. Null on failure, with `error` set.
    static std::unique_ptr<Pkcs11Library> load(const std::string& path, std::string& error,
                                               const std::string& privateCopyIn = {});
    ~Pkcs11Library();
    Pkcs11Library(const Pkcs11Library&) = delete;
    Pkcs11Library& operator=(const Pkcs11Library&) = delete;

    CK_FUNCTION_LIST* operator->() const { return functions_; }
    CK_FUNCTION_LIST* functions() const { return functions_; }

  private:
    Pkcs11Library(void* handle, CK_FUNCTION_LIST* functions, bool keepLoaded)
        : handle_(handle), functions_(functions), keepLoaded_(keepLoaded) {}

    void* handle_;
    CK_FUNCTION_LIST* functions_;
    bool keepLoaded_;
};

// "CKR_PIN_INCORRECT" for 0xA0, the hexadecimal value for the rest.
std::string rvName(CK_RV rv);

}  // namespace pkcs11test
