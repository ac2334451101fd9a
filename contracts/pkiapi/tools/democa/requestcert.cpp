/*
 * Derives a certificate spec from a request; key agreement is tested first, so a request with that
 * flag gets no signature usage, whatever other flags it carries.
 */
#include "requestcert.h"

#include <pkicore/kindflags.h>

TDemoCertSpec certSpecForRequest(const TLyX509Req& request) {
    X509_REQ* inner = request.handle();
    TDemoCertSpec spec;
    spec.subject = X509_REQ_get_subject_name(inner);
    spec.publicKey = X509_REQ_get0_pubkey(inner);
    const std::uint32_t kind = request.kindFlags();
    if (kind & lyxKindKeyAgreement) {
        spec.keyUsage = "keyAgreement";
    } else {
        spec.keyUsage =
            (kind & lyxKindNonRepudiation) ? "digitalSignature,nonRepudiation" : "digitalSignature";
    }
    spec.profile = request.scanProfileID();
    return spec;
}
