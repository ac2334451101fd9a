/*
 * Builds a demo CA once and then issues identities from it, each with a fresh key, a certificate,
 * and its files and Base64 texts. make needs the CA, so check valid() first. When it returns
 * false, out may be partly filled and some files may already be written.
 */
#include "testpki.h"

#include <pkiapi/container.h>
#include <pkiapi/create.h>
#include <pkicore/x509list.h>

#include <baselib/files.h>

#include <securelink/defcerts.h>

TTestPki::TTestPki(std::string folder) : folder_(std::move(folder)) {
    valid_ = !isErrorCode(makeDemoCa("Тестовый ЦСК", ca_));
}

bool TTestPki::make(const std::string& name, int profile, TTestIdentity& out, long notAfterDays) {
    pkicore::EvpPkeyPtr key(EVP_EC_gen("P-256"));
    pkicore::X509NamePtr subject = makeDemoName(name);
    if (!key || !subject) {
        return false;
    }
    TDemoCertSpec spec;
    // spec only borrows the subject and key pointers; their owners above live until make returns.
    spec.subject = subject.get();
    spec.publicKey = key.get();
    spec.keyUsage = "digitalSignature,nonRepudiation";
    spec.profile = profile;
    // Days to seconds: the default 365 gives 31536000.
    spec.notAfterSeconds = notAfterDays * 86400;
    if (isErrorCode(issueDemoCertificate(ca_, spec, out.certificate))) {
        return false;
    }
    // For the name "server": server.pfx, server.pass and server.crt, with the password
    // "pw-server".
    out.containerPath = folder_ + "/" + name + ".pfx";
    out.passwordPath = folder_ + "/" + name + ".pass";
    out.certificatePath = folder_ + "/" + name + ".crt";
    out.password = "pw-" + name;
    TLyX509List others;
    // The CA's certificate goes into the container beside the identity's own.
    others.addCopy(ca_.certificate);
    const TLyXNewContainerKey signature{key.get(), &out.certificate};
    if (isErrorCode(LyX_CreateFileContainer(out.containerPath, out.password.c_str(), signature,
                                            nullptr, others)) ||
        isErrorCode(writeBuff(out.passwordPath, out.password.data(), out.password.size())) ||
        isErrorCode(out.certificate.saveToFile(out.certificatePath, 0))) {
        return false;
    }
    TLyX509Csp csp;
    TCString image;
    TCString certificate;
    // The container is loaded back from its file, so make also fails when what was written does
    // not open with the password.
    if (isErrorCode(csp.load(out.containerPath, out.password.c_str())) ||
        isErrorCode(cspToStr_p(image, &csp, out.password.c_str())) ||
        isErrorCode(certToStr(certificate, &out.certificate))) {
        return false;
    }
    out.containerBase64 = image;
    out.certificateBase64 = certificate;
    return true;
}
