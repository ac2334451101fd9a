#include "hsm/hsmtokenwork.h"

#include <algorithm>

#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/timeutil.h"
#include "baselib/translation.h"
#include "pkicore/profiles.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11storage.h"
#include "tokenstore/p11token.h"
#include "tokenstore/settings.h"

namespace {

// Profiles whose keys the system cannot do without.
constexpr int kCriticalProfiles[] = {1, 20, 21, 22, 102, 110};
constexpr int kValidStatuses[] = {8193, 8194, 8199};

template <class... Args>
TCString translated(const char* russian, Args... args) {
    return tcs::format(vdnTranslateString(russian), args...);
}

// Wipes a PIN when the operation that needed it ends.
class TCPinGuard {
  public:
    explicit TCPinGuard(TCString& pin) : pin_(pin) {}
    ~TCPinGuard() { wipeSecret(pin_); }
    TCPinGuard(const TCPinGuard&) = delete;
    TCPinGuard& operator=(const TCPinGuard&) = delete;

  private:
    TCString& pin_;
};

CK_SLOT_ID slotIdOf(const TCHSMTokenDescriptor& descriptor) {
    return static_cast<CK_SLOT_ID>(static_cast<std::uint32_t>(descriptor.slot));
}

// The descriptor's slot. Modules may number their slots anew when they start (SoftHSM2 does),
// so the slot that holds the token of that name wins over the stored number.
TResult openDescriptorSlot(const TCHSMTokenDescriptor& descriptor, TCP11Slot& slot) {
    TCP11ActiveToken active(descriptor.media);
    TCP11Slots slots;
    if (!isErrorCode(active.directory(slots))) {
        if (const TCP11Slot* named = slots.findByTokenName(descriptor.tokenName)) {
            return slot.initSlot(descriptor.media, named->slotId());
        }
    }
    return slot.initSlot(descriptor.media, slotIdOf(descriptor));
}

}  // namespace

TCString tokenNameProblem(const TCHSMTokens& tokens, const TCHSMTokenDescriptor& edited,
                          const TCString& name) {
    const TCString trimmed = tcs::trim(name);
    if (trimmed.empty()) {
        return vdnTranslateString("Заполните поле 'Название слота'");
    }
    if (trimmed.size() > kHsmTokenLabelMax) {
        return translated(TR_NOOP("Название слота длиннее %d байт"),
                          static_cast<int>(kHsmTokenLabelMax));
    }
    const TCHSMTokenDescriptor* found = tokens.findByNick(trimmed);
    if (found != nullptr && found->slot != edited.slot) {
        return translated(TR_NOOP("Слот с названием '%s' уже присутствует в списке!"),
                          trimmed.c_str());
    }
    return {};
}

void TCHsmTokenWork::showFailure(const char* russianText, TResult status) {
    asker_.error(translated(TR_NOOP("%s: '%s!'"), vdnTranslateString(russianText),
                            BLIB_GetTextMessage(status).c_str()));
}

TCHSMTokenDescriptor* TCHsmTokenWork::addToken() {
    TCP11ActiveToken active(kP11MediaHSM);
    active.setOption(kP11OptionListUninitialised, 1);
    TCP11Slots slots;
    if (TResult status = active.directory(slots); isErrorCode(status)) {
        showFailure(TR_NOOP("Ошибка подключения к HSM-токену"), status);
        return nullptr;
    }
    std::vector<TCDeviceEntry> candidates;
    for (const TCP11Slot& slot : slots) {
        const bool listed = std::any_of(tokens_.begin(), tokens_.end(), [&slot](const auto& d) {
            return slotIdOf(*d) == slot.slotId();
        });
        // A token that is not initialised yet gets its serial number at initialisation.
        if (!listed && (!tcs::trim(slot.getSerial()).empty() || !slot.tokenInitialized())) {
            candidates.push_back({slot.getTokenName(), &slot});
        }
    }
    const TCP11Slot* chosen = asker_.selectSlot(candidates);
    if (chosen == nullptr) {
        return nullptr;
    }
    TCP11Slot slot = *chosen;
    TCHSMTokenDescriptor descriptor;
    descriptor.list = &tokens_;
    descriptor.fillFromSlot(slot);
    if (!presetName_.empty() && presetName_.size() <= 62) {
        descriptor.setNick(presetName_);
    }
    if (checkTokenKeys(descriptor) != 0 || initializeToken(descriptor, slot) != 0) {
        return nullptr;
    }
    lastInitialized_ = descriptor.tokenName;
    presetName_.clear();
    TCHSMTokenDescriptor* added = tokens_.append(descriptor);
    tokens_.save(true);
    return added;
}

