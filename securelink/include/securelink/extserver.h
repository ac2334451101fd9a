// The server end of a session: the listening socket with its accept thread, request queue and
// removal ("trash") thread; one thread per connection with its answer queue; one message thread
// on which every application handler runs; the extended server that completes the certificate
// handshake and serves encrypted data queries.
//
// A server application derives from TLyExtServer and overrides processQuery (and, as needed,
// checkClientRights, processInternalCommands, onIdle, the logout hooks, and the connections'
// doHandleNotificationQuery through its own TLyExtSocketServ, handed to the protected
// constructor, whose newClient makes its connections). It calls shutDown()
// before it is destroyed (at the latest in its own destructor): the message thread must not run
// its handlers while the derived part is already gone.
//
// Locks, always in this order: the connection list's mutex, then a connection's mutex or the
// request queue's lock; the list mutex is never requested while one of the others is held.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include <baselib/result.h>
#include <baselib/threads.h>
#include <baselib/types.h>
#include <pkiapi/container.h>
#include <pkicore/basekey.h>
#include <pkicore/gostcipher.h>
#include <pkicore/keyagreement.h>
#include <pkicore/x509.h>

#include "securelink/castream.h"
#include "securelink/loginrecords.h"
#include "securelink/mtqueue.h"
#include "securelink/query.h"
#include "securelink/securelink_export.h"
#include "securelink/serversocket.h"

class TCIdentifier;
class TCSIOSocketsServer;
class TCBaseMessagesServer;

// Client kind flag: the removal of the connection logs an end-of-session line.
constexpr std::uint16_t kClientKindLogSessionEnd = 0x20;
// getDhPubKey asked for another parameter identifier than its key pair's (key-container facility).
constexpr TResult kLyXDHParamMismatch = 0xC080004Bu;
// Locality of a connection.
constexpr std::uint32_t kClientLocal = 1;
constexpr std::uint32_t kClientRemote = 2;

#pragma pack(push, 1)
// One connection's summary, as getClientListInfo reports it.
struct SECURELINK_EXPORT TCClientRemoteInfo {
    std::uint16_t kindFlags;
    std::uint32_t transCount;
    char clientName[256];
    char address[256];
    std::uint32_t connectionId;
    std::uint32_t lastReceiveTime;
    std::uint32_t loginOptions;
    std::uint32_t waitingAnswers;
    // The connection object, valid in this process only (a pointer needs 64 bits here).
    std::uint64_t connection;

    // Kind flags, transaction count, identifier, options; name and address case-insensitively.
    bool equal(const TCClientRemoteInfo& other) const;
};
#pragma pack(pop)
static_assert(offsetof(TCClientRemoteInfo, address) == 262);
static_assert(offsetof(TCClientRemoteInfo, connection) == 534);

// One accepted connection: its thread reads requests, hands them to the message thread and
// writes the answers that come back through its answer queue.
class SECURELINK_EXPORT TCSIOServerClient : public TCServerClientSocket {
  public:
    static constexpr std::size_t kAnswerQueueCapacity = 128;
    static constexpr std::size_t kClientNameLength = 259;

    explicit TCSIOServerClient(TCSIOSocketsServer* server = nullptr);
    ~TCSIOServerClient() override;

    // Forgets the login data and the owner data.
    virtual void clear();
    // Client name and login options from the login record.
    virtual void setupLoginData(const TCClientLoginInfo& record);
    // After a frame arrived: decodeQuery, then its check (header and CRC).
    virtual TResult afterReceiveData(TCVerdanSocketQuery* query);
    // Before a frame leaves: its CRC, then codeQuery.
    virtual TResult beforeSendData(TCVerdanSocketQuery* query);
    // A notification query (kind 0x200000): true when it was answered on this thread (then
    // nothing goes to the message thread).
    virtual bool handleNotificationQuery(TCVerdanSocketQuery* request);
    // The application's notification handler; not handled here (kSrvErrBadQueryCode).
    virtual TResult doHandleNotificationQuery(TCVerdanSocketQuery* request,
                                              TCVerdanSocketQuery* answer, bool& handled);

