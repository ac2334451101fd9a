// Token descriptors and an asker for showing the HSM token windows (tests and screenshots).
#pragma once

#include <cstdint>

#include "hsm/hsmtokenwork.h"

// Nothing is asked: the windows are only shown or never get so far.
class TCNoHsmAnswers : public TCHsmTokenAsker {
  public:
    void error(const TCString&) override {}
    bool askYesNo(const TCString&, bool) override { return false; }
    bool tokenProps(const TCHSMTokenDescriptor&, TCString&, TCString&) override { return false; }
    const TCP11Slot* selectSlot(const std::vector<TCDeviceEntry>&) override { return nullptr; }
};

inline TCHSMTokenDescriptor sampleToken(const char* nick, const char* serial, int slot,
                                        std::uint32_t flags) {
    TCHSMTokenDescriptor token;
    token.setNick(nick);
    token.setSerial(serial);
    token.setTokenName(TCString("SoftHSM v2 #") + serial);
    token.slot = slot;
    token.flags = flags;
    return token;
}
