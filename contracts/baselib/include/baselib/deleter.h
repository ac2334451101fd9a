// A deleter for std::unique_ptr that hands the pointer to a C library's release function, so one
// alias names an owning handle: std::unique_ptr<EVP_PKEY, TCFreeDeleter<EVP_PKEY_free>>.
#pragma once

template <auto Free>
struct TCFreeDeleter {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};
