// Reads the input as the body of a service reply, the way every operation does, and then reads the
// fields the operations take from it. The outcome must be consistent: a reply that is no object
// keeps nothing, an empty body gives the HTTP status code, and the helpers agree on what exists.
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jcmp/jcmpclient.h"
#include "jsonreply.h"

using pkifuzz::require;

namespace {

constexpr std::string_view kPaths[] = {
    "result.code",          "result.message",
    "x509object.type",      "x509object.base64object",
    "objInfo.status.value", "objInfo.status.description",
    "status.code",          "enabled",
    "acceptStartConfirmed",
};

void readFields(const TCJson& reply) {
    for (std::string_view path : kPaths) {
        TCString error;
        const bool found = jsonFind(reply, path, &error) != nullptr;
        require(found == error.empty());
        TCString text;
        require(jsonText(reply, path, text, "default") == found);
        require(found || text == "default");
        require(found || jsonInt(reply, path, -7) == -7);
        require(found || !jsonBool(reply, path, false));
        if (std::int32_t number = 0; found && textToInt32(text, number)) {
            require(jsonInt(reply, path, -7) == number);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    TCJson reply;
    TCString message;
    const TResult code = parseReplyBody(body, 200, reply, message);
    if (body.empty()) {
        require(code == kJcmpCodeBase + 200 && reply.is_null());
        return 0;
    }
    require(reply.is_null() || (reply.is_object() && !reply.empty()));
    if (code == kJcmpParseError) {
        require(!message.empty());
    }
    if (reply.is_null()) {
        require(code == kJcmpParseError);
        return 0;
    }
    readFields(reply);
    return 0;
}
