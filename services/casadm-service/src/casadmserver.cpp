/*
 * Turns each administration query into a store lookup, a status record or a newly issued
 * certificate. Both entry points load the request into the input stream, empty the output stream
 * and call serve with the flag bits removed from the code; serve passes status, object and renewal
 * queries on to their own methods. These read their arguments from the input stream in wire order
 * and write the payload to the output stream, which the entry point then saves into the answer.
 * The streams are shared by all these methods, so they must be loaded and reset before serve runs.
 */
#include "casadmserver.h"

#include <memory>

#include <pkicore/lyxcodes.h>
#include <pkicore/signedreq.h>
#include <pkicore/x509req.h>

#include <baselib/messages.h>
#include <baselib/timeutil.h>
#include <baselib/translation.h>

#include <requestcert.h>
#include <securelink/casadmclient.h>
#include <securelink/defcerts.h>
#include <securelink/errors.h>
#include <securelink/objlist.h>
#include <securelink/querycodes.h>

namespace {

// The most log records loaded for one answer. The status page uses the same limit, so the record
// count it shows stops at 256.
constexpr std::size_t kLogAnswerLimit = 256;
// What testServerConnections can test: the database and the CA's key.
constexpr std::uint32_t kTestDatabase = 0x1;
constexpr std::uint32_t kTestCa = 0x2;

// A request without a connection counts as not authenticated.
bool authenticated(const TCVerdanSocketQuery& request) {
    return request.connection() != nullptr && request.connection()->hasState(kSocketAuthenticated);
}

// The descriptors of one class as a list record.
TResult writeDescriptors(TCCAStream& stream, const std::vector<TLyXDBDescriptor>& descriptors) {
    TLyXObjList list(2);
    for (const TLyXDBDescriptor& descriptor : descriptors) {
        // The list takes ownership of its items, so it gets copies and the caller's vector stays
        // as it was.
        list.addItem(std::make_unique<TLyXDBDescriptor>(descriptor));
    }
    return isErrorCode(stream.writeLyXDBList(list)) ? kSrvErrWrite : kResultOk;
}

// The stream as the payload of an answer that is not the current data answer; the answer keeps
// its code and flags.
TResult saveNotificationAnswer(TCCAStream& stream, TCVerdanSocketQuery& answer) {
    // Copied by value before the stream is saved into the answer, so that init can put the code,
    // flags and result back afterwards.
    const TCSQueryControlBlock control = answer.data()->control;
    const TResult saved = stream.saveTo(answer);
    answer.data()->control.init(&control, control.result);
    return saved;
}

}  // namespace

// The store and the CA are held by reference and must outlive the server.
TCasAdmServer::TCasAdmServer(TCCasAdmStore& store, const TDemoCa& ca)
    : store_(store), ca_(ca), startTime_(u_time()) {}

TCasAdmServer::~TCasAdmServer() {
    // Done here and not left to the base class: once its destructor runs, this class's members are
    // gone and virtual calls no longer reach its overrides.
    shutDown();
}

// Two outcomes are reported apart: the return value is the result of the query, and status tells
// whether the answer could be saved. The answer is saved even when the query failed.
TResult TCasAdmServer::processQuery(TResult& status) {
    inStream().loadFrom(*inBuf());
    outStream().reset();
    // Without the flag bits, a query that asks for logging reaches the same case as one that does
    // not.
    const TResult result = serve(inBuf()->data()->control.code & ~kQueryFlagBits);
    status = saveAnswer(outStream());
    return result;
}

TResult TCasAdmServer::processClientQuery(TCVerdanSocketQuery* request,
                                          TCVerdanSocketQuery* answer) {
    // Null arguments and queries of any other kind are left to the base class.
    if (request == nullptr || answer == nullptr ||
        request->data()->control.kind() != kQueryKindNotification) {
        return TLyExtServer::processClientQuery(request, answer);
    }
    if (!authenticated(*request)) {
        // The refusal travels in the answer's control block. The call itself succeeds, because
        // there is an answer to give.
        answer->data()->control.result = kSrvErrNotAuthenticated;
        return kResultOk;
    }
    inStream().loadFrom(*request);
    outStream().reset();
    const TResult result = serve(request->data()->control.code & ~kQueryFlagBits);
    const TResult saved = saveNotificationAnswer(outStream(), *answer);
    // Set after saving, because saveNotificationAnswer puts the earlier result back. The return
    // value tells only whether the payload was saved.
    answer->data()->control.result = result;
    return saved;
}

