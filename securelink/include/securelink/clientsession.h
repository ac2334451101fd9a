// The client end of a session: the socket that logs in and runs request/answer exchanges, its
// extended form that authenticates with a certificate, agrees on a work key and encrypts every
// payload, and the client objects that applications hold.
//
// A client object is used by one thread at a time; nothing here takes a lock.
#pragma once

#include <cstdint>
#include <memory>

#include <baselib/result.h>
#include <baselib/threads.h>
#include <baselib/types.h>
#include <pkicore/basekey.h>
#include <pkicore/gostcipher.h>

#include "securelink/castream.h"
#include "securelink/loginrecords.h"
#include "securelink/query.h"
#include "securelink/securelink_export.h"
#include "securelink/socket.h"

class TCIdentifier;
class TLyX509;
class TLyX509Csp;
class TLyXSign;
class TCVerdanBaseIOClient;
class TLyXExtClient;

// The service of the extended client when none is given.
constexpr const char* kDefaultExtClientService = "831";

class SECURELINK_EXPORT TCIOClientSocket : public TCClientSocket {
  public:
    static constexpr std::size_t kServiceLength = 63;

    // Both frames made, client name "CDSClient_%X" (process identifier), login words 0.
    TCIOClientSocket(TCVerdanBaseIOClient* owner, const char* service);
    ~TCIOClientSocket() override;

    // Completes a login record before it is sent (code: cmLogin or cmLogout with the logged
    // flag); here it sets the client revision.
    virtual TResult createLoginInfo(std::uint32_t code, TCClientLoginInfo* record);
    // Plain login: the login record, the server's revision from the answer, state bit 2.
    // Nothing to do when logged in already.
    virtual TResult login();
    // Only when logged in: the logout record (the server answers by closing), then the
    // connection is broken.
    virtual TResult logout();
    // Sends the request frame and reads answers into the answer frame until a final one;
    // kind is the code's kind (kQueryKindLogin frames travel unencrypted).
    virtual TResult doExchange(std::uint32_t kind, std::uint32_t code);
    // An intermediate answer (kind 0x080000): handed to the owner's processResponce.
    virtual TResult processResponce(TCVerdanSocketQuery* answer);
    // Request with code and data, exchange, then min(outSize, answer's dataSize) bytes of the
    // answer into out: the exchange failure, else the answer's result.
    virtual TResult query(std::uint32_t code, const void* data, unsigned n, void* out,
                          unsigned outSize);
    // The connection closed and every state bit cleared.
    void breakConnection() override;

    // connect to host ("127.0.0.1" when null) at the stored service, then login.
    TResult establishConnection(const char* host);

    std::uint16_t getServerRevision() const { return serverRevision_; }
    void setServResults(std::uint32_t first, std::uint32_t second, std::uint32_t third);
    std::uint32_t servResult(int index) const { return servResults_[index % 3]; }

    TCVerdanSocketQuery& request() { return *request_; }
    TCVerdanSocketQuery& answer() { return *answer_; }
    TCVerdanBaseIOClient* owner() const { return owner_; }
    void setOwner(TCVerdanBaseIOClient* owner) { owner_ = owner; }
    const TCString& service() const { return service_; }
    void setService(const char* service);
    const TCString& clientName() const { return clientName_; }
    void setClientName(const char* name);
    std::uint32_t loginFlags() const { return loginFlags_; }
    void setLoginFlags(std::uint32_t flags) { loginFlags_ = flags; }
    std::uint32_t userWord() const { return userWord_; }
    void setUserWord(std::uint32_t user) { userWord_ = user; }

  protected:
    // The login record's exchange (shared with the extended login): the record completed by
    // createLoginInfo and sent with cmLogin, the server's revision kept.
    TResult sendLoginRecord(TCClientLoginInfo& record);

  private:
    // One answer frame: read, decrypted unless plain, checked. A peer that closed gives the
    // code of a reset.
    TResult readAnswer(bool plain);

    std::uint16_t serverRevision_ = 0;
    std::unique_ptr<TCVerdanSocketQuery> request_;
    std::unique_ptr<TCVerdanSocketQuery> answer_;
    TCVerdanBaseIOClient* owner_;
    TCString service_;
    TCString clientName_;
    std::uint32_t loginFlags_ = 0;
    std::uint32_t userWord_ = 0;
    std::uint32_t servResults_[3] = {0, 0, 0};
};

class SECURELINK_EXPORT TLyXExtClientSocket : public TCIOClientSocket {
  public:
    TLyXExtClientSocket(TLyXExtClient* owner, const char* service);
    ~TLyXExtClientSocket() override;

    // The payload's first roundEncodeBuffSize(dataSize) bytes through the outgoing (incoming)
    // cipher; nothing for an empty payload, before the key is agreed, or for login frames.
    TResult codeQuery(TCVerdanSocketQuery* query) override;
    TResult decodeQuery(TCVerdanSocketQuery* query) override;
    // Filled by the owner (TLyXExtClient::createLoginInfo), then the client revision.
    TResult createLoginInfo(std::uint32_t code, TCClientLoginInfo* record) override;
    // The login record, the server's signed block (verified unless login option 0x10), the
    // key agreement, the client's signed block; state bit 2 on success.
    TResult login() override;
    // The base exchange; failures that end the session (time-out, a broken connection) go to
    // the time-out callback, except for login frames.
    TResult doExchange(std::uint32_t kind, std::uint32_t code) override;

    // From the server's block: own key pair on its curve, work key, gamma; the block then
    // carries the client's own public key. The ciphers are initialised.
    TResult processXAutificateInfo(TLyXAutificateInfo& info);
    // Both ciphers: algorithm 1066, the work key, outgoing encrypts, incoming decrypts, the gamma.
    TResult initVerdans();

