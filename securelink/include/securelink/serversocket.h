// The listening socket, its accepted connections and their locked list.
#pragma once

#include <sys/select.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <vector>

#include <baselib/result.h>
#include <baselib/threads.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"
#include "securelink/socket.h"

class TCSServerSocket;

// One accepted connection; its thread reads and processes what arrives.
class SECURELINK_EXPORT TCServerClientSocket : public TCClientSocket {
  public:
    explicit TCServerClientSocket(TCSServerSocket* server = nullptr);
    ~TCServerClientSocket() override;

    // Work on the data of the last doRead; 0 here.
    virtual TResult processData();
    virtual bool isHanging();

    // Whether bytes wait after the socket reported readable; a failure (the peer closed) breaks
    // the connection and is returned.
    TResult checkConnection();
    // The connection's own lock, waited for up to 15015 ms.
    bool Lock();
    void Unlock();

    TCSServerSocket* server() const { return server_; }
    void setServer(TCSServerSocket* server) { server_ = server; }

  protected:
    TResult doExecute() override;
    void doClose() override;

  private:
    TCAMutex mutex_;
    TCSServerSocket* server_;
};

// The accepted connections of a server, owned, behind one mutex.
class SECURELINK_EXPORT TCSServerSocketConnections : public TCNSCollection {
  public:
    static constexpr unsigned kLockTimeoutMs = 15001;

    explicit TCSServerSocketConnections(TCSServerSocket* server);
    ~TCSServerSocketConnections() override;

    std::size_t count() const override;
    // False when the mutex was not obtained within kLockTimeoutMs.
    bool lock();
    void unlock();

    // Takes ownership under the lock; false (and the client destroyed) when the lock failed.
    bool insert(std::unique_ptr<TCServerClientSocket> client);
    // Unlocked look-ups: the caller holds the lock.
    TCServerClientSocket* getClient(std::size_t index) const;
    TCServerClientSocket* clientBySock(int socket);
    // Takes the client out of the list under the lock (null when it is not in it).
    std::unique_ptr<TCServerClientSocket> take(TCServerClientSocket* client);
    // Destroys the client under the lock.
    void freeItem(TCServerClientSocket* client);
    // Out of the list, then stopped, closed and destroyed.
    void killClient(TCServerClientSocket* client);
    void setActive(bool active);
    // Stops every client's thread and closes its socket.
    void terminate();
    // Adds the sockets from index `from` on to the set (those that fit into it); the highest
    // socket added, or -1.
    int fillFD_Set(fd_set* set, std::size_t from);

  private:
    TCSServerSocket* server_;
    TCMutex mutex_;
    std::vector<std::unique_ptr<TCServerClientSocket>> clients_;
};

class SECURELINK_EXPORT TCSServerSocket : public TCSocketObject {
  public:
    static constexpr unsigned kStopTimeoutMs = 15000;
    // The system's maximum: a burst of connections waits in the queue instead of being refused.
    static constexpr int kListenBacklog = SOMAXCONN;
    // A failed accept for want of descriptors is retried after this pause, not at once.
    static constexpr unsigned kAcceptBackoffMs = 50;

    TCSServerSocket();
    ~TCSServerSocket() override;

    void setActive(bool active) override;

    // Accepts a pending connection into a new client object (null on failure, in result).
    virtual std::unique_ptr<TCServerClientSocket> acceptConnection(TResult& result);
    virtual std::unique_ptr<TCServerClientSocket> createClient(int socket, const char* hostName,
                                                               const char* address);
    virtual std::unique_ptr<TCServerClientSocket> newClient();
    // Logs the client in, starts it and puts it into the list; null (client destroyed) when
    // any step fails.
    virtual TCServerClientSocket* addClient(std::unique_ptr<TCServerClientSocket> client,
                                            TResult& result);
    virtual TResult doLoginClient(TCServerClientSocket* client);
    virtual void removeClient(TCServerClientSocket* client);
    virtual void clientRemoved(TCServerClientSocket* client);
    virtual TResult postRequest(TCListNode* request);
    // With the kill-hanging switch on: breaks and removes every hanging client.
    virtual void updateConnectionLists();

    // Binds a new socket at service (a "tcp" name or a number; "0" takes a free port, which
    // port() then tells), on the host's address (a dotted quad) or, without one, on every local
    // address.
    TResult initialize(const char* service, const char* host = nullptr);
    TResult listen();
    TResult waitForConnection();
    TResult waitForConnectionTime(unsigned ms);
    TResult addConnection();
    void killClient(std::unique_ptr<TCServerClientSocket> client);
    TCSServerSocketConnections& connectionsList() { return *connections_; }
    void setKillHanging(bool on) { killHanging_.store(on); }
    bool killHanging() const { return killHanging_.load(); }

  protected:
    TResult doExecute() override;
    void doTerminate() override;
    TResult doStart() override { return listen(); }

  private:
    TResult waitForConnectionReady(int timeoutMs);

    std::unique_ptr<TCSServerSocketConnections> connections_;
    std::atomic<bool> killHanging_{false};
};
