#include "psk_key_file.h"

#include <openssl/crypto.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hsmproxy/rpc/log.h"
#include "hsmproxy/rpc/psk_key_file.h"

namespace hsmproxy {

size_t read_psk_key_file(const char* path, unsigned char* key, size_t key_size) {
    psk_key_result result = load_psk_key_file(path, key_size);
    switch (result.fault) {
        case psk_key_fault::none: {
            std::vector<std::uint8_t>& bytes = result.value.key;
            std::memset(key, 0, key_size);
            std::memcpy(key, bytes.data(), bytes.size());
            OPENSSL_cleanse(bytes.data(), bytes.size());
            return bytes.size();
        }
        case psk_key_fault::unreadable_file:
            rpc_log("can't open TLS-PSK keyfile '%.100s' for reading : %s", path,
                    result.message.c_str());
            return 0;
        case psk_key_fault::bad_hex:
            rpc_log("%s", result.message.c_str());
            break;
        case psk_key_fault::line_too_long:
        case psk_key_fault::no_key_line:
        case psk_key_fault::empty_key:
            break;
    }
    rpc_log("Failed loading TLS-PSK '%.100s' from keyfile '%.100s'", result.value.identity.c_str(),
            path);
    return 0;
}

}  // namespace hsmproxy