bool TCHsmTokenWork::initializeEntry(TCHSMTokenDescriptor& descriptor) {
    if (checkTokenKeys(descriptor) != 0) {
        return false;
    }
    const TCString keptNick = descriptor.nick;
    if (!presetName_.empty()) {
        descriptor.setNick(presetName_);
    }
    TCP11Slot slot;
    const TResult opened = openDescriptorSlot(descriptor, slot);
    if (isErrorCode(opened)) {
        showFailure(TR_NOOP("Ошибка подключения к HSM-токену"), opened);
    }
    if (isErrorCode(opened) || initializeToken(descriptor, slot) != 0) {
        descriptor.setNick(keptNick);
        return false;
    }
    lastInitialized_ = descriptor.tokenName;
    tokens_.save(true);
    return true;
}

TResult TCHsmTokenWork::initializeToken(TCHSMTokenDescriptor& descriptor, TCP11Slot& slot) {
    TCString soPin;
    TCPinGuard soPinGuard(soPin);
    if (!editTokenProps(descriptor, soPin)) {
        return kUserCancelled;
    }
    TCString userPin = getCTXDef_p();
    TCPinGuard userPinGuard(userPin);
    TCP11Token token;
    if (TResult status = token.initToken(slot, soPin, descriptor.nick); isErrorCode(status)) {
        showFailure(TR_NOOP("Ошибка инициализации HSM-токена"), status);
        return status;
    }
    slot.getTokenInfo();
    ZQ_HLogFmtText(0, vdnTranslateString("Выполнена инициализация HSM-токена '%s', '%s'"),
                   slot.getLabel().c_str(), slot.getTokenName().c_str());
    TResult status = token.startSession(slot, true);
    if (!isErrorCode(status)) {
        status = token.login(soPin, true);
    }
    if (isErrorCode(status)) {
        showFailure(TR_NOOP("Ошибка подключения к HSM-токену"), status);
        return status;
    }
    if (status = token.setUserPin(userPin); isErrorCode(status)) {
        showFailure(TR_NOOP("Ошибка задания стартового пользовательского пароля к HSM-токену"),
                    status);
        return status;
    }
    token.closeSession();
    slot.getTokenInfo();
    descriptor.fillFromSlot(slot);
    descriptor.modifyDate = static_cast<std::int32_t>(u_time());
    return 0;
}

