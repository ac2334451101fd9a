// Calls into securelink and into pkiapi, the contract library under it; prints "ok" when both
// answer.
#include <cstdio>

#include "baselib/types.h"
#include "pkiapi/devices.h"
#include "securelink/casadm.h"

int main() {
    void* client = nullptr;
    if (CAS_CreateClient(&client, 0, 0) != 0 || client == nullptr) {
        std::puts("securelink: no client");
        return 1;
    }
    CAS_DestroyClient(client);
    TCStringList devices;
    if (LyX_GetSupportedDevices(devices, true) <= 0) {
        std::puts("pkiapi: no device types");
        return 1;
    }
    std::puts("ok");
    return 0;
}