TResult TCasAdmServer::serve(std::uint32_t code) {
    switch (code) {
        case cmCasPutLogMessage: {
            TCLogMsg message;
            // A message that cannot be read is not stored, and its read error becomes the query's
            // result.
            if (const TResult read = message.readFrom(inStream()); isErrorCode(read)) {
                return read;
            }
            return store_.addLog(message.code(), message.text(), message.time());
        }
        case cmCasGetServerStatus:
        case cmCasGetLdapStatus:
        case cmCasGetMailStatus:
        case cmCasGetStatusHTML:
        case cmCasGetTextByCode:
        case cmCasTestConnections:
            return serveStatus(code);
        case cmCasGetLogMessages: {
            std::vector<TCLogMsg> messages;
            if (const TResult read = store_.lastLog(messages, kLogAnswerLimit); isErrorCode(read)) {
                return read;
            }
            return TCLogMsg::writeList(outStream(), messages);
        }
        case cmCasGetSoonExpiredKeys:
        case cmCasLoadObjList:
        case cmCasSelectObjects:
        case cmCasLoadObjRecord:
            return serveObjects(code);
        // The callers pass the code without flag bits, so the constant must lose them too, or a
        // flag within it would keep this case from ever matching.
        case cmCasRenewKeys & ~kQueryFlagBits:
            return renewKeys();
        default:
            return kSrvErrBadQueryCode;
    }
}

TResult TCasAdmServer::serveStatus(std::uint32_t code) {
    switch (code) {
        case cmCasGetServerStatus: {
            TLyXServerStatus status;
            TCVector<TCClientRemoteInfo> clients;
            getClientListInfo(&clients);
            status.state = 1;
            status.startTime = startTime_;
            status.connectedClients = static_cast<std::uint32_t>(clients.size());
            status.issuedCertificates = static_cast<std::uint32_t>(store_.certificateCount());
            // The struct goes out as raw bytes, so its field order, sizes and padding are part of
            // the protocol.
            return outStream().writeBuffer(&status, sizeof status);
        }
        case cmCasGetLdapStatus: {
            // A default-constructed record is the whole answer; no directory server is asked.
            const TLyXLDAPStatus status;
            return outStream().writeBuffer(&status, sizeof status);
        }
        case cmCasGetMailStatus: {
            const TLyXMailStatus status;
            return outStream().writeBuffer(&status, sizeof status);
        }
        case cmCasGetStatusHTML:
            return outStream().writeString(statusPage());
        case cmCasGetTextByCode: {
            std::uint32_t asked = 0;
            if (isErrorCode(inStream().readUInt32(asked))) {
                return kSrvErrRead;
            }
            return outStream().writeString(BLIB_GetTextMessage(asked));
        }
        case cmCasTestConnections: {
            TCTestConnectionsResult result;
            // Goes in as the room available and is then checked as the length read. A record
            // shorter than the struct is accepted from 8 bytes up.
            unsigned size = sizeof result;
            if (isErrorCode(inStream().readBuffer(&result, size)) || size < 8) {
                return kSrvErrRead;
            }
            result.size = sizeof result;
            // Unknown bits are dropped, so the client sees what was really tested. Asking for 0x7
            // gives tested 0x3, and if only the CA's key is missing, failed becomes 0x2.
            result.tested = result.what & (kTestDatabase | kTestCa);
            std::vector<TCLogMsg> probe;
            result.failed = 0;
            // Reading one log record is the database test. An empty log passes, since only a read
            // error counts.
            if ((result.tested & kTestDatabase) && isErrorCode(store_.lastLog(probe, 1))) {
                result.failed |= kTestDatabase;
            }
            if ((result.tested & kTestCa) && (!ca_.key || ca_.certificate.empty())) {
                result.failed |= kTestCa;
            }
            return outStream().writeBuffer(&result, sizeof result);
        }
        default:
            return kSrvErrBadQueryCode;
    }
}