TResult TCHsmTokenWork::checkTokenKeys(const TCHSMTokenDescriptor& descriptor) {
    TCString keyText;
    const TResult status = isTokenEmpty(descriptor.tokenName, keyText);
    if (status == 0) {
        return 0;
    }
    if (status != kP11TokenHasKeys) {
        asker_.error(translated(TR_NOOP("Контроль наличия ключей  на HSM-токене '%s': %s!"),
                                descriptor.tokenName, BLIB_GetTextMessage(status).c_str()));
        return status;
    }
    TCString certificateName, profileName;
    switch (findCertificateForKeys(keyText, certificateName, profileName)) {
        case -1:
            if (descriptor.hasCriticalKeys()) {
                asker_.error(
                    translated(TR_NOOP("HSM-токен '%s' содержит действующие ключи, утеря которых "
                                       "критична для функционрования системы"),
                               descriptor.tokenName) +
                    vdnTranslateString(", и на данном этапе не может быть инициализирован!"));
                return kUserCancelled;
            }
            return asker_.askYesNo(
                       translated(
                           TR_NOOP("HSM-токен '%s' содержит ключи, которые были сгенерированы "
                                   "ранее, возможно в другой системе.\nВыполнить инициализацию "
                                   "токена(обнаруженные ключи будут утеряны)?"),
                           descriptor.tokenName),
                       true)
                       ? 0
                       : kUserCancelled;
        case 0:
            return asker_.askYesNo(
                       translated(
                           TR_NOOP("Программа обнаружила действующий сертификат  %s '%s', который "
                                   "соответсвует найденным ключам HSM-токена '%s'. Инициализация "
                                   "данного носителя приведет к потере соответствующих личных "
                                   "ключей. Выполнить инициализацию все равно?"),
                           profileName.c_str(), certificateName.c_str(), descriptor.tokenName),
                       true)
                       ? 0
                       : kUserCancelled;
        default:
            asker_.error(
                translated(TR_NOOP("HSM-токен '%s' содержит действующие ключи %s '%s', и на "
                                   "данном этапе не может быть инициализирован!"),
                           descriptor.tokenName, profileName.c_str(), certificateName.c_str()));
            return kUserCancelled;
    }
}

bool TCHsmTokenWork::editTokenProps(TCHSMTokenDescriptor& descriptor, TCString& soPin) {
    TCHSMTokenDescriptor edited(descriptor);
    for (;;) {
        TCString name;
        if (!asker_.tokenProps(edited, name, soPin)) {
            return false;
        }
        edited.setNick(tcs::trim(name));
        const bool taken = std::any_of(tokens_.begin(), tokens_.end(), [&](const auto& other) {
            return other.get() != &descriptor && tcs::iequals(other->nick, edited.nick);
        });
        if (!taken) {
            break;
        }
        asker_.error(
            translated(TR_NOOP("HSM-токен с именем '%s'  уже присутсвует в списке!"), edited.nick));
    }
    descriptor = edited;
    return true;
}

int TCHsmTokenWork::findCertificateForKeys(const TCString& keyText, TCString& certificateName,
                                           TCString& profileName) {
    TCHsmKeyCertificate found;
    if (certificates_ == nullptr || !certificates_->findByKeys(keyText, found)) {
        return -1;
    }
    certificateName = found.name;
    const TCXProfileDescriptor* profile = getXProfileInt(found.profile);
    profileName = profile != nullptr ? profile->name : getProfileCaptionInt(found.profile);
    if (std::find(std::begin(kValidStatuses), std::end(kValidStatuses), found.status) ==
        std::end(kValidStatuses)) {
        return -1;
    }
    return std::find(std::begin(kCriticalProfiles), std::end(kCriticalProfiles), found.profile) !=
                   std::end(kCriticalProfiles)
               ? 1
               : 0;
}

bool TCHsmTokenWork::deleteToken(TCHSMTokenDescriptor& descriptor) {
    if (!asker_.askYesNo(translated(TR_NOOP("Удалить HSM-токен '%s' из спика используемых ЦСК?"),
                                    descriptor.nick),
                         false)) {
        return false;
    }
    const TCString nick = descriptor.nick;
    descriptor.closeToken();
    const long index = tokens_.indexOf(&descriptor);
    if (index >= 0) {
        tokens_.remove(static_cast<std::size_t>(index));
    }
    if (tokens_.save(true)) {
        ZQ_HLogFmtText(0, vdnTranslateString("HSM-токен '%s' исключен из списка используемых ЦСК"),
                       nick.c_str());
    }
    return true;
}

bool TCHsmTokenWork::chooseToken(TCHSMTokenDescriptor& descriptor, bool writeMode) {
    if (!writeMode || lastInitialized_ == descriptor.tokenName) {
        return true;
    }
    if (!asker_.askYesNo(
            translated(TR_NOOP("Выполнить инициализацию носителя '%s' перед генерацией "
                               "новых ключей?"),
                       descriptor.nick),
            false)) {
        return true;
    }
    return initializeEntry(descriptor);
}
