// The listener's own connection threads (identifier intake, TLS relays): counted, and each with
// the socket that ends it, so that stopping can end them all and wait for them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

namespace hsmproxyd {

class ConnectionRegistry {
  public:
    // False once stopping has begun: the caller drops the connection.
    bool enter(int socket);
    void leave(int socket);
    // Shuts every registered socket down and waits until every thread has left.
    void stopAll();

  private:
    std::mutex mutex_;
    std::condition_variable empty_;
    std::multiset<int> sockets_;
    bool stopping_ = false;
};

}  // namespace hsmproxyd
