// The HSM tokens the key storage uses, and their ini-style text form:
//
//   [hsm]
//   count=<n>
//   [token.<i>]        i = 0 .. n-1, in list order
//   media=<decimal>    nick=<text>    serial=<text>    tokenName=<text>
//   slot=<decimal>     flags=<hexadecimal>    owner=<text>    modifyDate=<decimal>
//
// The list does not know where it is stored: the host gives it a loader and a saver, or a file
// path (hsmtokenfile.h). keywizard binds neither, so there the list lives in memory only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/inifile.h"
#include "baselib/result.h"
#include "baselib/types.h"

class TCHSMTokens;
class TCP11Slot;
class TCP11Token;

// Flag bit 0: the token holds working keys whose loss is critical for the system.
constexpr std::uint32_t kHsmTokenCriticalKeys = 0x1;

// Codes of the event-log entries of loading and saving.
constexpr TResult kHsmListNoSection = 0xC0800049u;
constexpr TResult kHsmListBadParameter = 0xC0800032u;
constexpr TResult kHsmListFileWrite = 0xC0800003u;

// One token. Texts are NUL-terminated within their arrays; setting one cuts it at a character
// boundary to the array's size - 1 bytes. A copy takes every field but the open session.
struct TCHSMTokenDescriptor {
    TCHSMTokens* list = nullptr;
    std::int32_t media = 0;
    char nick[64] = {};
    char serial[64] = {};
    char tokenName[128] = {};
    std::int32_t slot = 0;
    std::uint32_t flags = 0;
    char owner[65] = {};
    std::int32_t modifyDate = 0;
    // An open session on the token, closed when the descriptor goes.
    std::unique_ptr<TCP11Token> token;

    TCHSMTokenDescriptor();
    ~TCHSMTokenDescriptor();
    TCHSMTokenDescriptor(const TCHSMTokenDescriptor& other);
    TCHSMTokenDescriptor& operator=(const TCHSMTokenDescriptor& other);

    void setNick(const TCString& text);
    void setSerial(const TCString& text);
    void setTokenName(const TCString& text);
    void setOwner(const TCString& text);
    // slot, nick (the token label), serial, token name and media type of a slot.
    void fillFromSlot(const TCP11Slot& source);
    bool hasCriticalKeys() const { return (flags & kHsmTokenCriticalKeys) != 0; }
    // Closes and releases the open session, if any.
    void closeToken();
};

// Fills an empty ini file object with the stored list; a status of 0xC0000000 or above fails.
using TCHSMTokensLoader = TResult (*)(TCSIniFile& ini, std::intptr_t userData);
// Stores the lines of the list; a status of 0xC0000000 or above fails.
using TCHSMTokensSaver = TResult (*)(const TCStringList& lines, std::intptr_t userData);

class TCHSMTokens : public TCCollection<TCHSMTokenDescriptor> {
  public:
    TCHSMTokens() : TCCollection<TCHSMTokenDescriptor>(0, 8) {}

    // Reloads the list through the loader; false without one (list unchanged) or on failure.
    // report: a failure leaves one event-log entry.
    bool load(bool report);
    // Stores the list through the saver, else into the file path; false without either.
    bool save(bool report);
    // The first descriptor whose nick equals name ignoring case, or null.
    TCHSMTokenDescriptor* findByNick(const TCString& name) const;
    // Appends a copy that belongs to this list.
    TCHSMTokenDescriptor* append(const TCHSMTokenDescriptor& descriptor);

    void toLines(TCStringList& lines) const;
    // Appends the accepted tokens of the ini's list; false without an "hsm" section.
    bool fromIni(const TCSIniFile& ini);

    // Up to 261 characters; empty: no file.
    void setFilePath(const TCString& path);
    const TCString& filePath() const { return filePath_; }
    void setLoader(TCHSMTokensLoader loader) { loader_ = loader; }
    void setSaver(TCHSMTokensSaver saver) { saver_ = saver; }
    void setUserData(std::intptr_t userData) { userData_ = userData; }

  private:
    TCString filePath_;
    TCHSMTokensLoader loader_ = nullptr;
    TCHSMTokensSaver saver_ = nullptr;
    std::intptr_t userData_ = 0;
};

// The process-wide list: made on first use (thread-safe), emptied and unbound by
// resetHsmTokens, which a host calls before it shuts the token layer down.
TCHSMTokens& hsmTokens();
void resetHsmTokens();
