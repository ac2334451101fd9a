/*
 * Switches the HSM media type between a module loaded directly and a proxy module backed by a
 * child daemon. A test asks available() first, because start() relies on the same two environment
 * variables, then calls start(), and calls stop() once the token layer is done with the module.
 * The child's pid and the read end of its output pipe are what start() leaves behind for stop().
 */
#include "tokenbackends.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tokenstore/p11lib.h"
#include "tokenstore/settings.h"

extern char** environ;

bool TCTokenRouteRunner::available(TCTokenRoute route) {
    if (route == TCTokenRoute::direct) {
        return true;
    }
    const char* daemon = std::getenv("HSMPROXYD_PROGRAM");
    const char* module = std::getenv("HSMPROXY_MODULE");
    return daemon != nullptr && module != nullptr && std::filesystem::exists(daemon) &&
           std::filesystem::exists(module);
}

// googletest puts this into the test's name, where it accepts only letters, digits and
// underscores.
std::string routeName(const ::testing::TestParamInfo<TCTokenRoute>& info) {
    return info.param == TCTokenRoute::direct ? "SoftHsm" : "ThroughHsmProxy";
}

::testing::AssertionResult TCTokenRouteRunner::start(TCTokenRoute route,
                                                     const std::string& softhsmModule,
                                                     const std::filesystem::path& folder) {
    if (route == TCTokenRoute::direct) {
        setP11ModulePath(kP11MediaHSM, softhsmModule);
        return ::testing::AssertionSuccess();
    }
    const char* daemon = std::getenv("HSMPROXYD_PROGRAM");
    const char* module = std::getenv("HSMPROXY_MODULE");
    int out[2];
    if (pipe(out) != 0) {
        return ::testing::AssertionFailure() << "pipe";
    }
    // The daemon listens on the longer name and HSMPROXY_SOCKET gets the shorter one: folder
    // /tmp/t gives /tmp/t/hsm.pkcs11 and /tmp/t/hsm.
    const std::string socket = (folder / "hsm").string();
    const std::string listen = socket + ".pkcs11";
    std::vector<std::string> args = {daemon, "--module",    softhsmModule, "--listen",
                                     listen, "--log-level", "error"};
    // These pointers reach into the strings of args, so args must stay unchanged until posix_spawn
    // has run.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawn(&daemon_, daemon, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, fgets sees end of file when the daemon exits early,
    // instead of waiting forever.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        daemon_ = -1;
        return ::testing::AssertionFailure() << "hsmproxyd did not start";
    }
    // The daemon says when it listens.
    // The daemon says when it listens; its output stays open until it stops.
    output_ = fdopen(out[0], "r");
    char line[512];
    bool ready = false;
    while (!ready && std::fgets(line, sizeof line, output_) != nullptr) {
        ready = std::string(line).find("ready on") != std::string::npos;
    }
    if (!ready) {
        stop();
        return ::testing::AssertionFailure() << "hsmproxyd ended before it was ready";
    }
    setenv("HSMPROXY_SOCKET", socket.c_str(), 1);
    // The module stays mapped when the token layer unloads it, so that what its start-up
    // allocated stays reachable for the leak checker (once per process).
    static void* const kept = dlopen(module, RTLD_NOW | RTLD_NODELETE);
    (void)kept;
    setP11ModulePath(kP11MediaHSM, module);
    return ::testing::AssertionSuccess();
}

void TCTokenRouteRunner::stop() {
    // The pid is checked because kill with -1 would signal every process it may reach; resetting
    // it lets the destructor call stop() again.
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
        daemon_ = -1;
    }
    if (output_ != nullptr) {
        std::fclose(output_);
        output_ = nullptr;
    }
    unsetenv("HSMPROXY_SOCKET");
}
