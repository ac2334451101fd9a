// The two ends of session tests and benchmarks on the loopback interface: a TLyExtServer that
// echoes data queries (and can send intermediate answers first), a captured event log, and a
// client with one of the test identities.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <baselib/logging.h>

#include "securelink/clientsession.h"
#include "securelink/extserver.h"
#include "securelink/querycodes.h"
#include "securelink/runserver.h"
#include "session_pki.h"

// Data codes the test server knows.
constexpr std::uint32_t kEchoCode = cmSendReceive;
// Answered with kIntermediateParts intermediate answers ("part N") before the echo.
constexpr std::uint32_t kPartsCode = cmLoadObjList;
constexpr int kIntermediateParts = 3;
// Answered first with a frame of kind 0x050000, which no client knows.
constexpr std::uint32_t kOddKindCode = cmLoadLogList;

// Polls a condition until it holds or the time is up (a wait for a state, not a pause).
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class TestSessionServer : public TLyExtServer {
  public:
    TestSessionServer() = default;
    explicit TestSessionServer(std::unique_ptr<TLyExtSocketServ> sockets)
        : TLyExtServer(std::move(sockets)) {}

    TResult processQuery(TResult& /*status*/) override {
        const std::uint32_t code = inBuf()->data()->control.code & ~kQueryFlagBits;
        if (code == kPartsCode) {
            for (int part = 1; part <= kIntermediateParts; ++part) {
                const std::string text = "part " + std::to_string(part);
                TCVerdanSocketQuery intermediate(*outBuf());
                intermediate.setData(text.data(), static_cast<unsigned>(text.size()));
                postMessage(&intermediate, kQueryKindIntermediate);
            }
        } else if (code == kOddKindCode) {
            TCVerdanSocketQuery odd(*outBuf());
            postMessage(&odd, 0x00050000u);
        } else if (code != kEchoCode) {
            return kSrvErrBadQueryCode;
        }
        outBuf()->setData(inBuf()->payload(), inBuf()->dataSize());
        processed_.fetch_add(1);
        return kResultOk;
    }

    int processed() const { return processed_.load(); }

  private:
    std::atomic<int> processed_{0};
};

// A started server with the identity's container; shut down on destruction.
template <class Server>
class BasicRunningServer {
  public:
    explicit BasicRunningServer(const SessionIdentity& identity)
        : server_(std::make_unique<Server>()) {
        testpki::require(
            !isErrorCode(server_->csp().load(identity.container, identity.password.c_str())),
            "server container");
        testpki::require(!isErrorCode(server_->initialize("0")), "initialize");
        testpki::require(!isErrorCode(server_->start()), "start");
    }
    ~BasicRunningServer() { server_->shutDown(); }

    Server& operator*() { return *server_; }
    Server* operator->() { return server_.get(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(server_->port()); }
    std::uint16_t port() const { return server_->port(); }
    std::size_t connections() {
        TCVector<TCClientRemoteInfo> list;
        server_->getClientListInfo(&list);
        return list.size();
    }

  private:
    std::unique_ptr<Server> server_;
};
using RunningServer = BasicRunningServer<TestSessionServer>;

// A client with its own loaded container.
class TestClient : public TLyXExtClient {
  public:
    explicit TestClient(const SessionIdentity& identity, std::uint32_t options = 0)
        : TLyXExtClient(nullptr), csp_(identity.load()) {
        setCsp(csp_.get());
        setLoginOptions(options);
    }
    // The logout still needs the container, which dies with this object.
    ~TestClient() override { done(); }

    // The echo of payload, or the failure code.
    TResult echo(const std::string& payload, std::string& answer, std::uint32_t code = kEchoCode) {
        TCVerdanSocketQuery* request = inBuf();
        request->clear();
        request->setData(payload.data(), static_cast<unsigned>(payload.size()));
        const TResult result = keySQuery(code, nullptr);
        if (!isErrorCode(result)) {
            answer.assign(reinterpret_cast<const char*>(outBuf()->payload()),
                          outBuf()->availableDataSize());
        }
        return result;
    }

    TResult processResponce(TCVerdanSocketQuery* answer) override {
        parts.emplace_back(reinterpret_cast<const char*>(answer->payload()),
                           answer->availableDataSize());
        return failParts ? kSrvErrBadFormat : kResultOk;
    }

    std::vector<std::string> parts;
    bool failParts = false;

  private:
    std::unique_ptr<TLyX509Csp> csp_;
};

// The event-log lines written while it exists.
class LogCapture {
  public:
    // The output is swapped outside the capture's lock: baselib calls the output under its own.
    LogCapture() {
        {
            std::lock_guard lock(mutex());
            active() = this;
        }
        previous_ = csSetZQ_HLogOutFunc(&LogCapture::output);
    }
    ~LogCapture() {
        csSetZQ_HLogOutFunc(previous_);
        std::lock_guard lock(mutex());
        active() = nullptr;
    }

    bool contains(const std::string& text) {
        std::lock_guard lock(mutex());
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool waitFor(const std::string& text) {
        return waitUntil([&] { return contains(text); });
    }

  private:
    static void output(TResult /*code*/, const char* text) {
        std::lock_guard lock(mutex());
        if (active() != nullptr) {
            active()->lines_.emplace_back(text);
        }
    }
    static std::mutex& mutex() {
        static std::mutex lock;
        return lock;
    }
    static LogCapture*& active() {
        static LogCapture* capture = nullptr;
        return capture;
    }

    TLogOutFunc previous_ = nullptr;
    std::vector<std::string> lines_;
};
