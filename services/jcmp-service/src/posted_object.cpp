/*
 * Parses the JSON body of a posted request into a type, DER bytes and options, without looking
 * inside the object itself. parsePostedObject() checks one member after another and answers the
 * first fault with kJcmpBadRequest. The output is filled along the way, so after an error it may
 * be partly written and must not be used.
 */
#include "posted_object.h"

#include "console.h"

#include <baselib/timeutil.h>
#include <baselib/types.h>

#include <nlohmann/json.hpp>

#include <charconv>

using nlohmann::json;

namespace {

TJcmpOutcome bad(const std::string& message) {
    return {kJcmpBadRequest, message};
}

bool readType(const json& value, int& type) {
    if (value.is_number_integer()) {
        type = value.get<int>();
        return true;
    }
    if (!value.is_string()) {
        return false;
    }
    const std::string& text = value.get_ref<const std::string&>();
    // A string must be a number to its last character: "20" gives 20, while "20x" and an empty
    // string are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
    return error == std::errc() && end == text.data() + text.size();
}

bool optionOn(const json& options, const char* name) {
    const auto found = options.find(name);
    if (found == options.end()) {
        return false;
    }
    // Only JSON true and the exact string "true" switch an option on; 1, "True" and null count as
    // off, not as errors.
    return found->is_boolean()
               ? found->get<bool>()
               : found->is_string() && found->get_ref<const std::string&>() == "true";
}

// False when the option is there but is no readable time.
bool optionTime(const json& options, const char* name, std::time_t& out) {
    const auto found = options.find(name);
    if (found == options.end()) {
        // A missing option is no error and leaves out untouched, so the default stays in force.
        return true;
    }
    TCWinSysTime time;
    if (!found->is_string() ||
        !TCWinSysTime::fromTextDateTimeZ(found->get_ref<const std::string&>(), time)) {
        return false;
    }
    out = time.toTime();
    // Zero and negative times, up to the start of 1970, count as unreadable.
    return out > 0;
}

}  // namespace

TJcmpOutcome parsePostedObject(const std::string& body, TPostedObject& out) {
    // The false argument turns exceptions off: malformed text gives a discarded value, tested
    // next, instead of a throw.
    const json document = json::parse(body, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return bad(formatText(TR_NOOP("Тело запроса не является JSON-объектом")));
    }
    const auto object = document.find("x509object");
    if (object == document.end() || !object->is_object()) {
        return bad(formatText(TR_NOOP("В запросе отсутствует объект \"%s\""), "x509object"));
    }
    const auto type = object->find("type");
    if (type == object->end() || !readType(*type, out.type)) {
        return bad(formatText(TR_NOOP("В запросе отсутствует или неверно задан тип объекта")));
    }
    const auto base64 = object->find("base64object");
    std::string bytes;
    // The string test must come before get_ref(), which throws on another type. Text that decodes
    // to no bytes is refused too, so der is not empty on success.
    if (base64 == object->end() || !base64->is_string() ||
        !tcs::fromBase64(base64->get_ref<const std::string&>(), bytes) || bytes.empty()) {
        return bad(formatText(TR_NOOP("Ошибка декодирования Base64-представления объекта")));
    }
    out.der.assign(bytes.begin(), bytes.end());
    const auto options = document.find("options");
    // Options may be left out altogether, but if present they must be an object.
    if (options == document.end()) {
        return {};
    }
    if (!options->is_object()) {
        return bad(formatText(TR_NOOP("Параметры запроса заданы неверно")));
    }
    out.fullChain = optionOn(*options, "fullChain");
    out.includeServiceCerts = optionOn(*options, "includeServiceCerts");
    out.ignoreSimilar = optionOn(*options, "ignoreSimilar");
    if (!optionTime(*options, "notBefore", out.validity.notBefore) ||
        !optionTime(*options, "notAfter", out.validity.notAfter)) {
        return bad(formatText(TR_NOOP("Неверно задан срок действия сертификата")));
    }
    return {};
}
