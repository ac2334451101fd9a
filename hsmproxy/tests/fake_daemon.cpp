/*
 * Serves a scripted daemon on a Unix socket, so that tests can decide each answer and how its
 * bytes are delivered. One thread accepts connections and starts a thread for each, which reads
 * the application identifier once and then loops: read a frame, parse it, record its call id, let
 * the handler answer, hand the response to the sender. The mutex guards the call list and the open
 * descriptors, which stop() uses to wake blocked threads before joining them.
 */
#include "fake_daemon.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace hsmproxy::test {
namespace {

bool readAll(int fd, unsigned char* data, size_t length) {
    while (length > 0) {
        ssize_t got = ::recv(fd, data, length, 0);
        // Zero means the peer closed, so a stream that ends partway through the requested bytes
        // counts as failure too.
        if (got <= 0) {
            return false;
        }
        data += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* data, size_t length) {
    while (length > 0) {
        // Without MSG_NOSIGNAL, a peer that has gone away would raise SIGPIPE and end the whole
        // test process.
        ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

bool sendWhole(int fd, const std::vector<unsigned char>& frame) {
    return writeAll(fd, frame.data(), frame.size());
}

bool sendThenWaitRead(int fd, const unsigned char* data, size_t length) {
    if (!writeAll(fd, data, length)) {
        return false;
    }
    // A local stream socket counts what its peer has not read yet; a closed peer drops it all.
    int unread = 0;
    while (::ioctl(fd, SIOCOUTQ, &unread) == 0 && unread > 0) {
        std::this_thread::yield();
    }
    return true;
}

bool answerEmpty(RpcMessage& request, RpcMessage& response) {
    return rpcMessagePrepare(response, request.callId, kRpcResponse);
}

FakeDaemon::FakeDaemon(Handler answer, Sender deliver)
    : answer_(std::move(answer)), deliver_(std::move(deliver)) {
    char pattern[] = "/tmp/hsmproxy-test-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    path_ = directory_ + "/daemon";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);  // ready once listen returns
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FakeDaemon::~FakeDaemon() {
    stop();
    std::filesystem::remove_all(directory_);
}

void FakeDaemon::stop() {
    // The destructor calls this again after an explicit stop(); the exchange lets one call
    // through, since a thread cannot be joined twice.
    if (stopping_.exchange(true)) {
        return;
    }
    ::shutdown(listener_, SHUT_RDWR);
    // Only the acceptor adds to threads_, so once it has ended the loop below can walk them
    // without the lock. The joins must stay outside the lock, because serve() takes it on its way
    // out.
    acceptor_.join();
    ::close(listener_);
    {
        std::lock_guard lock(mutex_);
        for (int fd : clients_) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    for (std::thread& thread : threads_) {
        thread.join();
    }
    std::filesystem::remove(path_);
}

std::vector<uint32_t> FakeDaemon::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeDaemon::acceptLoop() {
    while (!stopping_.load()) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        ++connections_;
        std::lock_guard lock(mutex_);
        // Listed before its thread starts, so serve() always finds the descriptor to erase.
        clients_.push_back(fd);
        threads_.emplace_back([this, fd] { serve(fd); });
    }
}

void FakeDaemon::serve(int fd) {
    unsigned char applicationId[8];
    RpcMessage request;
    RpcMessage response;
    request.init(rpcDefaultAllocator);
    response.init(rpcDefaultAllocator);
    bool open = readAll(fd, applicationId, sizeof applicationId);
    while (open) {
        unsigned char header[kRpcFrameHeaderSize];
        if (!readAll(fd, header, sizeof header)) {
            break;
        }
        uint32_t length = rpcFrameLength(header);
        request.reset();
        request.buffer.reserve(length);
        if (!readAll(fd, request.buffer.data(), length)) {
            break;
        }
        request.buffer.extend(length);
        if (!rpcMessageParse(request, kRpcRequest)) {
            break;
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so calls() also shows a request that was refused
            // an answer.
            calls_.push_back(request.callId);
        }
        if (!answer_(request, response)) {
            break;
        }
        rpcFrameHeader(static_cast<uint32_t>(response.buffer.used()), header);
        std::vector<unsigned char> frame(header, header + sizeof header);
        frame.insert(frame.end(), response.buffer.data(),
                     response.buffer.data() + response.buffer.used());
        open = deliver_(fd, frame);
    }
    ::shutdown(fd, SHUT_RDWR);
    // Erasing and closing under one lock keeps stop() from shutting down a descriptor number
    // already closed and reused.
    std::lock_guard lock(mutex_);
    std::erase(clients_, fd);
    ::close(fd);
    closed_.notify_all();
}

bool FakeDaemon::waitUntilNoConnection() {
    std::unique_lock lock(mutex_);
    // Gives false if a connection is still open after ten seconds, and true at once if none is
    // listed.
    return closed_.wait_for(lock, std::chrono::seconds(10), [this] { return clients_.empty(); });
}

}  // namespace hsmproxy::test
