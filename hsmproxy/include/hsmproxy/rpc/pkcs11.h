// The PKCS#11 types of this platform (CK_ULONG is 64 bits, natural alignment).
#pragma once

#include <p11-kit/pkcs11.h>
