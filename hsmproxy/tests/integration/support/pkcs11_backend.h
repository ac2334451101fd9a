// One way of reaching the test token: SoftHSM2 loaded directly, or libhsmproxy.so in front of
// hsmproxyd over a local socket, TCP or TLS-PSK. Everything (token, daemon, module) is made for
// the one backend object and taken down with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "daemon_process.h"
#include "pkcs11_library.h"
#include "softhsm_token.h"
#include "temp_dir.h"

namespace pkcs11test {

enum class Backend { direct, local, tcp, tls };

std::string backendName(Backend backend);

class Pkcs11Backend {
  public:
    explicit Pkcs11Backend(Backend backend, std::vector<std::string> daemonArguments = {});
    ~Pkcs11Backend();
    Pkcs11Backend(const Pkcs11Backend&) = delete;
    Pkcs11Backend& operator=(const Pkcs11Backend&) = delete;

    // Empty when the backend is ready: initialised, with the token's slot found.
    const std::string& error() const { return error_; }
    Backend backend() const { return backend_; }
    bool proxied() const { return backend_ != Backend::direct; }
    CK_FUNCTION_LIST* f() const { return library_->functions(); }
    CK_SLOT_ID slot() const { return slot_; }
    DaemonProcess& daemon() { return daemon_; }
    const TempDir& folder() const { return folder_; }

    // A read-write session, logged in as the user when asked.
    CK_SESSION_HANDLE openSession(bool login);

    // What C_Initialize gets: OS locking and, when proxied, "socket=... tls_psk_file=...".
    CK_RV initialize(CK_FUNCTION_LIST* functions) const;
    // Another module instance on the same daemon: another application.
    std::unique_ptr<Pkcs11Library> loadProxyInstance(std::string& error) const;
    // Starts the daemon again on the same address (after stop or kill).
    bool restartDaemon();

  private:
    bool startDaemon(const std::string& listen);
    std::string initArguments() const;

    Backend backend_;
    std::vector<std::string> daemonArguments_;
    TempDir folder_;
    SoftHsmToken token_;
    DaemonProcess daemon_;
    std::string pskFile_;
    std::string socketSetting_;
    std::unique_ptr<Pkcs11Library> library_;
    CK_SLOT_ID slot_ = 0;
    bool initialized_ = false;
    std::string error_;
};

}  // namespace pkcs11test
