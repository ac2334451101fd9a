// A small daemon for the entry-point tests: it accepts connections on a local socket in a
// temporary folder, reads the application identifier and answers each request through a handler.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hsmproxy/rpc/message.h"

namespace hsmproxy::test {

// Writes every byte, in one system call when the socket takes them all.
bool sendWhole(int fd, const std::vector<unsigned char>& frame);
// Writes the bytes and returns once the peer has read every one of them, so that what is written
// next reaches it in a receive of its own.
bool sendThenWaitRead(int fd, const unsigned char* data, size_t length);

class FakeDaemon {
  public:
    // Fills `response` for `request`; returning false closes the connection without answering.
    using Handler = std::function<bool(RpcMessage& request, RpcMessage& response)>;
    // Delivers one response frame (length and message) on `fd`; false closes the connection.
    using Sender = std::function<bool(int fd, const std::vector<unsigned char>& frame)>;

    explicit FakeDaemon(Handler answer, Sender deliver = sendWhole);
    ~FakeDaemon();
    FakeDaemon(const FakeDaemon&) = delete;
    FakeDaemon& operator=(const FakeDaemon&) = delete;

    const std::string& path() const { return path_; }
    int connections() const { return connections_.load(); }
    std::vector<uint32_t> calls() const;
    // Waits until the daemon has closed every connection it accepted.
    bool waitUntilNoConnection();
    void stop();

  private:
    void acceptLoop();
    void serve(int fd);

    Handler answer_;
    Sender deliver_;
    std::string directory_;
    std::string path_;
    int listener_ = -1;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable closed_;
    std::vector<uint32_t> calls_;
    std::vector<int> clients_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// Answers every call with an empty successful response, C_Initialize and C_Finalize included.
bool answerEmpty(RpcMessage& request, RpcMessage& response);

}  // namespace hsmproxy::test