    TResult start() override;
    bool stop(unsigned timeoutMs) override;
    TCString getDebugName() const override;  // "SrvClient_%X"
    TCString getName() const override;       // "%s(%s)": client name, address
    // Once: its thread stopped, state bit 32, the socket closed, the server's removeClient.
    void breakConnection() override;
    // The same user identifier, client name and address.
    bool isEqual(TCClientSocket* other) override;
    // Silent for longer than the client check time-out (never with login option 0x1).
    bool isHanging() override;

    // One frame from the socket into query: header, the frame, afterReceiveData.
    TResult receiveData(TCVerdanSocketQuery* query);
    // beforeSendData, then the frame written.
    TResult sendData(TCVerdanSocketQuery* query);
    // Queues an answer for this connection's thread and signals it; false when the queue
    // stays full.
    bool postAnswer(std::unique_ptr<TCVerdanSocketQuery> answer);

    // A block for the application (replaced by each call; released by clear).
    void* newOwnerData(std::size_t size);
    void* ownerData() const { return ownerData_.get(); }

    std::uint16_t kindFlags() const { return kindFlags_.load(); }
    void setKindFlags(std::uint16_t flags) { kindFlags_.store(flags); }
    std::uint32_t transCount() const { return transCount_.load(); }
    void incTransCount() { transCount_.fetch_add(1); }
    TCString clientName() const;
    std::uint32_t locality() const { return locality_; }
    std::uint32_t connectionId() const { return connectionId_; }
    void setConnectionId(std::uint32_t id) { connectionId_ = id; }
    std::uint32_t lastReceiveTime() const { return lastReceiveTime_.load(); }
    std::uint32_t loginOptions() const { return loginOptions_; }
    std::uint64_t userId() const { return userId_; }
    void setUserId(std::uint64_t id) { userId_ = id; }
    std::uint16_t clientRevision() const { return clientRevision_; }
    void setClientRevision(std::uint16_t revision) { clientRevision_ = revision; }
    // Local (1) when the peer's address begins with "127.0.0.", else remote (2).
    void setLocality();
    std::size_t waitingAnswers() const { return answers_.size(); }
    TCEvent& answerEvent() { return answerEvent_; }
    TCSIOSocketsServer* ioServer() const;

  protected:
    // One pass: processTransactions; a failure breaks the connection.
    TResult doExecute() override;
    TResult processTransactions();
    // A frame read and handed on (to the message thread, or answered here).
    TResult processRead();
    // Every queued answer written; finalWritten tells whether the last one ended an exchange.
    TResult processWrite(bool& finalWritten);

  private:
    // Waits for the answers of the request just handed on and writes them, until a final one
    // is written or the connection stopped meanwhile.
    TResult serveAnswers();

  protected:
    // Queues an answer made on this thread (acknowledgement, notification) and counts it.
    void answerHere(std::unique_ptr<TCVerdanSocketQuery> answer);

  private:
    std::unique_ptr<std::uint8_t[]> ownerData_;
    TCEvent answerEvent_{false, false};
    std::atomic<std::uint16_t> kindFlags_{0};
    std::atomic<std::uint32_t> transCount_{0};
    TCString clientName_;
    std::uint32_t locality_ = kClientRemote;
    std::uint32_t connectionId_ = 0;
    std::atomic<std::uint32_t> lastReceiveTime_;
    std::uint32_t loginOptions_ = 0;
    std::uint64_t userId_ = 0;
    std::uint16_t clientRevision_ = 0;
    TCMQueue<std::unique_ptr<TCVerdanSocketQuery>> answers_{kAnswerQueueCapacity};
    std::atomic<bool> breaking_{false};
};

// A connection of the extended server: certificate handshake, work key, ciphers.
class SECURELINK_EXPORT TLyXExtServerClient : public TCSIOServerClient {
  public:
    explicit TLyXExtServerClient(TCSIOSocketsServer* server = nullptr);
    ~TLyXExtServerClient() override;

    // The payload through the outgoing (incoming) cipher; nothing for an empty payload,
    // before authentication's key, or for login frames.
    TResult codeQuery(TCVerdanSocketQuery* query) override;
    TResult decodeQuery(TCVerdanSocketQuery* query) override;
    // Also the user identifier, the gamma and the work key.
    void clear() override;
    // Refused with kSrvErrNotAuthenticated, on this thread, before the handshake completed.
    bool handleNotificationQuery(TCVerdanSocketQuery* request) override;

