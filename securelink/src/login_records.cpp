// The login record and the signed key-agreement block of the handshake.
#include "securelink/loginrecords.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string_view>

#include <baselib/files.h>
#include <baselib/verinfo.h>
#include <pkicore/lyxcodes.h>

#include "securelink/errors.h"

namespace {

// Copies text into a field of capacity bytes: at most capacity - 1 bytes, cut on a character
// boundary, the rest zero.
void copyField(char* field, std::size_t capacity, const char* text) {
    std::memset(field, 0, capacity);
    if (text == nullptr) {
        return;
    }
    const std::string_view view(text);
    std::memcpy(field, view.data(), tcs::utf8PrefixLength(view, capacity - 1));
}

TCString fieldText(const char* field, std::size_t capacity) {
    return TCString(field, ::strnlen(field, capacity));
}

TCString systemComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace

std::uint16_t securelinkRevision() {
    // The build number when the build has one, else major and minor in one word.
    const TCFileVerInfo version = ownVersionInfo();
    if (version.build != 0) {
        return version.build;
    }
    return static_cast<std::uint16_t>((version.major << 8) | (version.minor & 0xFF));
}

TCClientLoginInfo::TCClientLoginInfo() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    clientRevision = securelinkRevision();
}

TCClientLoginInfo::TCClientLoginInfo(const char* name, std::uint32_t flags, std::uint32_t userLow,
                                     std::uint32_t userHigh)
    : TCClientLoginInfo() {
    setClientName(name);
    setComputerName(systemComputerName().c_str());
    loginOptions = flags;
    userId = (static_cast<std::uint64_t>(userHigh) << 32) | userLow;
}

void TCClientLoginInfo::setClientName(const char* name) {
    copyField(clientName, sizeof clientName, name);
}

void TCClientLoginInfo::setComputerName(const char* name) {
    copyField(computerName, sizeof computerName, name);
}

TCString TCClientLoginInfo::getClientName() const {
    return fieldText(clientName, sizeof clientName);
}

TCString TCClientLoginInfo::getComputerName() const {
    return fieldText(computerName, sizeof computerName);
}

void TLyXAutificateData::clear() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    dhParamId = kAutificateDHParamId;
}

TResult TLyXAutificateData::setPubKey(const TCSBaseKey& key, std::uint16_t paramId) {
    if (key.length() > sizeof pubKey) {
        return kLyXBadParameter;
    }
    std::memset(pubKey, 0, sizeof pubKey);
    if (!key.empty()) {
        std::memcpy(pubKey, key.data(), key.length());
    }
    pubKeyLength = static_cast<std::uint16_t>(key.length());
    dhParamId = paramId;
    return kResultOk;
}

TResult TLyXAutificateData::getPubKey(TCSBaseKey& key) const {
    // The length comes from the peer.
    if (pubKeyLength > sizeof pubKey) {
        return kSrvErrBadAuthData;
    }
    key.assign(pubKey, pubKeyLength);
    return kResultOk;
}

void TLyXAutificateInfo::clear() {
    data.clear();
    sign.clear();
}

TResult TLyXAutificateInfo::writeTo(TCMemoryIOStream& stream) const {
    if (writeMemStrmCbk(&stream, &data, sizeof data) != static_cast<int>(sizeof data)) {
        return kSrvErrWrite;
    }
    const TResult written = sign.writeTo([&stream](const void* bytes, std::size_t length) {
        return length <= INT_MAX && writeMemStrmCbk(&stream, bytes, static_cast<int>(length)) ==
                                        static_cast<int>(length);
    });
    return isErrorCode(written) ? kSrvErrWrite : kResultOk;
}

TResult TLyXAutificateInfo::readFrom(TCMemoryIOStream& stream) {
    if (readMemStrmCbk(&stream, &data, sizeof data) != static_cast<int>(sizeof data)) {
        return kSrvErrRead;
    }
    const TResult read = sign.readFrom([&stream](void* buffer, std::size_t length) {
        return length <= INT_MAX && readMemStrmCbk(&stream, buffer, static_cast<int>(length)) ==
                                        static_cast<int>(length);
    });
    return isErrorCode(read) ? kSrvErrRead : kResultOk;
}
