/*
 * Loads a PKCS#11 module with dlopen, fetches its function list and turns return values into
 * readable names for test messages. load() reports every failure through error and a null result,
 * and an object exists only with a usable function list. Whether the destructor unloads the module
 * depends on whether a private copy was loaded.
 */
#include "pkcs11_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>

namespace pkcs11test {

std::unique_ptr<Pkcs11Library> Pkcs11Library::load(const std::string& path, std::string& error,
                                                   const std::string& privateCopyIn) {
    std::string loadPath = path;
    if (!privateCopyIn.empty()) {
        // Shared by all loads in the process, so each copy gets a new name: module-0.so, then
        // module-1.so. The loader recognises a file it already has and would return the same
        // instance for it; copy_file also refuses a name that exists.
        static std::atomic<int> copies{0};
        loadPath = privateCopyIn + "/module-" + std::to_string(copies++) + ".so";
        std::error_code failed;
        std::filesystem::copy_file(path, loadPath, failed);
        if (failed) {
            error = "can't copy " + path + ": " + failed.message();
            return nullptr;
        }
    }
    // RTLD_LOCAL keeps the C_ functions of several loaded modules from being resolved against each
    // other.
    void* handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = dlerror();
        return nullptr;
    }
    auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle, "C_GetFunctionList"));
    CK_FUNCTION_LIST* functions = nullptr;
    if (getList == nullptr || getList(&functions) != CKR_OK || functions == nullptr) {
        error = "no usable C_GetFunctionList in " + path;
        // The handle has no owner yet, so this path has to release it.
        dlclose(handle);
        return nullptr;
    }
    // A private copy keeps its pooled connections reachable (the module does not close them on
    // unload), so it stays loaded.
    return std::unique_ptr<Pkcs11Library>(
        new Pkcs11Library(handle, functions, !privateCopyIn.empty()));
}

Pkcs11Library::~Pkcs11Library() {
    if (!keepLoaded_) {
        dlclose(handle_);
    }
}

std::string rvName(CK_RV rv) {
    static const std::map<CK_RV, const char*> names = {
        {CKR_OK, "CKR_OK"},
        {CKR_HOST_MEMORY, "CKR_HOST_MEMORY"},
        {CKR_GENERAL_ERROR, "CKR_GENERAL_ERROR"},
        {CKR_ARGUMENTS_BAD, "CKR_ARGUMENTS_BAD"},
        {CKR_ATTRIBUTE_SENSITIVE, "CKR_ATTRIBUTE_SENSITIVE"},
        {CKR_ATTRIBUTE_TYPE_INVALID, "CKR_ATTRIBUTE_TYPE_INVALID"},
        {CKR_DEVICE_ERROR, "CKR_DEVICE_ERROR"},
        {CKR_FUNCTION_NOT_SUPPORTED, "CKR_FUNCTION_NOT_SUPPORTED"},
        {CKR_MECHANISM_INVALID, "CKR_MECHANISM_INVALID"},
        {CKR_MECHANISM_PARAM_INVALID, "CKR_MECHANISM_PARAM_INVALID"},
        {CKR_OBJECT_HANDLE_INVALID, "CKR_OBJECT_HANDLE_INVALID"},
        {CKR_OPERATION_NOT_INITIALIZED, "CKR_OPERATION_NOT_INITIALIZED"},
        {CKR_PIN_INCORRECT, "CKR_PIN_INCORRECT"},
        {CKR_SESSION_HANDLE_INVALID, "CKR_SESSION_HANDLE_INVALID"},
        {CKR_SIGNATURE_INVALID, "CKR_SIGNATURE_INVALID"},
        {CKR_USER_ALREADY_LOGGED_IN, "CKR_USER_ALREADY_LOGGED_IN"},
        {CKR_USER_NOT_LOGGED_IN, "CKR_USER_NOT_LOGGED_IN"},
        {CKR_BUFFER_TOO_SMALL, "CKR_BUFFER_TOO_SMALL"},
        {CKR_CRYPTOKI_NOT_INITIALIZED, "CKR_CRYPTOKI_NOT_INITIALIZED"},
        {CKR_CRYPTOKI_ALREADY_INITIALIZED, "CKR_CRYPTOKI_ALREADY_INITIALIZED"},
        {CKR_ENCRYPTED_DATA_INVALID, "CKR_ENCRYPTED_DATA_INVALID"},
    };
    // A value without an entry is printed in hexadecimal: CKR_SLOT_ID_INVALID, which is 3, gives
    // "0x3".
    if (const auto found = names.find(rv); found != names.end()) {
        return found->second;
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(rv));
    return text;
}

}  // namespace pkcs11test
