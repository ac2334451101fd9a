/*
 * Carries out registration, issue and lookup on the request store. A posted body passes through
 * receive(), which fills a Checked with the parsed object, the restrictions and the verified
 * request. registerObject() then stores it for the operator, while issueObject() first asks
 * issueAllowed(), then looks for an earlier record, signs and stores. status() and load() start
 * from the stored record, found by id. The store is the state these calls share, and
 * readRestrictions() is called afresh for each posted body.
 */
#include "jcmp_service.h"

#include "console.h"
#include "posted_object.h"
#include "request_check.h"
#include "restrictions.h"

#include <pkicore/objtexts.h>
#include <pkicore/x509list.h>

#include <ctime>

// What receive() hands on to the later steps. The restrictions travel with the request so that
// issueAllowed() decides by the same reading that the check used, even if the file changes in
// between.
struct TJcmpService::Checked {
    TPostedObject posted;
    TIssuingRestrictions restrictions;
    TReceivedRequest request;
};

namespace {

// Status, decision time and certificate stay at their defaults here; issueObject() fills them in
// when it has already signed. The DER is kept as posted, together with its class, because
// decodeStoredRequest() needs both to read the request again.
TJcmpRecord recordOf(const TReceivedRequest& request, const std::vector<unsigned char>& der) {
    TJcmpRecord record;
    record.id = request.id;
    record.objectClass = request.objectClass;
    record.keyKind = request.request.getKindDescirption(false);
    record.holder = request.request.ownerName();
    record.confirmation = request.confirmation;
    record.preterm = request.preterm;
    record.registered = std::time(nullptr);
    record.request = der;
    return record;
}

// The issued certificate (as stored, DER) followed by the CA's.
std::vector<unsigned char> chainOf(const std::vector<unsigned char>& certificate,
                                   const TLyX509& ca) {
    TLyX509 issued;
    issued.fromDER(certificate.data(), certificate.size());
    TLyX509List chain;
    chain.addCopy(issued);
    chain.addCopy(ca);
    return chain.toP7();
}

// The outcome for a request that does not (or no longer) wait.
TJcmpOutcome notReady(const TJcmpRecord& record) {
    // Callers deal with a ready record before coming here: every status except rejected is
    // reported as not issued yet.
    if (record.status == kJcmpStatusRejected) {
        return {kJcmpRejected,
                formatText(TR_NOOP("Запрос с идентификатором %s отклонен оператором"),
                           record.id.c_str())};
    }
    return {kJcmpNotIssuedYet,
            formatText(TR_NOOP("Сертификат по запросу с идентификатором %s еще не издан"),
                       record.id.c_str())};
}

}  // namespace

TJcmpOutcome TJcmpService::receive(const std::string& body, Checked& checked) const {
    if (TJcmpOutcome outcome = parsePostedObject(body, checked.posted); isErrorCode(outcome.code)) {
        return outcome;
    }
    checked.restrictions = readRestrictions(folder_.restrictionsFile(), folder_.path());
    TLyX509 startCa;
    // Both pointers start at the service's own CA, and startCa is replaced only when the
    // restrictions name a file. A named file that cannot be read fails the request instead of
    // falling back to the own CA. The trust holds only the address of the local certificate, which
    // is why that is declared outside the if block.
    TLyXConfirmationTrust trust{&ca_.certificate, &ca_.certificate};
    if (!checked.restrictions.startCaFile.empty()) {
        if (isErrorCode(startCa.loadFromFile(checked.restrictions.startCaFile))) {
            return {kJcmpInternal,
                    formatText(TR_NOOP("Не удалось прочитать сертификат стартового ЦСК \"%s\""),
                               checked.restrictions.startCaFile.c_str())};
        }
        trust.startCa = &startCa;
    }
    return checkReceivedRequest(checked.posted.type, checked.posted.der, trust,
                                checked.restrictions, checked.request);
}