    std::uint32_t loginOptions() const { return loginOptions_; }
    void setLoginOptions(std::uint32_t options) { loginOptions_ = options; }
    const std::uint8_t* gamma() const { return gamma_; }
    const TCSBaseKey& workKey() const { return workKey_; }

  private:
    TLyXExtClient* extOwner() const;

    std::uint8_t gamma_[kAutificateGammaLength] = {};
    TCSBaseKey workKey_;
    std::unique_ptr<TLyXVerdan> outgoing_;
    std::unique_ptr<TLyXVerdan> incoming_;
    std::uint32_t loginOptions_ = 0;
};

class SECURELINK_EXPORT TCVerdanBaseIOClient : public TCThreadObject {
  public:
    // Adopts the socket (which may be null).
    explicit TCVerdanBaseIOClient(std::unique_ptr<TCIOClientSocket> socket);
    // A plain TCIOClientSocket of this owner at service; the client name when given.
    TCVerdanBaseIOClient(const char* service, const char* clientName);
    ~TCVerdanBaseIOClient() override;

    // The socket's query; kSrvErrClientInit without a socket.
    virtual TResult dataQuery(std::uint32_t code, const void* data, unsigned n, void* out,
                              unsigned outSize);
    // An intermediate answer of an exchange; 0 here (the exchange goes on).
    virtual TResult processResponce(TCVerdanSocketQuery* answer);
    // logout, then the connection broken.
    virtual void done();
    // done, and the old socket destroyed; the new one adopted.
    virtual void setSocket(std::unique_ptr<TCIOClientSocket> socket);

    // address: "host:service" (split at the last ':') or a host, at most 2047 characters; the
    // user word goes into the login. Connects and logs in; a failure breaks the connection.
    // kSrvErrClientInit without a socket, kSrvErrBadAddress for a too long address.
    TResult connect(std::uint32_t user, const char* address);
    TCIOClientSocket* getSocket() const { return socket_.get(); }
    // The request frame (inBuf) and the answer frame (outBuf) of the socket.
    TCVerdanSocketQuery* inBuf();
    TCVerdanSocketQuery* outBuf();

    // Exchanges of prepared frames: request is copied into the request frame (when given),
    // answer receives a copy of the answer frame (when given). The exchange failure, else the
    // answer's result; an SRV failure of the exchange leaves answer untouched.
    TResult keySQuery(std::uint32_t code, const TCVerdanSocketQuery* request);
    TResult keyRQuery(std::uint32_t code, TCVerdanSocketQuery* answer);
    TResult keyTQuery(std::uint32_t code, const TCVerdanSocketQuery* request,
                      TCVerdanSocketQuery* answer);

  protected:
    // For derived classes that make their own socket and hand it over with setSocket.
    TCVerdanBaseIOClient();

  private:
    std::unique_ptr<TCIOClientSocket> socket_;
};

class SECURELINK_EXPORT TLyXExtClient : public TCVerdanBaseIOClient {
  public:
    // csp: the client's key container, not owned (may be set later). service: "831" when null.
    explicit TLyXExtClient(TLyX509Csp* csp, const char* service = nullptr);
    ~TLyXExtClient() override;

    // Profile, client name (the certificate's subject common name) and user identifier (its
    // serial number) into the record.
    virtual TResult setupClientCertRights(TLyX509* cert, TCClientLoginInfo* record);
    // The container's own certificate (kSrvErrBadContainer without one), the login options,
    // then setupClientCertRights.
    virtual TResult createLoginInfo(std::uint32_t code, TCClientLoginInfo* record);
    // The certificate of that subject key identifier from the default certificate list.
    virtual TResult getServerCertificate(const TCIdentifier* keyId, TLyX509* out);
    // The signer's certificate by getServerCertificate, then the container's verifyData.
    virtual TResult verifyDataSign(const void* data, unsigned n, const TLyXSign& sign);

    TLyX509Csp* csp() const { return csp_; }
    void setCsp(TLyX509Csp* csp) { csp_ = csp; }
    TLyXExtClientSocket* getCASocket() const;
    void setLoginOptions(std::uint32_t options);
    std::uint32_t getLoginOptions() const;
    // Logged in (state bit 2 of the socket).
    bool connected() const;
    TCCAStream& inStream() { return inStream_; }
    TCCAStream& outStream() { return outStream_; }
    TCString& text() { return text_; }

    // Stream exchanges; flags go into the request's flags word. S: the output stream is sent,
    // the answer left in the answer frame; R: an empty request, the answer loaded into the input
    // stream; T: both. Each ends with logResults.
    TResult strmSQuery(std::uint32_t code, std::uint32_t flags);
    TResult strmRQuery(std::uint32_t code, std::uint32_t flags);
    TResult strmTQuery(std::uint32_t code, std::uint32_t flags);
    // Ends a stream exchange: the failure of a code with the logged flag is logged. result.
    TResult logResults(std::uint32_t code, TResult result);

  private:
    TLyX509Csp* csp_;
    TCString text_;
    TCCAStream inStream_;
    TCCAStream outStream_;
};

// Process-wide callbacks, plain variables set by the application.
using TLyXClientEventFunc = void (*)(int code, void* param);
// Called with the failure code whenever an extended client's exchange ends with a time-out or
// a code that checkBreakConnection reports.
SECURELINK_EXPORT void setOnLyXCilenTimeout(TLyXClientEventFunc callback, void* param);
// Kept for the application, which calls it itself (callOnLyXCilenResume); the library never does.
SECURELINK_EXPORT void setOnLyXCilenResume(TLyXClientEventFunc callback, void* param);
SECURELINK_EXPORT void callOnLyXCilenResume(int code);
