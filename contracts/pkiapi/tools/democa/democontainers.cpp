/*
 * Holds the table of demo holders and turns one entry into a file container. makeDemoContainer
 * generates the keys, has the demo CA certify those it will store, and writes them with the CA
 * certificate under the caller's password. A start holder leaves early with a signature key alone;
 * the others get a second certificate for key agreement.
 */
#include "democontainers.h"

#include <pkiapi/create.h>

#include <pkicore/lyxcodes.h>
#include <pkicore/oids.h>

#include <baselib/translation.h>

#include <cstdio>

namespace {

constexpr int kSignatureProfile = 1;

// The two numbers are days from the moment of issue: -360 and 5 give a certificate that began 360
// days ago and ends in 5 days.
constexpr TDemoHolder kHolders[] = {
    {"due.pfx", "Демо Владелец Смена", -360, 5, false,
     TR_NOOP("Контейнер, срок смены ключей которого наступил")},
    {"notdue.pfx", "Демо Владелец Действующий", -30, 300, false,
     TR_NOOP("Контейнер, срок смены ключей которого не наступил")},
    {"start.pfx", "Демо Владелец Стартовый", -1, 30, true,
     TR_NOOP("Контейнер со стартовым сертификатом")},
};

}  // namespace

std::span<const TDemoHolder> demoHolders() {
    return kHolders;
}

TResult makeDemoContainer(const TDemoCa& ca, const TDemoHolder& holder, const std::string& path,
                          const std::string& password) {
    pkicore::X509NamePtr name = makeDemoName(holder.commonName);
    pkicore::EvpPkeyPtr signKey(EVP_EC_gen("P-256"));
    pkicore::EvpPkeyPtr kaKey(EVP_EC_gen("P-256"));
    if (!signKey || !kaKey) {
        return kLyXCryptoFailure;
    }
    TDemoCertSpec spec;
    // The spec only borrows the name and the keys, so their owners above have to live until the
    // last certificate is issued.
    spec.subject = name.get();
    spec.notBeforeSeconds = holder.notBeforeDays * 86400;
    spec.notAfterSeconds = holder.notAfterDays * 86400;
    spec.publicKey = signKey.get();
    spec.keyUsage = "digitalSignature,nonRepudiation";
    if (holder.start) {
        spec.extendedKeyUsage.push_back(LYX_OID_ROLE_ARC ".0");
    } else {
        spec.profile = kSignatureProfile;
    }
    TLyX509 signCert, kaCert;
    if (TResult code = issueDemoCertificate(ca, spec, signCert); isErrorCode(code)) {
        return code;
    }
    TLyX509List others;
    others.addCopy(ca.certificate);
    TLyXNewContainerKey signature{signKey.get(), &signCert};
    if (holder.start) {
        return LyX_CreateFileContainer(path, password.c_str(), signature, nullptr, others);
    }
    // The same spec serves again with only the key and its usage changed, so both certificates
    // share the subject, validity offsets and profile.
    spec.publicKey = kaKey.get();
    spec.keyUsage = "keyAgreement";
    if (TResult code = issueDemoCertificate(ca, spec, kaCert); isErrorCode(code)) {
        return code;
    }
    TLyXNewContainerKey keyAgreement{kaKey.get(), &kaCert};
    return LyX_CreateFileContainer(path, password.c_str(), signature, &keyAgreement, others);
}

void printDemoContainer(const TDemoHolder& holder, const std::string& path,
                        const std::string& password) {
    std::printf("%s: %s\n", vdnTranslateString(holder.caption), path.c_str());
    std::printf(vdnTranslateString("  пароль: %s\n"), password.c_str());
}
