/*
 * Builds a certificate path from an end certificate up to its root and verifies it with OpenSSL.
 * load orders the certificates by following issuers, and it succeeds even when an issuer is
 * missing; isBroken and the verify methods report that. verify runs verifyPath for each
 * certificate that issued no other one in the chain, while verifyCert does so for one given
 * certificate. verifyPath sets up a fresh store from the roots, the chain and the revocation
 * lists, then passes the accepted path to the caller's check function. Reported positions count
 * from 1, and 0 means no certificate of this chain.
 */
#include "pkicore/certchain.h"

#include "pkicore/lyxcodes.h"

using namespace pkicore;

namespace {

TResult codeOfVerifyError(int error) {
    // Folds OpenSSL's errors into the product's codes. Trouble with a revocation list keeps its
    // own code: an expired list gives kLyXCrlInvalid, not kLyXExpired, which speaks of a
    // certificate.
    switch (error) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return kLyXExpired;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return kLyXNotYetValid;
        case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
            return kLyXBadSignature;
        case X509_V_ERR_INVALID_CA:
        case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
            return kLyXNotCA;
        case X509_V_ERR_CERT_REVOKED:
            return kLyXRevoked;
        case X509_V_ERR_CRL_HAS_EXPIRED:
        case X509_V_ERR_CRL_NOT_YET_VALID:
        case X509_V_ERR_CRL_SIGNATURE_FAILURE:
        case X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE:
        case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
        case X509_V_ERR_KEYUSAGE_NO_CRL_SIGN:
            return kLyXCrlInvalid;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            return kLyXChainBroken;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_UNTRUSTED:
            return kLyXUntrustedRoot;
        case X509_V_ERR_PATH_LENGTH_EXCEEDED:
            return kLyXPathLength;
        case X509_V_ERR_AKID_SKID_MISMATCH:
        case X509_V_ERR_AKID_ISSUER_SERIAL_MISMATCH:
            return kLyXKeyIdMismatch;
        default:
            return kLyXVerifyFailed;
    }
}

// A certificate whose issuer has published no revocation list is not checked for revocation.
int acceptMissingCrl(int ok, X509_STORE_CTX* context) {
    // Returning 1 tells OpenSSL to go on as if the step had passed. Other errors keep their ok of
    // 0, so a list that is present but expired or badly signed still fails the path.
    if (!ok && X509_STORE_CTX_get_error(context) == X509_V_ERR_UNABLE_TO_GET_CRL)
        return 1;
    return ok;
}

// True when `candidate` names and identifies itself as the issuer of `subject` (no signature
// check).
bool namesIssuer(const TLyX509& candidate, const TLyX509& subject) {
    return candidate.handle() && subject.handle() &&
           X509_check_issued(candidate.handle(), subject.handle()) == X509_V_OK;
}

}  // namespace

TResult TCXCertsChain::load(const TLyX509& first, TCXChainCheckFunc check, void* context,
                            const TLyX509List* pool) {
    if (first.empty())
        return kLyXNoDer;
    // Kept for later verify calls that bring no check of their own. A load with a null check drops
    // the earlier one.
    check_ = check;
    checkContext_ = context;
    // Copied before clear, so certificates already in the chain can still serve as issuers. With a
    // leaf as first and its intermediate and root in the pool, the chain becomes leaf,
    // intermediate, root; unrelated certificates are left out.
    TLyX509List candidates(*this);
    if (pool)
        for (int i = 0; i < pool->count(); ++i) candidates.addCopy(*pool->at(i));
    clear();
    const TLyX509* current = at(addCopy(first));
    while (!current->isSelfSigned()) {
        const TLyX509* issuer = candidates.findSigner(*current);
        if (!issuer)
            break;
        // Stops at an issuer already in the chain. Two authorities that certified each other would
        // otherwise be added in turn without end.
        bool known = false;
        for (int i = 0; i < count() && !known; ++i) known = at(i)->sameAs(*issuer);
        if (known)
            break;
        current = at(addCopy(*issuer));
    }
    return kResultOk;
}

bool TCXCertsChain::issuesAnother(int index) const {
    // Skips the certificate itself, since a self-signed one names itself as issuer and would
    // otherwise never count as an end certificate.
    for (int j = 0; j < count(); ++j)
        if (j != index && namesIssuer(*at(index), *at(j)))
            return true;
    return false;
}

int TCXCertsChain::positionOf(X509* certificate) const {
    for (int i = 0; certificate && i < count(); ++i)
        if (X509_cmp(at(i)->handle(), certificate) == 0)
            return i + 1;
    return 0;
}

TLyX509* TCXCertsChain::getFirst() const {
    for (int i = 0; i < count(); ++i)
        if (!issuesAnother(i))
            return at(i);
    // Reached when no certificate qualifies, for instance when two of them name each other as
    // issuer.
    return at(0);
}