// Decides only on what receive() gathered; a default outcome means yes. The order of the tests
// matters: the general switch, the unconfirmed case and the start-confirmed case can all refuse
// before the early-change branch, which returns on its own, is reached.
TJcmpOutcome TJcmpService::issueAllowed(const Checked& checked) const {
    const TIssuingRestrictions& allowed = checked.restrictions;
    const TReceivedRequest& request = checked.request;
    if (!allowed.enabled) {
        return {kJcmpForbidden, formatText(TR_NOOP("Издание сертификатов службой отключено"))};
    }
    if (request.confirmation == lyxConfirmedNone) {
        return {kJcmpForbidden,
                formatText(TR_NOOP("Неподтвержденный запрос может быть только зарегистрирован"))};
    }
    if (request.confirmation == lyxConfirmedStart && !allowed.acceptStartConfirmed) {
        return {kJcmpForbidden,
                formatText(TR_NOOP("Издание сертификатов по запросам, подтвержденным стартовым "
                                   "сертификатом, не разрешено"))};
    }
    // An early change is judged by its own permission, as the holder's side decides whether to
    // ask for immediate issue.
    if (request.preterm) {
        // Both ways out of this branch return, so acceptSelfConfirmed is not consulted for an
        // early change. A self-confirmed early request passes with acceptPretermChanged on and
        // acceptSelfConfirmed off, and is refused with the two reversed.
        if (!allowed.acceptPretermChanged) {
            return {kJcmpForbidden,
                    formatText(
                        TR_NOOP("Издание сертификатов при досрочной смене ключей не разрешено"))};
        }
        return {};
    }
    if (request.confirmation == lyxConfirmedSelf && !allowed.acceptSelfConfirmed) {
        return {
            kJcmpForbidden,
            formatText(TR_NOOP("Издание сертификатов по запросам, подтвержденным текущим ключом "
                               "владельца, не разрешено; зарегистрируйте запрос"))};
    }
    return {};
}

TJcmpReply TJcmpService::issuedReply(const Checked& checked,
                                     const std::vector<unsigned char>& certificate,
                                     const std::string& message) const {
    TJcmpReply reply = successReply(message);
    // Either option alone is enough to get the PKCS#7 chain, and both give the same one. The type
    // written beside the object tells the client which form it received.
    if (checked.posted.fullChain || checked.posted.includeServiceCerts) {
        reply.body["x509object"] =
            x509Object(kJcmpTypeChain, chainOf(certificate, ca_.certificate));
    } else {
        reply.body["x509object"] = x509Object(kJcmpTypeCertificate, certificate);
    }
    return reply;
}

TJcmpReply TJcmpService::registerObject(const std::string& body) {
    Checked checked;
    if (TJcmpOutcome outcome = receive(body, checked); isErrorCode(outcome.code)) {
        return resultReply(outcome);
    }
    TJcmpOutcome outcome = store_.insert(recordOf(checked.request, checked.posted.der));
    // A duplicate is recognised by the code insert() returns, not by a lookup beforehand. With
    // ignoreSimilar it becomes a success that keeps the store's message, so a client can send the
    // same registration again.
    if (outcome.code == kJcmpAlreadyRegistered && checked.posted.ignoreSimilar) {
        return successReply(outcome.message);
    }
    if (isErrorCode(outcome.code)) {
        return resultReply(outcome);
    }
    return successReply(formatText(TR_NOOP("Запрос с идентификатором %s зарегистрирован"),
                                   checked.request.id.c_str()));
}

TJcmpReply TJcmpService::issueObject(const std::string& body) {
    Checked checked;
    TJcmpOutcome outcome = receive(body, checked);
    // issueAllowed() reads the fields receive() fills in, so it is asked only after a successful
    // check; a refusal from either leaves through the return below.
    if (!isErrorCode(outcome.code)) {
        outcome = issueAllowed(checked);
    }
    if (isErrorCode(outcome.code)) {
        return resultReply(outcome);
    }
    const std::string& id = checked.request.id;
    TJcmpRecord existing;
    outcome = store_.find(id, existing);
    // Three results are told apart: found, not found, which is the normal case for a new request,
    // and a store failure, which ends the call before anything is signed.
    const bool known = !isErrorCode(outcome.code);
    if (isErrorCode(outcome.code) && outcome.code != kJcmpNotFound) {
        return resultReply(outcome);
    }
    // Past this point a known request has ignoreSimilar set. A ready one gives back its stored
    // certificate instead of getting a second one, a rejected one is refused, and a waiting one is
    // issued now without the operator.
    if (known && !checked.posted.ignoreSimilar) {
        return resultReply(
            {kJcmpAlreadyRegistered,
             formatText(TR_NOOP("Запрос с идентификатором %s уже зарегистрирован"), id.c_str())});
    }
    if (known && existing.status == kJcmpStatusReady) {
        return issuedReply(checked, existing.certificate,
                           formatText(TR_NOOP("Сертификат по запросу уже издан")));
    }
    if (known && existing.status != kJcmpStatusWaiting) {
        return resultReply(notReady(existing));
    }
    TLyX509 issued;
    outcome = issueCertificate(ca_, checked.request.request, checked.posted.validity, issued);
    if (isErrorCode(outcome.code)) {
        return resultReply(outcome);
    }
    const std::vector<unsigned char> der = issued.der();
    // A waiting record is completed in place, whereas a new request is inserted with its
    // certificate already in it and never passes through the waiting state.
    if (known) {
        outcome = store_.markIssued(id, der, std::time(nullptr));
    } else {
        TJcmpRecord record = recordOf(checked.request, checked.posted.der);
        record.status = kJcmpStatusReady;
        // Registered and decided in the same call, so both dates are equal.
        record.decided = record.registered;
        record.certificate = der;
        outcome = store_.insert(record);
    }
    // The certificate leaves the service only after the store has taken it; if the write fails,
    // the client gets the error alone.
    if (isErrorCode(outcome.code)) {
        return resultReply(outcome);
    }
    return issuedReply(checked, der, formatText(TR_NOOP("Сертификат издан")));
}

