/*
 * Loads libcurl at run time and hands out a table of its entry points. The first curlLibrary call
 * runs load under a once flag, which opens the library, resolves the functions and initialises
 * libcurl; later calls only read the stored outcome. A failure is remembered too: it is not
 * retried, and each later caller gets null with the same reason.
 */
#include "curllibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// loaded becomes true only as the last step of load, so entries may be partly filled while it is
// false and must not be used then.
struct TCLoadedCurl {
    TCCurlLibrary entries{};
    TCString error;
    bool loaded = false;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(dlsym(library, name));
    return entry != nullptr;
}

TCLoadedCurl load() {
    TCLoadedCurl curl;
    // Kept for the life of the process: libcurl's global state must not be unloaded.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        curl.error = dlerror();
        return curl;
    }
    using GlobalInit = CURLcode (*)(long);
    GlobalInit globalInit = nullptr;
    TCCurlLibrary& e = curl.entries;
    // The chain stops at the first missing symbol, so dlerror below describes that one.
    const bool resolved = resolve(library, "curl_global_init", globalInit) &&
                          resolve(library, "curl_easy_init", e.easyInit) &&
                          resolve(library, "curl_easy_cleanup", e.easyCleanup) &&
                          resolve(library, "curl_easy_setopt", e.easySetopt) &&
                          resolve(library, "curl_easy_perform", e.easyPerform) &&
                          resolve(library, "curl_easy_getinfo", e.easyGetinfo) &&
                          resolve(library, "curl_easy_strerror", e.easyStrerror) &&
                          resolve(library, "curl_slist_append", e.slistAppend) &&
                          resolve(library, "curl_slist_free_all", e.slistFreeAll);
    if (!resolved) {
        curl.error = dlerror();
        return curl;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        curl.error = "curl_global_init";
        return curl;
    }
    curl.loaded = true;
    return curl;
}

}  // namespace

const TCCurlLibrary* curlLibrary(TCString& error) {
    static std::once_flag once;
    static TCLoadedCurl curl;
    std::call_once(once, [] { curl = load(); });
    if (!curl.loaded) {
        error = curl.error;
        return nullptr;
    }
    return &curl.entries;
}
