// A program that knows nothing of the suite: it loads libsecurelink.so as a plugin would (which
// writes the library's load line to the event log), connects a CA administration client to a
// port that refuses, and writes an event line itself through the library's event log.
//   host_program LIBRARY [--show-events]
// --show-events first installs a receiver of its own that prints the events on standard output,
// which shows that they were written. Exit status 0 once the calls were made.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using LogOut = void (*)(std::uint32_t code, const char* text);
using SetLogOut = LogOut (*)(LogOut);
using CreateClient = std::uint32_t (*)(void** handle, unsigned loginOptions, unsigned port);
using Connect = std::uint32_t (*)(void* handle, const char* address);
using DestroyClient = std::uint32_t (*)(void* handle);
using LogText = void (*)(std::uint32_t code, const char* text);

void printEvent(std::uint32_t code, const char* text) {
    std::printf("event 0x%08X: %s\n", code, text);
}

// A port on 127.0.0.1 that refuses connections: bound, never listening, kept open meanwhile.
int refusingPort(unsigned& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: host_program LIBRARY [--show-events]\n", stderr);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "host_program: %s\n", dlerror());
        return 3;
    }
    if (argc > 2 && std::strcmp(argv[2], "--show-events") == 0) {
        // baselib's csSetLogOutFunc, found through the library's own dependencies.
        auto setLogOut = reinterpret_cast<SetLogOut>(dlsym(library, "_Z15csSetLogOutFuncPFvjPKcE"));
        if (setLogOut == nullptr) {
            std::fprintf(stderr, "host_program: %s\n", dlerror());
            return 3;
        }
        setLogOut(printEvent);
    }
    // baselib's ZQ_HLogText, the event log every part of the library writes to.
    auto logText = reinterpret_cast<LogText>(dlsym(library, "_Z11ZQ_HLogTextjPKc"));
    auto createClient = reinterpret_cast<CreateClient>(dlsym(library, "CAS_CreateClient"));
    auto connect = reinterpret_cast<Connect>(dlsym(library, "CAS_Connect"));
    auto destroyClient = reinterpret_cast<DestroyClient>(dlsym(library, "CAS_DestroyClient"));
    unsigned port = 0;
    const int refusing = refusingPort(port);
    void* client = nullptr;
    if (logText == nullptr || createClient == nullptr || connect == nullptr ||
        destroyClient == nullptr || refusing < 0 || createClient(&client, 0, port) != 0) {
        std::fputs("host_program: the library's functions are not there\n", stderr);
        return 3;
    }
    connect(client, "127.0.0.1");
    destroyClient(client);
    logText(0xC0500000u | 10061, "host_program: connection refused");
    close(refusing);
    return 0;
}
