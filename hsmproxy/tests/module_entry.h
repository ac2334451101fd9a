// Reaching the module's entry points the way an application does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "entry_points.h"

namespace hsmproxy::test {

inline CK_FUNCTION_LIST_PTR functions() {
    CK_FUNCTION_LIST_PTR list = nullptr;
    EXPECT_EQ(rpc_C_GetFunctionList(&list), CKR_OK);
    return list;
}

// C_Initialize with the daemon's socket as the only setting.
inline CK_RV initializeAt(const std::string& path) {
    std::string arguments = "socket=" + path;
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    args.pReserved = arguments.data();
    return functions()->C_Initialize(&args);
}

}  // namespace hsmproxy::test
