// The key container as the wizard uses it: the calls of the key-container library on the road of
// a key change. The program runs it on the window's real container; tests on scripted ones.
#pragma once

#include <cstdint>
#include <ctime>

#include "baselib/result.h"
#include "baselib/types.h"

class TLyX509;
class TLyX509Base;

class TCWizardContainer {
  public:
    virtual ~TCWizardContainer() = default;

    // The current certificate, null when the container holds no keys to change.
    virtual const TLyX509* getSelfCrt() const = 0;
    // A stored request, null when there is none.
    virtual const TLyX509Base* getSelfReq() const = 0;
    virtual TCString commonName() const = 0;
    virtual bool isFile() const = 0;
    // The container's file path (file containers only).
    virtual TCString fileName() const = 0;

    // Whether the keys are due, judged at the time `at`; mask receives the key-change mask (0 when
    // the check leaves none).
    virtual TResult needChangeDefaultKeys(std::uint32_t& mask, std::time_t at) = 0;
    virtual TResult changePassword(const char* oldPassword, const char* newPassword) = 0;
    // New keys and their two requests, made at the time `at`; lengths in (buffer size) and out
    // (0 = none).
    virtual TResult changeDefaultKeys(std::uint32_t mask, unsigned char* signatureRequest,
                                      int& signatureLength, unsigned char* agreementRequest,
                                      int& agreementLength, std::time_t at) = 0;
    // A stored object of a kind (2 signature request, 8 key-agreement request) into buffer.
    virtual TResult getX509Object(unsigned char* buffer, int& length, int kind) = 0;

    virtual TResult beginUpdate() = 0;
    virtual TResult endUpdate() = 0;
    virtual TResult cancelUpdate() = 0;

    // Key identifiers (text) of the stored requests.
    virtual TCStringList requestIds() const = 0;
    virtual int reqCount() const = 0;
    virtual const TLyX509Base* getReqAt(int index) const = 0;
    // Registers a certificate for its stored request, at once.
    virtual TResult putStorageCertificate(const unsigned char* der, int length) = 0;
    // Whether a certificate with this certificate's key identifier is already in the container.
    virtual bool findCert(const TLyX509& certificate) const = 0;
    // Adds a certificate (inside an update).
    virtual TResult addCertificate(const TLyX509& certificate) = 0;
};