    // Both ciphers from the work key and the gamma: outgoing encrypts server-to-client,
    // incoming decrypts client-to-server.
    TResult initVerdans();

    TLyX509& certificate() { return certificate_; }
    const std::uint8_t* gamma() const { return gamma_; }
    void setGamma(const std::uint8_t* gamma);
    TCSBaseKey& workKey() { return workKey_; }
    TCCAStream& inStream() { return inStream_; }
    TCCAStream& outStream() { return outStream_; }

  private:
    TLyX509 certificate_;
    std::uint8_t gamma_[kAutificateGammaLength] = {};
    TCSBaseKey workKey_;
    std::unique_ptr<TLyXVerdan> outgoing_;
    std::unique_ptr<TLyXVerdan> incoming_;
    TCCAStream inStream_;
    TCCAStream outStream_;
};

// The connections waiting to be destroyed, and the thread that alone destroys them.
class SECURELINK_EXPORT TCServerClientTrash : public TCMTQieueTmpl<TCSIOServerClient> {
  public:
    static constexpr unsigned kWaitMs = 2000;
    static constexpr unsigned kStopTimeoutMs = 20000;

    explicit TCServerClientTrash(TCSIOSocketsServer* server);
    ~TCServerClientTrash() override;

    TResult start();
    // Signals the stop event and waits for the thread; what is still queued is destroyed.
    void stop();
    std::thread::id threadId() const { return threadId_; }

  private:
    void run();
    // Every queued connection: its thread stopped, then destroyed unless queued again.
    void freeQueued();

    TCSIOSocketsServer* server_;
    TCEvent stopEvent_{false, false};
    TCEvent finished_{true, false};
    std::thread thread_;
    std::thread::id threadId_;
};

// The listening socket of the server: accept thread, logins, request queue, removals.
class SECURELINK_EXPORT TCSIOSocketsServer : public TCSServerSocket {
  public:
    static constexpr std::size_t kRequestQueueCapacity = 16384;

    TCSIOSocketsServer();
    ~TCSIOSocketsServer() override;

    // Wakes the message thread (its request event).
    virtual void signalClientRequest();
    // An event-log line formatted into the server's text buffer.
    virtual void csHLogFmtText(TResult code, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    TCString getDebugName() const override;  // "SocketServer_%X"
    // The accept thread, then every connection's thread through the trash: when it returns no
    // thread of this server is left that could still call into it.
    bool stop(unsigned timeoutMs) override;
    std::unique_ptr<TCServerClientSocket> newClient() override;
    // The base's login, start and insertion, then the login answer on this thread.
    TCServerClientSocket* addClient(std::unique_ptr<TCServerClientSocket> client,
                                    TResult& result) override;
    // Receives the login frame and authenticates it; a refusal is logged (no answer is sent).
    TResult doLoginClient(TCServerClientSocket* client) override;
    // Out of the list, its requests dropped, the message server told, into the trash.
    void removeClient(TCServerClientSocket* client) override;
    void clientRemoved(TCServerClientSocket* client) override;
    // Takes ownership of a TCVerdanSocketQuery, queues it and signals the message thread;
    // kSrvErrServerBusy (request destroyed) when the queue is full.
    TResult postRequest(TCListNode* request) override;
    // The inactivity sweep (with the kill-hanging switch on).
    void updateConnectionLists() override;

    // One summary per connection; kSrvErrServerBusy when the list lock is not obtained.
    TResult getClientListInfo(TCVector<TCClientRemoteInfo>* list);
    using TCSServerSocket::killClient;
    // Breaks the connection with that identifier; false when there is none.
    bool killClient(std::uint32_t connectionId);
    // Drops the connection's queued requests.
    void cleanQueue(const TCSIOServerClient* client);
    // Removes an older connection of the same client (the single-connection rule).
    TResult checkAlreadyConnected(TCSIOServerClient* client);
    // The message server's checkClient on the login record; then the login data and bit 2.
    TResult autentificateClient(TCSIOServerClient* client, const TCVerdanSocketQuery& login);

    // The first queued request, out of the queue; null when there is none.
    std::unique_ptr<TCVerdanSocketQuery> takeRequest();
    std::size_t pendingRequests() const { return requests_.size(); }

    void setMsgServer(TCBaseMessagesServer* server) { msgServer_ = server; }
    TCBaseMessagesServer* getMsgServer() const { return msgServer_; }
    TCServerClientTrash& shouldDeleteList() { return *trash_; }
    void setSingleConnection(bool on) { singleConnection_.store(on ? 1 : 0); }
    bool singleConnection() const { return singleConnection_.load() != 0; }

  protected:
    void doTerminate() override;
    // The trash thread, then listening.
    TResult doStart() override;

  private:
    // Readability of a new connection within the data time-out (or until the server stops).
    TResult waitForLoginFrame(TCSIOServerClient* connection);

    TCBaseMessagesServer* msgServer_ = nullptr;
    TCMQueue<std::unique_ptr<TCVerdanSocketQuery>> requests_{kRequestQueueCapacity};
    // After the queue: the trash cleans the queue of the connections it destroys.
    std::unique_ptr<TCServerClientTrash> trash_;
    std::atomic<std::uint32_t> singleConnection_{1};
    TCCriticalSection logSection_;
    TCString logText_;
};

// The extended server's listening socket: its connections are TLyXExtServerClient.
class SECURELINK_EXPORT TLyExtSocketServ : public TCSIOSocketsServer {
  public:
    std::unique_ptr<TCServerClientSocket> newClient() override;
};

// The message thread: takes the queued requests one at a time and dispatches them by kind.
class SECURELINK_EXPORT TCBaseMessagesServer : public TCThreadObject {
  public:
    static constexpr unsigned kRequestWaitMs = 501;
    static constexpr unsigned kStopTimeoutMs = 15000;

