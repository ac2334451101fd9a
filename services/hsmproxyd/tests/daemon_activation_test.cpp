// hsmproxyd started the way systemd starts it on its socket unit: the listening socket at
// descriptor 3, LISTEN_PID and LISTEN_FDS naming it. The daemon serves that socket and leaves
// its file to systemd; a handover it can't serve stops it instead of making a socket of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "pkcs11_library.h"
#include "softhsm_token.h"
#include "temp_dir.h"
#include "tools.h"
#include "unique_fd.h"

extern char** environ;

namespace hsmproxyd {
namespace {

UniqueFd localSocket(const std::string& path, bool listening) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listening && ::listen(socket.get(), 16) != 0)) {
        return {};
    }
    return socket;
}

UniqueFd loopbackListener() {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 16) != 0) {
        return {};
    }
    return socket;
}

constexpr int kTimeoutMs = 30000;

// The daemon as a child with `socket` at descriptor 3, LISTEN_PID set to the child's own pid.
class ActivatedDaemon {
  public:
    ActivatedDaemon(int socket, int socketCount, const std::string& listen) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> arguments = {pkcs11test::tools().daemon, "--module",
                                              pkcs11test::tools().softhsmModule, "--listen",
                                              listen};
        std::vector<std::string> environment = {"LISTEN_FDS=" + std::to_string(socketCount)};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (std::strncmp(*variable, "LISTEN_", 7) != 0) {
                environment.emplace_back(*variable);
            }
        }
        // Filled in by the child, which alone knows its pid; no allocation after fork.
        char pidVariable[32] = "LISTEN_PID=";
        std::vector<char*> argv = pointers(arguments);
        std::vector<char*> envp = pointers(environment);
        envp.insert(envp.begin(), pidVariable);
        pid_ = fork();
        if (pid_ == 0) {
            writeNumber(pidVariable + std::strlen(pidVariable), getpid());
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            if (socket != 3) {
                dup2(socket, 3);
            } else {
                fcntl(3, F_SETFD, 0);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        output_.reset(out[0]);
    }
    ~ActivatedDaemon() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Everything up to the ready line, or all the output when there is none.
    std::string readUntilReady() {
        char buffer[4096];
        pollfd ready{output_.get(), POLLIN, 0};
        while (output_.valid() && text_.find("ready on") == std::string::npos &&
               poll(&ready, 1, kTimeoutMs) == 1) {
            const ssize_t got = read(output_.get(), buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            text_.append(buffer, static_cast<size_t>(got));
        }
        return text_;
    }
    // SIGTERM when asked; the exit status, -1 for a signal or for a daemon that did not exit.
    int wait(bool terminate) {
        if (terminate) {
            kill(pid_, SIGTERM);
        }
        UniqueFd exited(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
        pollfd done{exited.get(), POLLIN, 0};
        if (!exited.valid() || poll(&done, 1, kTimeoutMs) != 1) {
            return -1;  // the destructor kills it
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (auto& text : texts) {
            result.push_back(text.data());
        }
        result.push_back(nullptr);
        return result;
    }
    static void writeNumber(char* out, pid_t value) {
        char digits[16];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0) {
            *out++ = digits[--count];
        }
        *out = '\0';
    }

    pid_t pid_ = -1;
    UniqueFd output_;
    std::string text_;
};

class SocketActivation : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto missing = pkcs11test::missingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ("", token_.error());
    }

    pkcs11test::TempDir folder_;
    pkcs11test::SoftHsmToken token_{folder_};
};

TEST_F(SocketActivation, ServesTheHandedSocketAndLeavesItsFileAlone) {
    const std::string path = folder_.file("systemd.sock");
    UniqueFd socket = localSocket(path, true);
    ASSERT_TRUE(socket.valid());
    // As systemd's SocketMode= leaves it: wider than the daemon's own owner-only socket.
    ASSERT_EQ(0, chmod(path.c_str(), 0666));
    ActivatedDaemon daemon(socket.get(), 1, path);
    ASSERT_NE(std::string::npos, daemon.readUntilReady().find("hsmproxyd: ready on " + path));
    socket.reset();

    std::string error;
    // A private copy, as the hsmproxy tests load it: it stays loaded, its pool reachable.
    auto library =
        pkcs11test::Pkcs11Library::load(pkcs11test::tools().proxyModule, error, folder_.path());
    ASSERT_NE(nullptr, library) << error;
    CK_FUNCTION_LIST* f = library->functions();
    std::string settings = "socket=" + path;
    CK_C_INITIALIZE_ARGS arguments{};
    arguments.flags = CKF_OS_LOCKING_OK;
    arguments.pReserved = settings.data();
    ASSERT_EQ(CKR_OK, f->C_Initialize(&arguments));
    CK_SLOT_ID slots[4];
    CK_ULONG count = 4;
    EXPECT_EQ(CKR_OK, f->C_GetSlotList(CK_TRUE, slots, &count));
    EXPECT_GE(count, 1u);
    EXPECT_EQ(CKR_OK, f->C_Finalize(nullptr));

    EXPECT_EQ(0, daemon.wait(true));
    struct stat info {};
    ASSERT_EQ(0, lstat(path.c_str(), &info)) << "the daemon removed systemd's socket";
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(0666u, info.st_mode & 0777);
}

TEST_F(SocketActivation, RefusesAHandoverItCannotServe) {
    struct Case {
        const char* name;
        UniqueFd socket;
        int count;
        const char* message;
    };
    Case cases[] = {
        {"two sockets", localSocket(folder_.file("a.sock"), true), 2, "serves one"},
        {"a TCP socket for a local address", loopbackListener(), 1, "not of the kind"},
        {"a socket that does not listen", localSocket(folder_.file("b.sock"), false), 1,
         "not a listening stream socket"},
    };
    const std::string listen = folder_.file("own.sock");
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.socket.valid());
        ActivatedDaemon daemon(c.socket.get(), c.count, listen);
        EXPECT_NE(std::string::npos, daemon.readUntilReady().find(c.message));
        EXPECT_EQ(1, daemon.wait(false));
        struct stat info {};
        EXPECT_NE(0, lstat(listen.c_str(), &info)) << "the daemon made a socket of its own";
    }
}

}  // namespace
}  // namespace hsmproxyd