bool TCXCertsChain::containsAnyCert(const TCStringList& keyIds) const {
    for (int i = 0; i < count(); ++i)
        if (keyIds.indexOf(at(i)->getKeyIDStr(), true) >= 0)
            return true;
    return false;
}

bool TCXCertsChain::isBroken(int& index) const {
    index = 0;
    const TLyX509* current = getFirst();
    // The step limit ends the walk when issuers form a circle, which then counts as not broken.
    // For a leaf and an intermediate without a root, the walk stops at the intermediate and index
    // becomes 2.
    for (int steps = 0; current && steps <= count(); ++steps) {
        if (current->isSelfSigned())
            return false;
        const TLyX509* issuer = findSigner(*current);
        if (!issuer) {
            index = indexOf(current) + 1;
            return true;
        }
        current = issuer;
    }
    return false;
}

TResult TCXCertsChain::verify(int& index, TCXChainCheckFunc check, void* context) const {
    index = 0;
    if (empty())
        return kLyXEmptyChain;
    // Every end certificate (one that issued no other of the chain) is verified with its path.
    for (int i = 0; i < count(); ++i) {
        if (issuesAnother(i))
            continue;
        if (TResult code = verifyPath(*at(i), &index, check, context); isErrorCode(code))
            return code;
    }
    return kResultOk;
}

TResult TCXCertsChain::verifyCert(const TLyX509& certificate, TCXChainCheckFunc check,
                                  void* context) const {
    return verifyPath(certificate, nullptr, check, context);
}

TResult TCXCertsChain::verifyPath(const TLyX509& certificate, int* index, TCXChainCheckFunc check,
                                  void* context) const {
    if (certificate.empty())
        return kLyXNoDer;
    // check and context are replaced together, so a context passed with a null check is ignored.
    if (!check) {
        check = check_;
        context = checkContext_;
    }
    // The store context keeps plain pointers to the store and the untrusted stack. Declared last,
    // it is destroyed first, while both still exist.
    X509StorePtr store(X509_STORE_new());
    X509StackPtr untrusted(sk_X509_new_null());
    X509StoreCtxPtr storeContext(X509_STORE_CTX_new());
    if (!store || !untrusted || !storeContext)
        return kLyXCryptoFailure;
    // With no trusted roots set, the chain's own self-signed certificates become the anchors.
    // Otherwise they go to the untrusted stack and only help to build the path.
    bool ownRoots = trustedRoots_.empty();
    for (int i = 0; i < trustedRoots_.count(); ++i)
        if (X509_STORE_add_cert(store.get(), trustedRoots_.at(i)->handle()) != 1)
            return kLyXCryptoFailure;
    for (int i = 0; i < count(); ++i) {
        X509* item = at(i)->handle();
        if (ownRoots && at(i)->isSelfSigned()) {
            if (X509_STORE_add_cert(store.get(), item) != 1)
                return kLyXCryptoFailure;
        } else if (X509_up_ref(item) != 1) {
            // The store takes its own reference to a certificate, but a stack push does not, so
            // one is added by hand and given back if the push fails.
            return kLyXCryptoFailure;
        } else if (!sk_X509_push(untrusted.get(), item)) {
            X509_free(item);
            return kLyXCryptoFailure;
        }
    }
    for (const auto& crl : crls_)
        if (crl.handle() && X509_STORE_add_crl(store.get(), crl.handle()) != 1)
            return kLyXCryptoFailure;
    if (X509_STORE_CTX_init(storeContext.get(), store.get(), certificate.handle(),
                            untrusted.get()) != 1)
        return kLyXCryptoFailure;
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(storeContext.get());
    // CRL_CHECK alone covers the end certificate; CRL_CHECK_ALL extends it to the whole path.
    // Without loaded lists revocation is not checked.
    if (!crls_.empty())
        X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    // Zero leaves OpenSSL to use the current time.
    if (verifyTime_)
        X509_VERIFY_PARAM_set_time(parameters, verifyTime_);
    X509_STORE_CTX_set_verify_cb(storeContext.get(), acceptMissingCrl);

    // The return value decides, not the context's error code, which may still hold the missing
    // list that acceptMissingCrl let pass.
    if (X509_verify_cert(storeContext.get()) != 1) {
        if (index)
            *index = positionOf(X509_STORE_CTX_get_current_cert(storeContext.get()));
        return codeOfVerifyError(X509_STORE_CTX_get_error(storeContext.get()));
    }
    // Runs after OpenSSL has accepted the path, from the end certificate up to the root. The first
    // error code ends it; a rejected root that is not in this chain gives position 0.
    if (check) {
        STACK_OF(X509)* path = X509_STORE_CTX_get0_chain(storeContext.get());
        for (int depth = 0; depth < sk_X509_num(path); ++depth) {
            TLyX509 element(sk_X509_value(path, depth));
            if (TResult code = check(element, kResultOk, context); isErrorCode(code)) {
                if (index)
                    *index = positionOf(element.handle());
                return code;
            }
        }
    }
    return kResultOk;
}
