/*
 * Decides when the keys of a container fall due and carries out their replacement. The due check
 * reduces the current certificates to one status, a change mask and the days left. A change makes
 * a new key for each requested purpose, builds a request that the new key signs and the current
 * signature key confirms, and hands the result over in one step. Until that step the work is done
 * on a copy of the key set, so a failure can drop the new keys while the current ones stay in use.
 */
#include "contextstate.h"
#include "externalsign.h"
#include "pkiapi/codes.h"
#include "pkiapi/container.h"

#include <pkicore/x509req.h>

#include <cstring>
#include <ctime>

using pkiapi::TLyXKeyPurpose;
using pkiapi::TLyXKeySet;

namespace {

constexpr int kDefaultWindowDays = 14;
constexpr std::time_t kSecondsPerDay = 86400;

std::uint32_t changeBit(TLyXKeyPurpose purpose) {
    return purpose == TLyXKeyPurpose::signature ? kLyXChangeSignature : kLyXChangeKeyAgreement;
}

// The subject of the new requests: the current certificate's, entry by entry.
std::vector<std::pair<std::string, std::string>> subjectOf(const TLyX509& certificate) {
    // Entries keep their order, but the grouping of multi-valued RDNs is not carried over. An
    // entry whose type or value cannot be converted is left out, and the others still go into the
    // request.
    std::vector<std::pair<std::string, std::string>> subject;
    const X509_NAME* name = X509_get_subject_name(certificate.handle());
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        char oid[128];
        if (OBJ_obj2txt(oid, sizeof oid, X509_NAME_ENTRY_get_object(entry), 1) <= 0) {
            continue;
        }
        unsigned char* utf8 = nullptr;
        int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
        if (length < 0) {
            continue;
        }
        subject.emplace_back(
            oid, std::string(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length)));
        OPENSSL_free(utf8);
    }
    return subject;
}

// The keys fall due by the end of validity of the certificates that decide, judged at `now`.
TResult checkDue(const TLyXKeySet& keys, int windowDays, bool checkAll, std::time_t now,
                 TLyNDefKeysChkInfo& info) {
    info = {};
    const auto& signature = keys.currentOf(TLyXKeyPurpose::signature);
    const TLyX509* deciding = nullptr;
    const std::time_t window = static_cast<std::time_t>(windowDays) * kSecondsPerDay;
    std::uint32_t dueMask = 0;
    for (TLyXKeyPurpose purpose : pkiapi::kKeyPurposes) {
        const auto& current = keys.currentOf(purpose);
        // Without checkAll the signature certificate alone decides as long as there is one; the
        // key-agreement certificate counts only when the signature purpose has none.
        if (!current || !current->certificate ||
            (!checkAll && purpose != TLyXKeyPurpose::signature && signature &&
             signature->certificate)) {
            // A purpose without a current certificate has nothing to replace.
            continue;
        }
        const TLyX509& cert = *current->certificate;
        // The earliest end of validity decides. On a tie the signature certificate stays, as it
        // comes first in kKeyPurposes.
        if (deciding == nullptr || cert.getNotAfter_time(true) < deciding->getNotAfter_time(true)) {
            deciding = &cert;
        }
        // With 14 days the window is 1,209,600 seconds. A certificate ending exactly that far
        // ahead is already due, and so is an expired one, whose difference is negative.
        if (cert.isStart() || cert.getNotAfter_time(true) - now <= window) {
            dueMask |= changeBit(purpose);
        }
    }
    if (deciding == nullptr) {
        info.status = kLyXNoKeys;
        return info.status;
    }
    info.notAfter = deciding->getNotAfter_time(true);
    // Whole days, cut toward zero: 36 hours left give 1, and 12 hours past the end give 0, so
    // expiry has to be read from the status and not from this number.
    info.daysLeft = static_cast<std::int32_t>((info.notAfter - now) / kSecondsPerDay);
    info.startCertificate = deciding->isStart();
    // A start certificate only confirms the first keys: both keys are made with it.
    if (info.startCertificate) {
        dueMask = kLyXChangeSignature | kLyXChangeKeyAgreement;
    }
    // Non-repudiation is a usage of the signature key, not a key of its own, so its bit follows
    // the signature bit.
    if (dueMask & kLyXChangeSignature) {
        dueMask |= kLyXChangeNonRepudiation;
    }
    // Tested before the mask, because an expired certificate also lies inside the window and would
    // otherwise be reported as merely due.
    if (deciding->isExpired_l(now) == kLyXExpired) {
        info.changeMask = dueMask;
        info.status = kLyXExpired;
    } else if (dueMask != 0) {
        info.changeMask = dueMask;
        info.status = info.startCertificate ? kLyXDueStartConfirmed : kLyXDueSelfConfirmed;
    } else {
        info.status = kLyXNotDue;
    }
    return info.status;
}

