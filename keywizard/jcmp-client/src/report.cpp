/*
 * Gathers a command's result code, message and output fields, then writes them to standard output
 * as one JSON object or as captioned lines. The fields sit in one list in the order added, and
 * both forms walk it from the start. Keys are stored as bare pointers, so a caller must pass
 * strings that outlive the report, such as literals.
 */
#include "report.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "baselib/translation.h"

namespace {

struct TCFieldLabel {
    const char* key;
    const char* label;
};

// The captions of the readable form.
constexpr TCFieldLabel kFieldLabels[] = {
    {"type", TR_NOOP("Тип объекта")},
    {"size", TR_NOOP("Размер")},
    {"value", TR_NOOP("Статус")},
    {"description", TR_NOOP("Описание")},
    {"word", TR_NOOP("Ограничения")},
    {"requests", TR_NOOP("Запросов")},
    {"stored", TR_NOOP("Сохранено сертификатов")},
    {"status", TR_NOOP("Итог")},
};

// Compares the text of the keys, not their addresses; a key without a caption is shown as it is.
const char* labelOf(const char* key) {
    for (const auto& field : kFieldLabels) {
        if (std::strcmp(field.key, key) == 0)
            return vdnTranslateString(field.label);
    }
    return key;
}

// Pads to eight hex digits: 5 becomes 0x00000005.
TCString codeText(TResult code) {
    return tcs::format("0x%08X", code);
}

}  // namespace

// A later call replaces both values and keeps the fields, so a failed file write can override an
// earlier success.
void TCCommandReport::setResult(TResult code, const TCString& message) {
    code_ = code;
    message_ = message;
}

void TCCommandReport::addNumber(const char* key, long long value) {
    fields_.push_back({key, value});
}

void TCCommandReport::addText(const char* key, const TCString& value) {
    fields_.push_back({key, value});
}

// A key added twice appears once here with its last value, while toLines prints both.
TCString TCCommandReport::toJson() const {
    nlohmann::ordered_json object;
    object["code"] = codeText(code_);
    object["message"] = message_;
    for (const TCField& field : fields_) {
        if (const auto* number = std::get_if<long long>(&field.value))
            object[field.key] = *number;
        else
            object[field.key] = std::get<TCString>(field.value);
    }
    // Texts of the service are not trusted to be valid UTF-8.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TCString TCCommandReport::toLines() const {
    TCString text = tcs::format("%s: %s\n", vdnTranslateString("Код"), codeText(code_).c_str());
    text += tcs::format("%s: %s\n", vdnTranslateString("Сообщение"), message_.c_str());
    for (const TCField& field : fields_) {
        if (const auto* number = std::get_if<long long>(&field.value))
            text += tcs::format("%s: %lld\n", labelOf(field.key), *number);
        else
            text += tcs::format("%s: %s\n", labelOf(field.key),
                                std::get<TCString>(field.value).c_str());
    }
    return text;
}

void TCCommandReport::print(bool json) const {
    // The JSON dump has no line end of its own; toLines already ends each line.
    const TCString text = json ? toJson() + "\n" : toLines();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
