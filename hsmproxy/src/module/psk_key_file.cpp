#include "psk_key_file.h"

#include <openssl/crypto.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/psk_key_file.h"

namespace hsmproxy {

size_t readPskKeyFile(const char* path, unsigned char* key, size_t keySize) {
    PskKeyResult result = loadPskKeyFile(path, keySize);
    switch (result.fault) {
        case PskKeyFault::none: {
            std::vector<std::uint8_t>& bytes = result.value.key;
            std::memset(key, 0, keySize);
            std::memcpy(key, bytes.data(), bytes.size());
            OPENSSL_cleanse(bytes.data(), bytes.size());
            return bytes.size();
        }
        case PskKeyFault::unreadableFile:
            rpcLog("can't open TLS-PSK keyfile '%.100s' for reading : %s", path,
                   result.message.c_str());
            return 0;
        case PskKeyFault::badHex:
            rpcLog("%s", result.message.c_str());
            break;
        case PskKeyFault::lineTooLong:
        case PskKeyFault::noKeyLine:
        case PskKeyFault::emptyKey:
            break;
    }
    rpcLog("Failed loading TLS-PSK '%.100s' from keyfile '%.100s'", result.value.identity.c_str(),
           path);
    return 0;
}

}  // namespace hsmproxy