// The key-agreement request, too, takes its subject and profile from the confirming signature
// certificate.
TLyXReqParams requestParams(const TLyX509& confirming, TLyXKeyPurpose purpose, std::uint32_t mask,
                            bool early) {
    TLyXReqParams params;
    params.subject = subjectOf(confirming);
    if (purpose == TLyXKeyPurpose::signature) {
        params.keyUsage = KU_DIGITAL_SIGNATURE;
        if (mask & kLyXChangeNonRepudiation) {
            params.keyUsage |= KU_NON_REPUDIATION;
        }
    } else {
        params.keyUsage = KU_KEY_AGREEMENT;
    }
    // A start certificate carries no profile of the holder's keys.
    params.profileId = confirming.isStart() ? -1 : confirming.scanProfileID();
    params.pretermChange = early;
    return params;
}

// The request made for a purpose in this change (none: length 0).
TResult copyRequest(const TLyXKeySet& changed, TLyXKeyPurpose purpose, std::uint32_t mask,
                    void* buffer, unsigned* length) {
    if (length == nullptr) {
        return 0;
    }
    const auto& pending = changed.pendingOf(purpose);
    std::vector<unsigned char> der;
    if (pending && (mask & changeBit(purpose)) != 0) {
        der = pending->request.der();
    }
    const unsigned capacity = *length;
    // Checked before *length is written, so a buffer that is too small leaves the caller's value
    // as it was. A null buffer skips the check and yields the length alone.
    if (buffer != nullptr && capacity < der.size()) {
        return kLyXBufferTooSmall;
    }
    *length = static_cast<unsigned>(der.size());
    if (buffer != nullptr && !der.empty()) {
        std::memcpy(buffer, der.data(), der.size());
    }
    return 0;
}

// The returned function holds references, so storage and key must outlive it.
pkiapi::TLyXDigestSigner digestSignerOf(pkiapi::TLyXStorage& storage, const pkiapi::TLyXKey& key) {
    return [&storage, &key](const pkiapi::TLyXBytes& digest, pkiapi::TLyXBytes& signature) {
        return storage.signDigest(key, digest, signature);
    };
}

// The new key's request, signed by the new key and confirmed by the current one; keys of a
// token sign there, keys in memory in software.
TResult makeConfirmedRequest(pkiapi::TLyXStorage& storage, const pkiapi::TLyXKey& key,
                             const TLyXReqParams& params, const pkiapi::TLyXCurrentKey& confirming,
                             std::time_t signedAt, TLyXSignedReq& signedRequest) {
    TLyX509Req request;
    // Each key's own tokenId picks its route, so one of the two signatures may be made in software
    // and the other on a token. The request must be complete first, since the confirming signature
    // goes around it.
    TResult code = key.tokenId.empty()
                       ? makeX509Req(key.key.get(), params, request)
                       : pkiapi::makeExternallySignedReq(key.key.get(), params,
                                                         digestSignerOf(storage, key), request);
    if (isErrorCode(code)) {
        return code;
    }
    return confirming.key.tokenId.empty()
               ? makeSignedReq(request, confirming.key.key.get(), *confirming.certificate, signedAt,
                               signedRequest)
               : pkiapi::makeExternallySignedCms(request, *confirming.certificate,
                                                 digestSignerOf(storage, confirming.key), signedAt,
                                                 signedRequest);
}

}  // namespace

TResult TLyX509Csp::LyX_NeedChangeDefaultKeys(int windowDays, TLyNDefKeysChkInfo* info) {
    return LyX_NeedChangeDefaultKeys(windowDays, info, std::time(nullptr));
}

TResult TLyX509Csp::LyX_NeedChangeDefaultKeys(int windowDays, TLyNDefKeysChkInfo* info,
                                              std::time_t at) {
    if (empty()) {
        return kLyXNoContainer;
    }
    TLyNDefKeysChkInfo found;
    TResult code = checkDue(context_.state().keys, windowDays, true, at, found);
    if (info != nullptr) {
        *info = found;
    }
    return code;
}