TResult TCasAdmServer::serveObjects(std::uint32_t code) {
    std::vector<TLyXDBDescriptor> found;
    // The first two queries have arguments of their own and return early. What remains are the two
    // that take a filter and differ only in the form of their answer.
    if (code == cmCasGetSoonExpiredKeys) {
        std::uint32_t days = 0;
        if (isErrorCode(inStream().readUInt32(days))) {
            return kSrvErrRead;
        }
        const std::int64_t now = u_time();
        // The days are widened before the multiplication: in 32 bits the product would overflow
        // from 49711 days on. With 30 days the range ends 2592000 seconds from now.
        const TResult read = store_.expiringBetween(now, now + std::int64_t{days} * 86400, found);
        return isErrorCode(read) ? read : writeDescriptors(outStream(), found);
    }
    if (code == cmCasLoadObjRecord) {
        TLyXObjectInfo info;
        TLyXDBDescriptor record;
        if (isErrorCode(inStream().readLyXObjectInfo(info))) {
            return kSrvErrRead;
        }
        const TResult read = store_.descriptor(info.id(), record);
        return isErrorCode(read) ? read : outStream().writeLyXDBDescriptor(record);
    }
    TLyXDBFilter filter;
    if (isErrorCode(inStream().readLyXDBFilter(filter))) {
        return kSrvErrRead;
    }
    if (const TResult read = store_.descriptors(found); isErrorCode(read)) {
        return read;
    }
    // The filter is applied in memory after all certificates have been loaded, so the cost grows
    // with the table and not with the number of matches.
    std::erase_if(found, [&](const TLyXDBDescriptor& d) { return !d.matchFields(filter, false); });
    if (code == cmCasLoadObjList) {
        return writeDescriptors(outStream(), found);
    }
    // Here the answer carries only the ids, and a client can fetch single records by them with
    // cmCasLoadObjRecord.
    TCStringList ids;
    for (const TLyXDBDescriptor& descriptor : found) {
        ids.add(descriptor.text(lyxFldId));
    }
    return outStream().writeStringList(ids);
}

TResult TCasAdmServer::renewKeys() {
    TLyX509Base* object = nullptr;
    const TResult read = inStream().readX509Obj(object);
    // Takes ownership at once, so every return below frees the object. The pointer starts as null,
    // which makes this correct even if the read set nothing.
    const std::unique_ptr<TLyX509Base> owned(object);
    std::uint32_t renewal[3] = {};
    // The three words follow the object in the stream, so they are read only after it was read
    // successfully.
    if (isErrorCode(read) || isErrorCode(inStream().readRaw(renewal, sizeof renewal))) {
        return kSrvErrRead;
    }
    // Only a request signed by the current key of an administrator this server trusts.
    const auto* request = dynamic_cast<const TLyXSignedReq*>(object);
    // The cast gives null for any object that is not a signed request.
    if (request == nullptr || renewal[0] != kCasRenewalKind) {
        return kSrvErrBadFormat;
    }
    // The signature is verified before the signer's certificate is looked at.
    if (const TResult verified = request->verifySignature(); isErrorCode(verified)) {
        return verified;
    }
    // Only the first signer counts. A request without signers ends in the same error as one whose
    // signer is unknown.
    const TLyX509* signer = request->signerCount() > 0 ? request->signer(0) : nullptr;
    TLyX509 trusted;
    if (signer == nullptr || !signer->isIssuedBy(ca_.certificate)) {
        return kLyXSignerNotFound;
    }
    const std::vector<unsigned char> signerId = signer->getSubjectKeyID();
    // The key id only finds the entry in the list. The whole certificate must then match, since
    // another certificate for the same key can have the same id.
    if (isErrorCode(
            getCertFromDefListByID(&trusted, signerId.data(), static_cast<int>(signerId.size()))) ||
        !trusted.sameAs(*signer)) {
        return kLyXSignerNotFound;
    }
    TLyX509 certificate;
    if (const TResult issued =
            issueDemoCertificate(ca_, certSpecForRequest(request->request()), certificate);
        isErrorCode(issued)) {
        return issued;
    }
    // Stored before it joins the default list, so a failed write leaves the list of accepted
    // certificates unchanged.
    if (const TResult stored = store_.addCertificate(certificate); isErrorCode(stored)) {
        return stored;
    }
    // The renewed administrator logs in with the new certificate from now on.
    addCertToDefList(&certificate, true);
    return outStream().writeX509Obj(&certificate);
}

TCString TCasAdmServer::statusPage() {
    std::vector<TCLogMsg> messages;
    store_.lastLog(messages, kLogAnswerLimit);
    // Two of the translated texts are format strings themselves, so every translation must keep
    // its one %u. The strings behind c_str() are temporaries that live until the end of this
    // return statement.
    return tcs::format("<html><body><h1>%s</h1><p>%s</p><p>%s</p></body></html>",
                       vdnTranslateString("Состояние сервера ЦСК"),
                       tcs::format(vdnTranslateString("Сертификатов в базе: %u"),
                                   static_cast<unsigned>(store_.certificateCount()))
                           .c_str(),
                       tcs::format(vdnTranslateString("Записей журнала: %u"),
                                   static_cast<unsigned>(messages.size()))
                           .c_str());
}
