// The key devices of the key-container library.
#pragma once

#include <memory>

#include "dialogs/keydevices.h"

// Files, PKCS#11 tokens and HSM tokens as the key-container library knows them.
std::shared_ptr<TCKeyDevices> makePkiApiKeyDevices();
