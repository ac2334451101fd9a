#include "pkcs11_module.h"

#include <dlfcn.h>

namespace hsmproxyd {

std::unique_ptr<Pkcs11Module> Pkcs11Module::load(const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = dlerror();
        return nullptr;
    }
    auto getFunctionList =
        reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle, "C_GetFunctionList"));
    CK_FUNCTION_LIST* functions = nullptr;
    if (getFunctionList == nullptr) {
        error = path + " has no C_GetFunctionList";
    } else if (getFunctionList(&functions) != CKR_OK || functions == nullptr) {
        error = "C_GetFunctionList of " + path + " failed";
        functions = nullptr;
    }
    if (functions == nullptr) {
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<Pkcs11Module>(new Pkcs11Module(handle, functions));
}

Pkcs11Module::~Pkcs11Module() {
    dlclose(handle_);
}

}  // namespace hsmproxyd