    TCBaseMessagesServer();
    ~TCBaseMessagesServer() override;

    // When no request came within the wait.
    virtual void onIdle();
    // One queued request: dispatched, answered (unless flagged 0x08000000), counted.
    virtual TResult processClientRequests();
    virtual TResult processClientQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer);
    // The handlers of each kind; the defaults answer kSrvErrBadQueryCode.
    virtual TResult processDataQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer);
    virtual TResult processAlertQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer);
    // cmI_mLive answered with 0; cmLogout ends the connection without an answer.
    virtual TResult processLoginQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer);
    virtual TResult processCommonQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer);
    virtual TResult processControlQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer);
    // A copy of the answer to the current connection: its code the kind with the request's
    // low 16 bits.
    virtual TResult postMessage(TCVerdanSocketQuery* answer, std::uint32_t kind);
    virtual void setServResults(TCSQueryControlBlock* control);
    // On the accept thread: the login record of a new connection (client revision, locality).
    virtual TResult checkClient(TCSIOServerClient* client, const TCClientLoginInfo& record);
    virtual TResult beforeClientLogout(const TCClientLoginInfo& record);
    virtual void afterClientLogout(const TCClientLoginInfo& record);
    // Breaks the connection using that socket.
    virtual void removeClient(int socket);
    virtual void clientRemoved(TCSIOServerClient* client);
    // Requests of kind 0x800000 (postCommand); 0 here.
    virtual TResult processInternalCommands(TCVerdanSocketQuery* request);

    bool stop(unsigned timeoutMs) override;
    TCString getDebugName() const override;  // "Queries_Processor_%X"

    // Serves the queued requests; a failure breaks the current connection.
    TResult processMessages();
    // The transaction count of the connection at that index of the list (0 when none).
    std::uint32_t getClientTransCount(int index);
    static std::uint16_t getServerRevision();
    static void setServerRevision(std::uint16_t revision);

    TCEvent& requestEvent() { return requestEvent_; }
    TCSIOSocketsServer* socketsServer() const { return socketsServer_; }
    void setSocketsServer(TCSIOSocketsServer* server) { socketsServer_ = server; }
    // The connection being served (on the message thread).
    TCSIOServerClient* current() const { return current_; }
    bool busy() const { return busy_.load(); }
    // Held while a request is served: the trash takes it before it destroys a connection, so
    // that no connection dies under its request.
    TCCriticalSection& servingLock() { return servingLock_; }

  protected:
    TResult doExecute() override;
    // The sockets server's start (trash thread, listening, accept thread).
    TResult doStart() override;
    // Wakes the wait for requests, so that a stop is seen at once.
    void doTerminate() override;

  private:
    std::atomic<bool> busy_{false};
    TCEvent requestEvent_{false, false};
    TCSIOSocketsServer* socketsServer_ = nullptr;
    TCSIOServerClient* current_ = nullptr;
    TCCriticalSection servingLock_;
};

