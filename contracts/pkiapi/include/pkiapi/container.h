// Key containers: a PKCS#12 file or the objects of a key container on a PKCS#11 token, with the
// holder's current keys and certificates, new keys waiting for their certificates and their
// signed requests, and further (CA) certificates.
//
// Changes are transactions: between beginUpdate and endUpdate nothing reaches the file or the
// token; endUpdate writes everything at once (a file atomically: the old or the new container,
// never a damaged one); cancelUpdate drops every change of the bracket. A change made outside a
// bracket is written at once.
#pragma once

#include <pkicore/certchain.h>
#include <pkicore/lyxsign.h>
#include <pkicore/octetstring.h>
#include <pkicore/signedreq.h>
#include <pkicore/x509.h>

#include <baselib/result.h>
#include <baselib/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

namespace pkiapi {
struct TLyXContextState;
}

// Key-change mask bits (the first word of TLyNDefKeysChkInfo).
constexpr std::uint32_t kLyXChangeSignature = 0x20000u;      // the signature key ("ЭП")
constexpr std::uint32_t kLyXChangeKeyAgreement = 0x10000u;   // the key-agreement key ("связи")
constexpr std::uint32_t kLyXChangeNonRepudiation = 0x8000u;  // the new signature key may sign
                                                             // with non-repudiation
constexpr std::uint32_t kLyXChangeDefaultMask = 0x38000u;

// What LyX_NeedChangeDefaultKeys found.
struct TLyNDefKeysChkInfo {
    std::uint32_t changeMask = 0;  // the keys to change (bits above); 0 when none is due
    TResult status = 0;            // the function's result
    std::time_t notAfter = 0;      // end of validity of the current certificate
    std::int32_t daysLeft = 0;     // whole days until then (negative: expired)
    bool startCertificate = false;
};

// Object kinds of LyX_GetX509Object.
constexpr int kLyXObjSignRequestBare = 1;  // the signature-key request as bare PKCS#10
constexpr int kLyXObjSignRequest = 2;      // the signature-key request, signed (".rq7")
constexpr int kLyXObjKaRequestBare = 7;
constexpr int kLyXObjKaRequest = 8;

class TCBaseUserKeysContext {
  public:
    TCBaseUserKeysContext();
    ~TCBaseUserKeysContext();
    TCBaseUserKeysContext(const TCBaseUserKeysContext&) = delete;
    TCBaseUserKeysContext& operator=(const TCBaseUserKeysContext&) = delete;

    bool empty() const;
    bool isFile() const;
    // The container's file path (file containers), else its device path.
    TCString fileName() const;

    // A certificate of the container with that key identifier, or null.
    TLyX509* findCert(const TCASN1OctetString& keyId) const;
    // Registers a certificate: one that answers a stored request installs its new key (as
    // putStorageCertificate does); one of a current key without a certificate is attached to it;
    // any other is kept among the container's certificates (once).
    TResult addCertificate(const TLyX509& certificate);
    // The stored request for the key identifier text, or null; its class (8), -1 when none.
    const TLyXSignedReq* getReq(const TCString& keyId) const;
    int getRequestClass(const TCString& keyId) const;

    TResult beginUpdate();
    // Commits the bracket (discard: drops it instead, as cancelUpdate). Nested brackets commit
    // with the outermost one.
    TResult endUpdate(bool discard = false);
    TResult cancelUpdate();
    bool inUpdate() const;

    // The container as an image protected with the password (null: empty), appended to the
    // stream at its position; and read back from the stream's position, replacing the content
    // (the container then lives in memory only). kLyXNoContainer when empty;
    // kLyXWrongPassword, kLyXNotContainer on reading.
    TResult writeImage(TCMemoryIOStream& stream, const char* password) const;
    TResult readImage(TCMemoryIOStream& stream, const char* password);

    pkiapi::TLyXContextState& state() const { return *state_; }

  private:
    std::unique_ptr<pkiapi::TLyXContextState> state_;
};

// The stored requests of a container as bare PKCS#10 requests (valid until the container
// changes).
class TCSBaseKeysList {
  public:
    explicit TCSBaseKeysList(std::vector<const TLyX509Req*> requests)
        : requests_(std::move(requests)) {}
    int count() const { return static_cast<int>(requests_.size()); }
    // The request at index, or null.
    const TLyX509Req* asTLyX509Req(int index) const;

  private:
    std::vector<const TLyX509Req*> requests_;
};
TCSBaseKeysList ctx_RequestsList(const TCBaseUserKeysContext* context);

class TLyX509Csp {
  public:
    TLyX509Csp();
    ~TLyX509Csp();
    TLyX509Csp(const TLyX509Csp&) = delete;
    TLyX509Csp& operator=(const TLyX509Csp&) = delete;

