// The facility registry and the message boxes.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "baselib/messages.h"
#include "baselib/translation.h"

namespace {

// With this code showCodeUnderCaption adds no code text to the caption, but the value is still
// kept as the last code of the thread.
constexpr TResult kNoCodeText = 0xFFFFFFFFu;

// The caption is kept untranslated; BLIB_GetFacilityCaption translates it at each request.
struct Facility {
    TFacilityTextFunc textFunc;
    TCString shortName;
    TCString caption;
};

// Texts of baselib's own codes (facility kBaselibFacility).
TCString baselibCodeText(TResult code) {
    static constexpr TCodeText kTexts[] = {
        {kErrInvalidArgument, TR_NOOP("Неверный аргумент")},
        {kErrUnknownLanguage, TR_NOOP("Неизвестный номер языка")},
        {kErrFileNotFound, TR_NOOP("Файл не найден")},
        {kErrFileRead, TR_NOOP("Ошибка чтения файла")},
        {kErrFileWrite, TR_NOOP("Ошибка записи файла")},
        {kErrBadFormat, TR_NOOP("Неверный формат данных")},
        {kErrTimeout, TR_NOOP("Время ожидания истекло")},
    };
    // An empty result means that the table has no such code, so the number itself is shown
    // instead.
    if (TCString text = codeTextOf(kTexts, code); !text.empty()) {
        return text;
    }
    return tcs::format(vdnTranslateString("Неизвестный код ошибки 0x%08X"), code);
}

class FacilityRegistry {
  public:
    FacilityRegistry() {
        // Registered in the constructor, so baselib's own codes have texts from the first use of
        // the registry.
        facilities_[kBaselibFacility] = {baselibCodeText, "BLIB", TR_NOOP("Базовая библиотека")};
    }

    void add(std::uint32_t facility, Facility entry) {
        std::lock_guard guard(lock_);
        // A second registration of the same facility replaces the first.
        facilities_[facility] = std::move(entry);
    }
    void remove(std::uint32_t facility) {
        std::lock_guard guard(lock_);
        facilities_.erase(facility);
    }
    // A copy, so that the text function runs without the lock (it may ask for other texts).
    bool find(std::uint32_t facility, Facility& entry) {
        std::lock_guard guard(lock_);
        const auto it = facilities_.find(facility);
        if (it == facilities_.end()) {
            return false;
        }
        entry = it->second;
        return true;
    }

  private:
    std::mutex lock_;
    std::map<std::uint32_t, Facility> facilities_;
};

FacilityRegistry& registry() {
    static FacilityRegistry instance;  // initialised once, thread-safe
    return instance;
}

// The function and its extra value change together under the lock, so a box cannot get the
// function of one call and the extra of another.
struct ShowState {
    std::mutex lock;
    TShowMessageFunc func = nullptr;
    std::uintptr_t extra = 0;
};
ShowState g_show;

// Kept per thread: BLIB_lastMesage and BLIB_lastMessageCode see only what their own thread showed
// or set.
thread_local TCString t_lastMessage;
thread_local TResult t_lastCode = kResultOk;

// Records the message before showing it, so the installed function can already read it back on
// this thread.
void showBox(TResult code, const TCString& text, int isError) {
    t_lastMessage = text;
    t_lastCode = code;
    TShowMessageFunc func = nullptr;
    std::uintptr_t extra = 0;
    {
        // Only the copying is done under the lock. The mutex is not recursive, so the function
        // could not show another box or call qmrSetShowMessageFunc if it ran with the lock held.
        std::lock_guard guard(g_show.lock);
        func = g_show.func;
        extra = g_show.extra;
    }
    if (func != nullptr) {
        func(text.c_str(), isError, extra);
        return;
    }
    std::fprintf(stderr, "%s%s\n", isError ? vdnTranslateString("Ошибка: ") : "", text.c_str());
}

void showCodeUnderCaption(TResult code, int isError, const char* format, std::va_list args) {
    TCString text = tcs::vformat(format, args);
    if (code != kNoCodeText && code != kResultOk) {
        const TCString codeText = BLIB_GetTextMessage(code);
        if (!codeText.empty()) {
            // The code text goes on a line of its own below the caption, or stands alone when the
            // caption is empty.
            text += text.empty() ? codeText : "\n" + codeText;
        }
    }
    showBox(code, text, isError);
}

}  // namespace