TResult LyX_NeedChangeCtxKeys(TLyX509Csp* container, bool checkAll) {
    return LyX_NeedChangeCtxKeysAt(container, checkAll, std::time(nullptr));
}

// Judges with the fixed default window, and only the status reaches the caller.
TResult LyX_NeedChangeCtxKeysAt(TLyX509Csp* container, bool checkAll, std::time_t at) {
    if (container == nullptr || container->empty()) {
        return kLyXNoContainer;
    }
    TLyNDefKeysChkInfo info;
    return checkDue(container->container()->state().keys, kDefaultWindowDays, checkAll, at, info);
}

TResult TLyX509Csp::LyX_ChangeDefaultKeysEx(std::uint32_t mask, void* signRequest,
                                            unsigned* signLength, void* kaRequest,
                                            unsigned* kaLength) {
    return LyX_ChangeDefaultKeysEx(mask, signRequest, signLength, kaRequest, kaLength,
                                   std::time(nullptr));
}

// The lengths are capacities on entry and request sizes on success. Null buffers do not turn the
// call into a mere size query: the keys are made and the change is applied all the same.
TResult TLyX509Csp::LyX_ChangeDefaultKeysEx(std::uint32_t mask, void* signRequest,
                                            unsigned* signLength, void* kaRequest,
                                            unsigned* kaLength, std::time_t at) {
    if (empty()) {
        return kLyXNoContainer;
    }
    pkiapi::TLyXContextState& state = context_.state();
    if (mask == 0) {
        mask = kLyXChangeDefaultMask;
    }
    // The current signature key confirms each new key, even when only key agreement is replaced,
    // so no change is possible without its certificate.
    const auto& confirming = state.keys.currentOf(TLyXKeyPurpose::signature);
    if (!confirming || !confirming->certificate) {
        return kLyXNoConfirmingKey;
    }
    TLyNDefKeysChkInfo due;
    // The status serves just to mark the requests as early; the change goes ahead whether or not
    // one is due.
    checkDue(state.keys, kDefaultWindowDays, true, at, due);
    const bool early = due.status == kLyXNotDue;

    // The prepared set stays apart from state.keys, so dropKeys can be given both the old set and
    // the new one.
    TLyXKeySet changed = state.keys;
    // Keys made for a change that does not go through are removed again.
    auto abandon = [&state, &changed](TResult code) {
        state.storage->dropKeys(state.keys, changed);
        return code;
    };
    for (TLyXKeyPurpose purpose : pkiapi::kKeyPurposes) {
        if ((mask & changeBit(purpose)) == 0) {
            continue;
        }
        pkiapi::TLyXKey key;
        if (TResult code = state.storage->makeKey(purpose, key); isErrorCode(code)) {
            return abandon(code);
        }
        TLyXSignedReq signedRequest;
        // Listed before its request exists, so that a failure drops this key too.
        changed.pendingOf(purpose) = pkiapi::TLyXPendingKey{key, {}};
        if (TResult code = makeConfirmedRequest(
                *state.storage, key, requestParams(*confirming->certificate, purpose, mask, early),
                *confirming, at, signedRequest);
            isErrorCode(code)) {
            return abandon(code);
        }
        changed.pendingOf(purpose)->request = signedRequest;
    }
    // The first copy overwrites *signLength. If the second one fails, the caller gets the original
    // capacity back.
    unsigned signCapacity = signLength ? *signLength : 0;
    // Copied out before the change is applied: a buffer that is too small must fail while the new
    // keys can still be dropped.
    if (TResult code =
            copyRequest(changed, TLyXKeyPurpose::signature, mask, signRequest, signLength);
        isErrorCode(code)) {
        return abandon(code);
    }
    if (TResult code =
            copyRequest(changed, TLyXKeyPurpose::keyAgreement, mask, kaRequest, kaLength);
        isErrorCode(code)) {
        if (signLength != nullptr) {
            *signLength = signCapacity;
        }
        return abandon(code);
    }
    // The callback puts in the whole prepared set, so both purposes change together.
    TResult code = pkiapi::applyChange(state, [&changed](TLyXKeySet& keys) {
        keys = changed;
        return TResult{0};
    });
    return isErrorCode(code) ? abandon(code) : code;
}