// The extended server: certificate handshake, key agreement, encrypted data queries.
class SECURELINK_EXPORT TLyExtServer : public TCBaseMessagesServer {
  public:
    TLyExtServer();
    ~TLyExtServer() override;

    // The application's check of a logging-in client; 0 here.
    virtual TResult checkClientRights(TCSIOServerClient* client, const TCClientLoginInfo& record);
    // Binds the listening socket at service ("0": a free port) on host (every local address
    // without one) and creates the run mutex.
    virtual TResult initialize(const char* service, const char* host = nullptr);
    // stop, the sockets server destroyed, the sockets layer's start of initialize undone.
    virtual void shutDown();
    // The application's handler of a data query (inBuf / outBuf, on the message thread): its
    // return value is the answer's result; status becomes the dispatch's result. The default
    // logs and answers kSrvErrBadQueryCode.
    virtual TResult processQuery(TResult& status);
    // The certificate of that subject key identifier from the default certificate list.
    virtual TResult getClientCertificate(const TCIdentifier* keyId, TLyX509* out);

    TResult processDataQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer) override;
    // cmAuthRequest, cmAuthResponce and cmLogout; the rest by the base.
    TResult processLoginQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer) override;
    // Only TLyXExtServerClient connections (kSrvErrBadClientType); the user identifier, then
    // the base and checkClientRights; logged.
    TResult checkClient(TCSIOServerClient* client, const TCClientLoginInfo& record) override;
    // The end-of-session line for connections of kind flag 0x20.
    void clientRemoved(TCSIOServerClient* client) override;

    // An internal request (kind 0x800000 in code) for processInternalCommands.
    TResult postCommand(long code, long param);
    // A prepared request into the queue.
    TResult postQuery(std::unique_ptr<TCVerdanSocketQuery> query);
    // The stream as the payload of the current answer (outBuf), its code and flags kept.
    TResult saveAnswer(TCCAStream& stream);
    // The server's DER public key for that parameter identifier (made on the first call);
    // null with kLyXDHMismatch (0xC080004B) for another identifier than the first one.
    const TCSBaseKey* getDhPubKey(unsigned long paramId, TResult& result);

    TCVerdanSocketQuery* inBuf() const { return inBuf_; }
    TCVerdanSocketQuery* outBuf() const { return outBuf_; }
    TCSIOServerClient* getCurrent() const { return current(); }
    TLyX509Csp& csp() { return csp_; }
    TCCAStream& inStream() { return inStream_; }
    TCCAStream& outStream() { return outStream_; }
    // The sockets server (null after shutDown).
    TLyExtSocketServ* socketServer() const { return socketServer_.get(); }
    // The bound port (after initialize).
    std::uint16_t port() const;
    TResult getClientListInfo(TCVector<TCClientRemoteInfo>* list);

  protected:
    // With the application's own sockets server (whose newClient makes its connections, e.g.
    // with their doHandleNotificationQuery).
    explicit TLyExtServer(std::unique_ptr<TLyExtSocketServ> sockets);

  private:
    TResult processAuthRequest(TLyXExtServerClient* client, TCVerdanSocketQuery* answer);
    TResult processAuthResponce(TLyXExtServerClient* client, TCVerdanSocketQuery* request);

    std::unique_ptr<TLyExtSocketServ> socketServer_;
    TCVerdanSocketQuery* inBuf_ = nullptr;
    TCVerdanSocketQuery* outBuf_ = nullptr;
    TLyXEvpDH dh_;
    TCSBaseKey pubKeyCache_;
    TLyX509Csp csp_;
    std::unique_ptr<TCAMutex> runMutex_;
    // initialize started the sockets layer; shutDown undoes that one start.
    bool socketsStarted_ = false;
    TCCAStream inStream_;
    TCCAStream outStream_;
};
