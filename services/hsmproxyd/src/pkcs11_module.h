// A PKCS#11 module loaded by path, reached through its C_GetFunctionList.
#pragma once

#include <memory>
#include <string>

#include "hsmproxy/rpc/pkcs11.h"

namespace hsmproxyd {

class Pkcs11Module {
  public:
    // Empty result with `error` set when the module cannot be loaded or has no function list.
    static std::unique_ptr<Pkcs11Module> load(const std::string& path, std::string& error);
    ~Pkcs11Module();
    Pkcs11Module(const Pkcs11Module&) = delete;
    Pkcs11Module& operator=(const Pkcs11Module&) = delete;

    CK_FUNCTION_LIST* functions() const { return functions_; }

  private:
    Pkcs11Module(void* handle, CK_FUNCTION_LIST* functions)
        : handle_(handle), functions_(functions) {}

    void* handle_;
    CK_FUNCTION_LIST* functions_;
};

}  // namespace hsmproxyd
