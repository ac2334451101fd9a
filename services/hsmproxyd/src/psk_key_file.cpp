#include "psk_key_file.h"

namespace hsmproxyd {

std::optional<PskKey> readPskKeyFile(const std::string& path, std::string& error) {
    auto result = hsmproxy::loadPskKeyFile(path.c_str(), kMaxPskLength);
    switch (result.fault) {
        case hsmproxy::PskKeyFault::none:
            return std::move(result.value);
        case hsmproxy::PskKeyFault::unreadableFile:
            error = "can't open TLS-PSK keyfile '" + path + "' for reading : " + result.message;
            return std::nullopt;
        default:
            error = std::move(result.message);
            return std::nullopt;
    }
}

}  // namespace hsmproxyd
