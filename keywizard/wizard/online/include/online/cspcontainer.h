// The wizard's container calls on the key-container library's real container.
#pragma once

#include "pkiapi/container.h"
#include "wizard/wizardcontainer.h"

// Lets the wizard's steps work on the key-container library's TLyX509Csp through the interface
// they share with scripted containers. Simple calls are forwarded here, some to the library object
// and some to the container it holds; those that must convert lengths, identifiers or a result
// structure are defined in the source file. No state is kept besides the reference, so the library
// object must outlive this one, and certificate and request pointers are handed on as the library
// gives them.
class TCCspContainer : public TCWizardContainer {
  public:
    explicit TCCspContainer(TLyX509Csp& csp) : csp_(csp) {}

    const TLyX509* getSelfCrt() const override { return csp_.getSelfCrt(); }
    const TLyX509Base* getSelfReq() const override { return csp_.getSelfReq(); }
    TCString commonName() const override { return csp_.commonName(); }
    bool isFile() const override { return csp_.container()->isFile(); }
    TCString fileName() const override { return csp_.container()->fileName(); }
    TResult needChangeDefaultKeys(std::uint32_t& mask, std::time_t at) override;
    TResult changePassword(const char* oldPassword, const char* newPassword) override {
        return csp_.changePassword(oldPassword, newPassword);
    }
    TResult changeDefaultKeys(std::uint32_t mask, unsigned char* signatureRequest,
                              int& signatureLength, unsigned char* agreementRequest,
                              int& agreementLength, std::time_t at) override;
    TResult getX509Object(unsigned char* buffer, int& length, int kind) override;
    TResult beginUpdate() override { return csp_.beginUpdate(); }
    TResult endUpdate() override { return csp_.endUpdate(false); }
    TResult cancelUpdate() override { return csp_.container()->cancelUpdate(); }
    TCStringList requestIds() const override;
    int reqCount() const override { return csp_.reqCount(); }
    const TLyX509Base* getReqAt(int index) const override { return csp_.getReqAt(index); }
    // The length must not be negative: the cast would turn it into a huge unsigned size.
    // registerCertificateFile calls this with a length above 0.
    TResult putStorageCertificate(const unsigned char* der, int length) override {
        return csp_.putStorageCertificate(der, static_cast<unsigned>(length));
    }
    bool findCert(const TLyX509& certificate) const override;
    TResult addCertificate(const TLyX509& certificate) override {
        return csp_.container()->addCertificate(certificate);
    }

  private:
    TLyX509Csp& csp_;
};
