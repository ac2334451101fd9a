#include "pstorageserver.h"

#include <algorithm>
#include <cstring>

#include <pkicore/identifier.h>
#include <pkicore/lyxcodes.h>

#include <securelink/pstoragecodes.h>
#include <securelink/querycodes.h>

namespace {

constexpr TResult kSrvErrAccessDenied = 0xC0500008u;

}  // namespace

TPStorageServer::TPStorageServer(TCContainerStore& store, const TLyX509& clientCertificate)
    : store_(store), clientCertificate_(clientCertificate) {}

TPStorageServer::~TPStorageServer() {
    shutDown();
}

TResult TPStorageServer::checkClientRights(TCSIOServerClient* client, const TCClientLoginInfo&) {
    return client != nullptr && client->locality() == kClientLocal ? kResultOk
                                                                   : kSrvErrAccessDenied;
}

TResult TPStorageServer::getClientCertificate(const TCIdentifier* keyId, TLyX509* out) {
    const std::vector<unsigned char> trusted = clientCertificate_.getSubjectKeyID();
    if (keyId == nullptr || out == nullptr || trusted.empty() ||
        keyId->length() != trusted.size() ||
        !std::equal(trusted.begin(), trusted.end(), keyId->data())) {
        return kLyXCertNotFound;
    }
    *out = clientCertificate_;
    return kResultOk;
}

TResult TPStorageServer::processQuery(TResult& status) {
    inStream().loadFrom(*inBuf());
    outStream().reset();
    const TResult result = serve(inBuf()->data()->control.code & ~kQueryFlagBits);
    status = saveAnswer(outStream());
    return result;
}

TResult TPStorageServer::readName(std::string& name) {
    return isErrorCode(inStream().readString(name)) ? kPstReadError : kResultOk;
}

TResult TPStorageServer::serve(std::uint32_t code) {
    std::string name;
    switch (code) {
        case cmPstExistsContainer:
            return isErrorCode(readName(name)) ? kPstReadError : store_.exists(name);
        case cmPstCreateContainer: {
            TCPSTContainerInfo info;
            if (isErrorCode(inStream().readRaw(&info, sizeof info))) {
                return kPstReadError;
            }
            name.assign(info.name, strnlen(info.name, sizeof info.name));
            if (name.size() == sizeof info.name) {
                return kPstBadParameter;
            }
            return store_.create(name, info.first, info.second);
        }
        case cmPstSetContainerData: {
            std::uint32_t n = 0;
            if (isErrorCode(readName(name)) || isErrorCode(inStream().readUInt32(n)) ||
                inStream().remaining() < n) {
                return kPstReadError;
            }
            return store_.setData(name, inStream().currentPtr(), n);
        }
        case cmPstGetContainerData: {
            std::string data;
            const TResult read =
                isErrorCode(readName(name)) ? kPstReadError : store_.getData(name, data);
            if (isErrorCode(read)) {
                return read;
            }
            if (isErrorCode(outStream().writeUInt32(static_cast<std::uint32_t>(data.size()))) ||
                isErrorCode(outStream().writeRaw(data.data(), data.size()))) {
                return kPstWriteError;
            }
            return kResultOk;
        }
        case cmPstGetContainerDataSize: {
            std::uint32_t size = 0;
            const TResult read =
                isErrorCode(readName(name)) ? kPstReadError : store_.getDataSize(name, size);
            if (isErrorCode(read)) {
                return read;
            }
            return isErrorCode(outStream().writeUInt32(size)) ? kPstWriteError : kResultOk;
        }
        case cmPstDeleteContainer:
            return isErrorCode(readName(name)) ? kPstReadError : store_.remove(name);
        case cmPstListContainers: {
            std::vector<std::string> names;
            if (const TResult listed = store_.list(names); isErrorCode(listed)) {
                return listed;
            }
            TCStringList list;
            for (const std::string& each : names) {
                list.add(each);
            }
            return isErrorCode(outStream().writeStringList(list)) ? kPstWriteError : kResultOk;
        }
        case cmPstDeleteAll:
            return store_.removeAll();
        default:
            return kSrvErrBadQueryCode;
    }
}