TJcmpReply TJcmpService::status(int /*objectClass*/, const std::string& id) {
    // The class is the one the holder's container gives its request; ids are unique across
    // classes, so the id alone finds it.
    TJcmpRecord record;
    if (TJcmpOutcome outcome = store_.find(id, record); isErrorCode(outcome.code)) {
        return resultReply(outcome);
    }
    // The result code speaks of the lookup, not of the decision: a waiting or rejected request
    // also gives a success reply, and its state is in objInfo.
    TJcmpReply reply = successReply(getXStatusText(record.status));
    reply.body["objInfo"]["status"] = {{"value", record.status},
                                       {"description", getXStatusText(record.status)}};
    return reply;
}

TJcmpReply TJcmpService::load(int objectClass, const std::string& id) {
    TJcmpRecord record;
    if (TJcmpOutcome outcome = store_.find(id, record); isErrorCode(outcome.code)) {
        return resultReply(outcome);
    }
    // Stays empty whenever the form asked for cannot be given; the single test after the switch
    // turns that into kJcmpUnsupportedType. Here objectClass names the wanted form, not the class
    // the request was registered under.
    std::vector<unsigned char> der;
    switch (objectClass) {
        case kJcmpTypeChain:
        case kJcmpTypeCertificate:
            // A waiting request ends here with HTTP 409 and a rejected one with 403, through
            // notReady() and httpStatusOf().
            if (record.status != kJcmpStatusReady) {
                return resultReply(notReady(record));
            }
            if (objectClass == kJcmpTypeCertificate) {
                der = record.certificate;
            } else {
                der = chainOf(record.certificate, ca_.certificate);
            }
            break;
        case kJcmpTypeSignedRequest:
            // The signed form can be given only if the request was posted in it; a record of
            // another class leaves der empty.
            if (record.objectClass == kJcmpTypeSignedRequest) {
                der = record.request;
            }
            break;
        case kJcmpTypeBareRequest: {
            // Decoded by the class it was stored under, so the bare request can also be taken out
            // of a signed one.
            TReceivedRequest stored;
            if (!isErrorCode(decodeStoredRequest(record.objectClass, record.request, stored))) {
                der = stored.request.der();
            }
            break;
        }
        default:
            break;
    }
    if (der.empty()) {
        return resultReply(
            {kJcmpUnsupportedType,
             formatText(TR_NOOP("Объект класса %d по запросу с идентификатором %s не "
                                "выдается"),
                        objectClass, id.c_str())});
    }
    TJcmpReply reply = successReply(formatText(TR_NOOP("Объект загружен")));
    reply.body["x509object"] = x509Object(objectClass, der);
    return reply;
}

TJcmpReply TJcmpService::issuingRestrictions() const {
    const TIssuingRestrictions restrictions =
        readRestrictions(folder_.restrictionsFile(), folder_.path());
    TJcmpReply reply;
    // Replaces the whole body without going through resultReply(), so httpStatus keeps its default
    // of 200.
    reply.body = {{"enabled", restrictions.enabled},
                  {"acceptStartConfirmed", restrictions.acceptStartConfirmed},
                  {"acceptSelfConfirmed", restrictions.acceptSelfConfirmed},
                  {"acceptPretermChanged", restrictions.acceptPretermChanged}};
    return reply;
}