TResult BLIB_AddFacilityMessages(std::uint32_t facility, TFacilityTextFunc textFunc,
                                 const char* shortName, const char* caption) {
    // Only bits 16 to 29 may be set: 0x00050000 is accepted, 0x00050001 and 0x80050000 are not.
    // Empty functions are refused too, so BLIB_GetTextMessage can call what it finds without a
    // test.
    if (!textFunc || (facility & ~0x3FFF0000u) != 0) {
        return kErrInvalidArgument;
    }
    registry().add(facility, {std::move(textFunc), shortName != nullptr ? shortName : "",
                              caption != nullptr ? caption : ""});
    return kResultOk;
}

void BLIB_RemoveFacilityMessages(std::uint32_t facility) {
    registry().remove(facility);
}

TCString codeTextOf(std::span<const TCodeText> table, std::uint32_t code, const char* fallback) {
    // The first entry with the code wins. Texts are translated here, at lookup, so tables hold the
    // untranslated ones.
    for (const TCodeText& entry : table) {
        if (entry.code == code) {
            return vdnTranslateString(entry.text);
        }
    }
    return fallback != nullptr ? vdnTranslateString(fallback) : TCString();
}

TCString BLIB_GetTextMessage(TResult code) {
    // Success is answered before the registry is asked, so it needs no registered facility.
    if (code == kResultOk) {
        return vdnTranslateString("Успешно");
    }
    Facility facility;
    if (!registry().find(facilityOf(code), facility)) {
        return tcs::format(vdnTranslateString("Неизвестный код ошибки 0x%08X"), code);
    }
    // Runs on the copy made by find, so a facility removed meanwhile by another thread does not
    // disturb this call.
    return facility.textFunc(code);
}

TCString qmrMessageByCode(TResult code) {
    return BLIB_GetTextMessage(code);
}

TCString BLIB_GetFacilityCaption(TResult codeOrFacility) {
    Facility facility;
    if (!registry().find(facilityOf(codeOrFacility), facility) || facility.caption.empty()) {
        return {};
    }
    return vdnTranslateString(facility.caption);
}

TCString BLIB_GetFacilityShortName(TResult codeOrFacility) {
    Facility facility;
    return registry().find(facilityOf(codeOrFacility), facility) ? facility.shortName : TCString();
}

TShowMessageFunc qmrSetShowMessageFunc(TShowMessageFunc func, std::uintptr_t extra) {
    std::lock_guard guard(g_show.lock);
    // Only the function is returned; a caller that wants to restore the earlier state must know
    // the earlier extra value itself.
    TShowMessageFunc previous = g_show.func;
    g_show.func = func;
    g_show.extra = extra;
    return previous;
}

void qmrShowErrorMessage(TResult code, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const TCString text = tcs::vformat(format, args);
    va_end(args);
    // The code is recorded but its text is not added, unlike in the two functions below.
    showBox(code, text, 1);
}

void qmrShowErrorLibMessage(const void* owner, TResult code, int isError, const char* format, ...) {
    (void)owner;  // boxes belong to the installed function's window
    std::va_list args;
    va_start(args, format);
    showCodeUnderCaption(code, isError, format, args);
    va_end(args);
}

void BLIB_ShowErrorMessage(const void* owner, TResult code, int isError, const char* format, ...) {
    (void)owner;
    std::va_list args;
    va_start(args, format);
    showCodeUnderCaption(code, isError, format, args);
    va_end(args);
}

TCString BLIB_lastMesage() {
    return t_lastMessage;
}

TResult BLIB_lastMessageCode() {
    return t_lastCode;
}

void BLIB_SetLastMessage(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    t_lastMessage = tcs::vformat(format, args);
    // Resets the code as well, so that the code of an earlier message is not taken for that of
    // this text. Nothing is shown.
    t_lastCode = kResultOk;
    va_end(args);
}
