// securelink-echo and securelink-ping as programs: the echo server started on a free port and
// awaited by its readiness line, the ping run against it with trusted and untrusted identities.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "session_pki.h"

extern char** environ;

namespace {

// A child program with its standard output on a pipe.
class Program {
  public:
    explicit Program(const std::vector<std::string>& arguments) {
        int out[2];
        testpki::require(::pipe2(out, O_CLOEXEC) == 0, "pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = out[0];
        testpki::require(spawned == 0, "spawn " + arguments[0]);
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(output_);
    }

    // The next line of its output, waiting at most 20 s; empty when none came.
    std::string readLine() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char ch = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, 1000) <= 0) {
                continue;
            }
            if (::read(output_, &ch, 1) != 1) {
                break;
            }
            if (ch == '\n') {
                return line;
            }
            line.push_back(ch);
        }
        return {};
    }
    // The exit status (-1 when it did not exit normally).
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void terminate() { ::kill(pid_, SIGTERM); }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
};

class EchoPingTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pki_ = new SessionPki(); }
    static void TearDownTestSuite() {
        delete pki_;
        pki_ = nullptr;
    }

    // The echo server trusting alice and bob; its address from the readiness line.
    std::string startEcho(Program*& echo) {
        echo = new Program({SECURELINK_ECHO_PATH, "--listen", "127.0.0.1:0", "--container",
                            pki_->server.container, "--password-file", pki_->server.passwordFile,
                            "--trust", pki_->alice.certificate, "--trust", pki_->bob.certificate,
                            "--revision", "7"});
        const std::string ready = echo->readLine();
        const std::string prefix = "securelink-echo: ready on ";
        testpki::require(ready.rfind(prefix, 0) == 0, "readiness line: " + ready);
        return ready.substr(prefix.size());
    }

    int ping(const std::string& address, const SessionIdentity& client,
             const SessionIdentity& server, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {
            SECURELINK_PING_PATH, "--connect",      address,
            "--container",        client.container, "--password-file",
            client.passwordFile,  "--server-cert",  server.certificate};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        Program program(arguments);
        return program.wait();
    }

    static inline SessionPki* pki_ = nullptr;
};

TEST_F(EchoPingTest, PingSucceedsOnlyWhenBothEndsAreTrusted) {
    Program* echo = nullptr;
    const std::string address = startEcho(echo);
    std::unique_ptr<Program> owner(echo);
    EXPECT_NE(std::string::npos, address.find("127.0.0.1:"));
    EXPECT_EQ(std::string::npos, address.find(":0"));

    EXPECT_EQ(0, ping(address, pki_->alice, pki_->server,
                      {"--sizes", "0,1,8,1000,70000,200000", "--count", "3"}));
    // The server's certificate is not the one the client was told to trust.
    EXPECT_NE(0, ping(address, pki_->bob, pki_->rogue));
    EXPECT_EQ(0, ping(address, pki_->bob, pki_->rogue, {"--no-verify-server"}));
    // The echo server does not know the client.
    EXPECT_NE(0, ping(address, pki_->rogue, pki_->server));
    EXPECT_EQ(2, ping(address, pki_->alice, pki_->server, {"--sizes", "1,x"}));

    echo->terminate();
    EXPECT_EQ(0, echo->wait());
}

}  // namespace
