/*
 * Cuts the argument text into words at unquoted white space and hands each word to
 * applyArgument(), which splits it into key and value and stores the ones it knows. Words take
 * effect while the text is still being read, so a parse error further on does not undo them.
 */
#include "argument_string.h"

#include <cctype>
#include <cstring>
#include <string>

#include "hsmproxy/rpc/log.h"
#include "module_state.h"

namespace hsmproxy {
namespace {

void applyArgument(const std::string& argument) {
    size_t separator = argument.find_first_of(":=");
    std::string key = argument.substr(0, separator);
    bool hasValue = separator != std::string::npos;
    std::string value = hasValue ? argument.substr(separator + 1) : std::string();
    if (key == "socket") {
        if (hasValue) {
            storeSetting(g_settings.socketAddress, value.c_str());
        }
    } else if (key == "tls_psk_file") {
        if (hasValue) {
            storeSetting(g_settings.pskFile, value.c_str());
        }
    } else {
        rpcLog("unrecognized argument: %s", argument.c_str());
    }
}

}  // namespace

void parseArgumentString(const char* text) {
    std::string argument;
    char quote = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        char c = *at;
        if (c == '\\') {
            if (at[1] == '\0') {
                rpcLog("couldn't parse argument string: %s", text);
                return;
            }
            // The backslash stays with the character it protects, so paths keep their form.
            argument += c;
            argument += *++at;
        } else if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                // Inside quotes white space and the other kind of quote are ordinary characters.
                argument += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            applyArgument(argument);
            argument.clear();
        } else {
            argument += c;
        }
    }
    // The last word has no white space after it to trigger its use.
    if (!argument.empty()) {
        applyArgument(argument);
    }
}

}  // namespace hsmproxy
