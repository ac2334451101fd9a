#include "argument_string.h"

#include <cctype>
#include <cstring>
#include <string>

#include "hsmproxy/rpc/log.h"
#include "module_state.h"

namespace hsmproxy {
namespace {

void apply_argument(const std::string& argument) {
    size_t separator = argument.find_first_of(":=");
    std::string key = argument.substr(0, separator);
    bool has_value = separator != std::string::npos;
    std::string value = has_value ? argument.substr(separator + 1) : std::string();
    if (key == "socket") {
        if (has_value) {
            store_setting(settings.socket_address, value.c_str());
        }
    } else if (key == "tls_psk_file") {
        if (has_value) {
            store_setting(settings.psk_file, value.c_str());
        }
    } else {
        rpc_log("unrecognized argument: %s", argument.c_str());
    }
}

}  // namespace

void parse_argument_string(const char* text) {
    std::string argument;
    char quote = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        char c = *at;
        if (c == '\\') {
            if (at[1] == '\0') {
                rpc_log("couldn't parse argument string: %s", text);
                return;
            }
            // The backslash stays with the character it protects, so paths keep their form.
            argument += c;
            argument += *++at;
        } else if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                argument += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            apply_argument(argument);
            argument.clear();
        } else {
            argument += c;
        }
    }
    if (!argument.empty()) {
        apply_argument(argument);
    }
}

}  // namespace hsmproxy
