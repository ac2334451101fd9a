// The registration service's JSON-over-HTTP protocol: one blocking exchange per operation, its
// outcome a result code with a message, both kept here and written to the event log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/result.h"
#include "baselib/types.h"

class TCASN1Base;
class TCXCertsChain;
class TLyX509List;

// Codes of the client itself (facility 0xC00000, "jCMP").
constexpr std::uint32_t kJcmpFacility = 0x00C00000u;
constexpr TResult kJcmpCodeBase = 0xC0C00000u;
constexpr TResult kJcmpParseError = 0xC0C00321u;
constexpr TResult kJcmpMissingField = 0xC0C00322u;
constexpr TResult kJcmpBufferTooSmall = 0xC0C00324u;
constexpr TResult kJcmpHttpFailure = 0xC0C00327u;

// Bits of the options word.
constexpr std::uint32_t kJcmpLogSuccess = 1;
constexpr std::uint32_t kJcmpDumpExchange = 2;

// Bits of the issuing restrictions word.
constexpr std::uint32_t kJcmpAcceptStartConfirmed = 16;
constexpr std::uint32_t kJcmpAcceptSelfConfirmed = 32;
constexpr std::uint32_t kJcmpAcceptPretermChanged = 64;
constexpr std::uint32_t kJcmpIssuingEnabled = 128;

// Options of "issue".
constexpr std::uint32_t kIssueFullChain = 1;
constexpr std::uint32_t kIssueIncludeServiceCerts = 2;
constexpr std::uint32_t kIssueIgnoreSimilar = 4;
struct TCIssueOptions {
    std::uint32_t flags = 0;
    std::uint32_t notBefore = 0;  // Unix times; 0 = not sent
    std::uint32_t notAfter = 0;
};

// Object class of a PKCS#7 chain in "load".
constexpr int kJcmpChainClass = 20;
// The status value of a request whose certificate is ready.
constexpr int kJcmpStatusReady = 4104;

// Registers the "jCMP" facility's texts with baselib (once per process is enough; repeats are
// harmless).
void registerJcmpFacility();
// The text of a jCMP code (socket numbers above 10000 in the low 20 bits, else the code table).
TCString jcmpCodeText(TResult code);

class TCjCMPClient {
  public:
    explicit TCjCMPClient(const TCString& baseUrl = TCString());
    virtual ~TCjCMPClient();
    TCjCMPClient(const TCjCMPClient&) = delete;
    TCjCMPClient& operator=(const TCjCMPClient&) = delete;

    // A "/" is appended when the text does not end with one.
    void setBaseUrl(const TCString& url);
    const TCString& baseUrl() const { return baseUrl_; }

    // The CA certificate file (PEM or DER, one or more certificates) that chains fetched from the
    // service must end in; without one, loadChain refuses every chain.
    TResult setTrustedCaFile(const TCString& path);
    const TLyX509List& trustedRoots() const;

    std::uint32_t optionsWord() const { return options_; }
    void setOptionsWord(std::uint32_t options) { options_ = options; }
    TResult lastCode() const { return lastCode_; }
    const TCString& lastMessage() const { return lastMessage_; }
    // The URL of the last request.
    const TCString& url() const { return url_; }

    TResult registerObject(const unsigned char* der, int length, int type, bool ignoreSimilar);
    // length: capacity in, size out.
    TResult issueObject(int type, const unsigned char* der, int length, int& outType,
                        unsigned char* buffer, int& bufferLength, const TCIssueOptions* options);
    TResult getStatus(int objectClass, const TCString& id, int& value, TCString* description);
    TResult loadObject(int objectClass, const TCString& id, unsigned char* buffer, int& length);
    // Loads an object of the object's own class and decodes it into the object.
    TResult loadInto(TCASN1Base& object, const TCString& id);
    // A PKCS#7 chain (class 20) turned into a checked chain verified up to the trusted roots.
    TResult loadChain(TCXCertsChain& chain, const TCString& id);
    // Sets or clears bits 16, 32, 64 and 128 of the word; other bits are kept.
    TResult getIssuingRestrictions(std::uint32_t& restrictions);

  protected:
    // A failure with a translated, filled-in format; a success code is logged at once.
    TResult fail(TResult code, const char* format, ...) __attribute__((format(printf, 3, 4)));

  private:
    struct TCExchange;

    void prepareRequest();
    void setOperation(const TCString& path);
    bool post();
    bool get();
    bool send(bool isPost);
    TResult parseResponse();
    TResult setResult(TResult code, const TCString& message);
    TResult reportResult();
    TResult checkHttpStatus();
    TCString describeOperation(bool successForm) const;
    void dumpExchange() const;

    std::unique_ptr<TCExchange> exchange_;
    std::unique_ptr<TLyX509List> trustedRoots_;
    TCString baseUrl_;
    TCString url_;
    TCString operation_;
    std::uint32_t options_ = 0;
    TResult lastCode_ = 0;
    TCString lastMessage_;
};
