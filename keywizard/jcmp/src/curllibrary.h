// libcurl, loaded when the first exchange needs it: a wizard without a registration service never
// pays at start-up for the library and the twenty others it brings.
#pragma once

#define CURL_DISABLE_TYPECHECK  // calls go through the loaded entry points, not the macros
#include <curl/curl.h>

#include "baselib/types.h"

struct TCCurlLibrary {
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

// The library, loaded and initialised once for the process; null when it cannot be loaded, with
// the reason in error.
const TCCurlLibrary* curlLibrary(TCString& error);
