#include "hsm/hsmtokens.h"

#include <cstdlib>
#include <cstring>

#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/timeutil.h"
#include "baselib/translation.h"
#include "tokenstore/p11slot.h"
#include "tokenstore/p11token.h"

namespace {

constexpr std::size_t kFilePathSize = 262;

template <std::size_t N>
void copyText(char (&field)[N], const TCString& text) {
    const std::size_t length = tcs::utf8PrefixLength(text, N - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}

void logBadParameter(const char* key) {
    ZQ_HLogFmtText(kHsmListBadParameter,
                   vdnTranslateString("Ошибка загрузки параметра '%s' списка HSM-токенов"), key);
}

// An integer key; -1 (also the default) is refused.
bool readInt(const TCRefStringList& values, const char* key, std::int32_t& out) {
    out = values.getInt(key, -1);
    if (out == -1) {
        logBadParameter(key);
        return false;
    }
    return true;
}

// A text key of 1 to maxBytes bytes.
bool readText(const TCRefStringList& values, const char* key, std::size_t maxBytes, TCString& out) {
    out = values.getString(key);
    if (out.empty() || out.size() > maxBytes) {
        logBadParameter(key);
        return false;
    }
    return true;
}

// flags are written in hexadecimal, so they are read back as such: the other bits keep their
// values.
bool readFlags(const TCRefStringList& values, std::uint32_t& out) {
    const TCString text = tcs::trim(values.getString("flags"));
    char* end = nullptr;
    const unsigned long value = text.empty() ? 0 : std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end != '\0' || value > 0xFFFFFFFEul) {
        logBadParameter("flags");
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

// The token of a section; false when a key is not accepted.
bool readToken(const TCRefStringList& values, TCHSMTokenDescriptor& token) {
    TCString nick, serial, tokenName;
    bool ok = readInt(values, "media", token.media);
    ok = readText(values, "nick", 63, nick) && ok;
    ok = readText(values, "serial", 63, serial) && ok;
    ok = readText(values, "tokenName", 127, tokenName) && ok;
    ok = readInt(values, "slot", token.slot) && ok;
    ok = readFlags(values, token.flags) && ok;
    if (!ok) {
        return false;
    }
    token.setNick(nick);
    token.setSerial(serial);
    token.setTokenName(tokenName);
    const TCString owner = values.getString("owner");
    if (owner.size() <= 64) {
        token.setOwner(owner);
    }
    token.modifyDate = values.getInt("modifyDate", static_cast<int>(u_time()));
    return true;
}

}  // namespace

TCHSMTokenDescriptor::TCHSMTokenDescriptor() = default;

TCHSMTokenDescriptor::~TCHSMTokenDescriptor() {
    closeToken();
}

TCHSMTokenDescriptor::TCHSMTokenDescriptor(const TCHSMTokenDescriptor& other) {
    *this = other;
}

TCHSMTokenDescriptor& TCHSMTokenDescriptor::operator=(const TCHSMTokenDescriptor& other) {
    if (this != &other) {
        list = other.list;
        media = other.media;
        setNick(other.nick);
        setSerial(other.serial);
        setTokenName(other.tokenName);
        slot = other.slot;
        flags = other.flags;
        setOwner(other.owner);
        modifyDate = other.modifyDate;
    }
    return *this;
}

void TCHSMTokenDescriptor::setNick(const TCString& text) {
    copyText(nick, text);
}

void TCHSMTokenDescriptor::setSerial(const TCString& text) {
    copyText(serial, text);
}

void TCHSMTokenDescriptor::setTokenName(const TCString& text) {
    copyText(tokenName, text);
}

void TCHSMTokenDescriptor::setOwner(const TCString& text) {
    copyText(owner, text);
}

void TCHSMTokenDescriptor::fillFromSlot(const TCP11Slot& source) {
    slot = static_cast<std::int32_t>(source.slotId());
    setNick(source.getLabel());
    setSerial(source.getSerial());
    setTokenName(source.getTokenName());
    media = source.mediaType();
}

void TCHSMTokenDescriptor::closeToken() {
    if (token) {
        token->closeSession();
        token.reset();
    }
}

bool TCHSMTokens::load(bool report) {
    if (loader_ == nullptr) {
        return false;
    }
    clear();
    TCSIniFile ini;
    const TResult status = loader_(ini, userData_);
    if (isErrorCode(status)) {
        if (report) {
            ZQ_HLogFmtText(status, vdnTranslateString("Загрузка списка HSM-токенов. %s!"),
                           qmrMessageByCode(status).c_str());
        }
        return false;
    }
    if (!fromIni(ini)) {
        if (report) {
            ZQ_HLogFmtText(kHsmListNoSection,
                           vdnTranslateString("Загрузка списка HSM-токенов. %s!"),
                           qmrMessageByCode(kHsmListNoSection).c_str());
        }
        return false;
    }
    return true;
}

bool TCHSMTokens::save(bool report) {
    TCStringList lines;
    toLines(lines);
    if (saver_ != nullptr) {
        const TResult status = saver_(lines, userData_);
        if (isErrorCode(status) && report) {
            ZQ_HLogFmtText(status,
                           vdnTranslateString("Сохранение изменений списка HSM-токенов. %s!"),
                           qmrMessageByCode(status).c_str());
        }
        return !isErrorCode(status);
    }
    if (filePath_.empty()) {
        return false;
    }
    const bool written = lines.saveToFile(filePath_) == static_cast<long>(lines.count());
    if (!written && report) {
        ZQ_HLogFmtText(kHsmListFileWrite,
                       vdnTranslateString("Ошибка сохранения списка HSM-токенов в файл '%s'"),
                       filePath_.c_str());
    }
    return written;
}

TCHSMTokenDescriptor* TCHSMTokens::findByNick(const TCString& name) const {
    for (const auto& token : *this) {
        if (tcs::iequals(token->nick, name)) {
            return token.get();
        }
    }
    return nullptr;
}

TCHSMTokenDescriptor* TCHSMTokens::append(const TCHSMTokenDescriptor& descriptor) {
    auto copy = std::make_unique<TCHSMTokenDescriptor>(descriptor);
    copy->list = this;
    return add(std::move(copy));
}

void TCHSMTokens::toLines(TCStringList& lines) const {
    lines.clear();
    lines.add("[hsm]");
    lines.add(tcs::format("count=%d", static_cast<int>(count())));
    int index = 0;
    for (const auto& token : *this) {
        lines.add(tcs::format("[token.%d]", index++));
        lines.add(tcs::format("%s=%d", "media", token->media));
        lines.add(tcs::format("%s=%s", "nick", token->nick));
        lines.add(tcs::format("%s=%s", "serial", token->serial));
        lines.add(tcs::format("%s=%s", "tokenName", token->tokenName));
        lines.add(tcs::format("%s=%d", "slot", token->slot));
        lines.add(tcs::format("%s=%X", "flags", token->flags));
        lines.add(tcs::format("%s=%s", "owner", token->owner));
        lines.add(tcs::format("%s=%d", "modifyDate", token->modifyDate));
    }
}

bool TCHSMTokens::fromIni(const TCSIniFile& ini) {
    TCRefStringList values;
    if (!ini.loadSection("hsm", values)) {
        return false;
    }
    const int tokens = values.getInt("count", 0);
    for (int index = 0; index < tokens; ++index) {
        TCRefStringList section;
        TCHSMTokenDescriptor token;
        if (ini.loadSection(tcs::format("token.%d", index), section) && readToken(section, token)) {
            append(token);
        }
    }
    return true;
}

void TCHSMTokens::setFilePath(const TCString& path) {
    filePath_ = path.substr(0, tcs::utf8PrefixLength(path, kFilePathSize - 1));
}

TCHSMTokens& hsmTokens() {
    static TCHSMTokens tokens;
    return tokens;
}

void resetHsmTokens() {
    TCHSMTokens& tokens = hsmTokens();
    tokens.clear();
    tokens.setFilePath({});
    tokens.setLoader(nullptr);
    tokens.setSaver(nullptr);
    tokens.setUserData(0);
}