    // Loads the container at a file path or a device path ("$:token name", see devices.h).
    // The container in memory is replaced only on success. kLyXFileRead (no such file),
    // kLyXNotContainer (truncated or foreign data), kLyXWrongPassword, kLyXUnknownDevice,
    // kLyXTokenNoContainer, or the token driver's codes.
    TResult load(const TCString& path, const char* password);
    bool empty() const;
    TCBaseUserKeysContext* container() { return &context_; }
    const TCBaseUserKeysContext* container() const { return &context_; }

    // The current certificate (the signature key's, else the key-agreement key's), or null.
    TLyX509* getSelfCrt() const;
    // The first stored request (signature first), or null.
    const TLyXSignedReq* getSelfReq() const;
    // The owner's name: of the current certificate, else of a stored request; empty otherwise.
    TCString commonName() const;

    // Key change. windowDays: how many days before the end of validity the keys fall due.
    //   0           not yet due (an early change may be made; the mask stays 0)
    //   0x80800001  due, and the container holds a start certificate (requests start-confirmed)
    //   0x80800002  due, confirmed by the current key
    //   0xC080001F  the current certificate has expired (the mask names the keys all the same)
    // kLyXNoContainer, kLyXNoKeys (no current certificate). info may be null. Judged at the
    // time `at`, or at the present time without it.
    TResult LyX_NeedChangeDefaultKeys(int windowDays, TLyNDefKeysChkInfo* info);
    TResult LyX_NeedChangeDefaultKeys(int windowDays, TLyNDefKeysChkInfo* info, std::time_t at);
    // Makes the new key pairs of the mask (0: the default 0x38000) and their signed requests,
    // confirmed by the current signature key (a start certificate's key for a start container;
    // a change before the keys are due is marked as early), and keeps them until their
    // certificates arrive. The DER requests go to the buffers when given (lengths in: capacity,
    // out: size, 0 when none); kLyXBufferTooSmall when one does not fit (nothing changed).
    // Made at the time `at` (whether the change is early, the requests' signing time), or at the
    // present time without it.
    TResult LyX_ChangeDefaultKeysEx(std::uint32_t mask, void* signRequest, unsigned* signLength,
                                    void* kaRequest, unsigned* kaLength);
    TResult LyX_ChangeDefaultKeysEx(std::uint32_t mask, void* signRequest, unsigned* signLength,
                                    void* kaRequest, unsigned* kaLength, std::time_t at);
    // A stored request object (kinds above). buffer null: only tells whether it is there
    // (*length receives its size). kLyXObjectAbsent, kLyXBufferTooSmall (*length: the size).
    TResult LyX_GetX509Object(void* buffer, unsigned* length, int kind) const;

    // Re-encrypts a file container: kLyXNotFileContainer, kLyXWrongPassword (old one wrong).
    TResult changePassword(const char* oldPassword, const char* newPassword);
    TResult beginUpdate() { return context_.beginUpdate(); }
    TResult endUpdate(bool discard = false) { return context_.endUpdate(discard); }

    int reqCount() const;
    // The stored request at index (signature first), or null.
    const TLyXSignedReq* getReqAt(int index) const;
    // The key identifier texts of the stored requests; returns their number.
    int getReqsIDList(TCStringList& ids) const;

    // Installs a certificate for one of the stored requests: its new key becomes the current key
    // of that purpose, the replaced key is dropped and its certificate retired.
    // kLyXBadDer, kLyXNoMatchingRequest, kLyXKeyMismatch.
    TResult putStorageCertificate(const void* der, unsigned length);
    // Stores a chain: certificates that answer stored requests are installed, the others kept
    // (replaceOthers: the container's other certificates are replaced by them). All or nothing.
    TResult saveCrtChain(const TCXCertsChain& chain, bool replaceOthers);
    TResult addCertificate(const TLyX509& certificate) {
        return context_.addCertificate(certificate);
    }

    // Signs with the current signature key (ECDSA-SHA256), the signer named by its certificate's
    // key identifier. kLyXNoKeys when there is none.
    TResult signData(const void* data, unsigned length, TLyXSign& sign) const;
    // Verifies a signature with the signer's certificate.
    TResult verifyData(const void* data, unsigned length, const TLyXSign& sign,
                       const TLyX509& signer) const;

  private:
    TCBaseUserKeysContext context_;
};

// Certificate source for TLyXNPkcs7::initCertList: the source is a TLyX509Csp*; it gives the
// container's certificates (current ones first).
TLyXCertificateSource getCspCertificateDefFunc();

// LyX_NeedChangeDefaultKeys of a container with the window of 14 days. checkAll false: only the
// signature key's certificate decides; true: every current certificate (the earliest end).
// Judged at the present time, or at `at`.
TResult LyX_NeedChangeCtxKeys(TLyX509Csp* container, bool checkAll);
TResult LyX_NeedChangeCtxKeysAt(TLyX509Csp* container, bool checkAll, std::time_t at);
