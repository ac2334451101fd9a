/*
 * Turns a reply body into a JSON tree and reads values out of it by dotted path. parseReplyBody
 * first lets parseReplyObject check the body, then takes the code and the message from "result".
 * The typed readers find a value with jsonFind and convert the text that jsonValueText gives. No
 * state is kept between calls, and pointers from jsonFind point into the caller's tree, so they
 * last only as long as that value stays in place.
 */
#include "jsonreply.h"

#include <limits>

#include "baselib/translation.h"
#include "jcmpcodes.h"

TCString jsonMissingFieldText(std::string_view path) {
    const std::wstring widePath = tcs::toWide(path);
    return tcs::format(vdnTranslateString("Ошибка получения значения поля '%S'!"),
                       widePath.c_str());
}

const TCJson* jsonFind(const TCJson& object, std::string_view path, TCString* error) {
    const TCJson* current = &object;
    std::string_view rest = path;
    while (current != nullptr) {
        const std::size_t dot = rest.find('.');
        const std::string key(rest.substr(0, dot));
        // A step into something that is not an object yields end() and so counts as missing. A
        // JSON null under the last key is found, not missing.
        const auto found = current->is_object() ? current->find(key) : current->end();
        current = found != current->end() ? &*found : nullptr;
        // Without a dot, substr above took the whole rest, so this was the last key.
        // "objInfo.status.value" takes three rounds and leaves here in the third.
        if (dot == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    if (current == nullptr && error != nullptr) {
        *error = jsonMissingFieldText(path);
    }
    return current;
}

TCString jsonValueText(const TCJson& value) {
    if (value.is_string()) {
        return value.get_ref<const std::string&>();
    }
    if (value.is_object() || value.is_array() || value.is_discarded()) {
        return {};
    }
    // A JSON null becomes the text "null" here, which is why jsonText clears that word afterwards.
    return value.dump();
}

bool jsonText(const TCJson& object, std::string_view path, TCString& out,
              std::string_view defaultValue, TCString* error) {
    const TCJson* value = jsonFind(object, path, error);
    if (value == nullptr) {
        out = defaultValue;
        return false;
    }
    out = jsonValueText(*value);
    if (tcs::iequals(out, "null")) {
        out.clear();
    }
    return true;
}

bool jsonBool(const TCJson& object, std::string_view path, bool defaultValue) {
    const TCJson* value = jsonFind(object, path);
    // The default covers a missing value only: a found 1, "yes" or null gives false.
    return value != nullptr ? tcs::iequals(jsonValueText(*value), "true") : defaultValue;
}

int jsonInt(const TCJson& object, std::string_view path, int defaultValue) {
    const TCJson* value = jsonFind(object, path);
    std::int32_t number = 0;
    if (value == nullptr || !textToInt32(jsonValueText(*value), number)) {
        return defaultValue;
    }
    return number;
}

bool textToInt32(std::string_view text, std::int32_t& value) {
    long long parsed = 0;
    // The 64-bit value is checked before it is narrowed. 3233808401 passes and is stored as
    // -1061158895, the same bits as 0xC0C00011; 4294967296 is refused and value stays untouched.
    if (!tcs::toInt(text, parsed) || parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > static_cast<long long>(std::numeric_limits<std::uint32_t>::max())) {
        return false;
    }
    // Codes come as signed or unsigned decimals; both name the same 32 bits.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(parsed));
    return true;
}

TResult parseReplyObject(std::string_view body, long httpStatus, TCJson& reply, TCString& message) {
    reply = nullptr;
    if (body.empty()) {
        message = vdnTranslateString("Cервер вернул пустую строку");
        return jcmpCodeOf(static_cast<std::uint32_t>(httpStatus));
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object, so it
    // shares the branch below with arrays, plain values and "{}".
    TCJson parsed = TCJson::parse(body, nullptr, false);
    if (!parsed.is_object() || parsed.empty()) {
        message = vdnTranslateString("Ошибка разбора JSON-объекта в отклике сервера");
        return kJcmpParseError;
    }
    reply = std::move(parsed);
    return kResultOk;
}

TResult parseReplyBody(std::string_view body, long httpStatus, TCJson& reply, TCString& message) {
    if (const TResult code = parseReplyObject(body, httpStatus, reply, message);
        isErrorCode(code)) {
        return code;
    }
    const auto result = reply.find("result");
    if (result == reply.end() || !result->is_object()) {
        message = vdnTranslateString("В отклике отсутсвует результат операции");
        return kJcmpParseError;
    }
    const auto code = result->find("code");
    if (code == result->end()) {
        message = vdnTranslateString("В отклике отсутсвует код операции");
        return kJcmpParseError;
    }
    std::int32_t value = 0;
    if (!textToInt32(jsonValueText(*code), value)) {
        message = vdnTranslateString("Ошибка преобразования кода операции в отклике сервера");
        return kJcmpParseError;
    }
    // The default is used only when "message" is missing; a null message leaves an empty text. The
    // code is returned either way.
    jsonText(*result, "message", message,
             vdnTranslateString("В отклике отсутствует текст сообщения"));
    return static_cast<TResult>(value);
}
