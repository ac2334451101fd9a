/*
 * Builds the whole chain for one way of reaching the token: folder and token first, then the
 * daemon if proxied, then the module, C_Initialize and the search for the slot. Each step needs
 * the one before it, and the first failure fills error_ and ends the constructor. The address the
 * daemon reports is kept in socketSetting_, which feeds both the module's initialisation string
 * and a later restart.
 */
#include "pkcs11_backend.h"

#include <openssl/rand.h>

#include <cstdio>
#include <fstream>

#include "tools.h"

namespace pkcs11test {

std::string backendName(Backend backend) {
    switch (backend) {
        case Backend::direct:
            return "Direct";
        case Backend::local:
            return "LocalSocket";
        case Backend::tcp:
            return "Tcp";
        case Backend::tls:
            return "TlsPsk";
    }
    return "Unknown";
}

// Members are built in the order of their declaration, so folder_ exists before token_ uses it,
// and it is removed only after the library, daemon and token objects are gone.
Pkcs11Backend::Pkcs11Backend(Backend backend, std::vector<std::string> daemonArguments)
    : backend_(backend), daemonArguments_(std::move(daemonArguments)), token_(folder_) {
    if (!token_.error().empty()) {
        error_ = token_.error();
        return;
    }
    std::string listen;
    switch (backend_) {
        case Backend::direct:
            break;
        case Backend::local:
            listen = folder_.file("hsm.pkcs11");
            break;
        case Backend::tcp:
            // Port 0 lets the system pick a free port; the ready line tells which one.
            listen = "tcp://127.0.0.1:0";
            break;
        case Backend::tls: {
            listen = "tls://127.0.0.1:0";
            unsigned char key[32];
            RAND_bytes(key, sizeof key);
            pskFile_ = folder_.file("psk.txt");
            std::ofstream file(pskFile_);
            file << "client:";
            for (const unsigned char byte : key) {
                // Two digits and the terminating null: byte 0x0A becomes "0A", and the 32 bytes
                // become 64 digits. The stream closes at the end of this case, so the file is
                // complete before the daemon starts.
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", byte);
                file << hex;
            }
            file << "\n";
            break;
        }
    }
    if (proxied() && !startDaemon(listen)) {
        error_ = "hsmproxyd did not start: " + daemon_.log();
        return;
    }
    // Only a proxied backend passes a folder and so gets a private copy of its module; SoftHSM2 is
    // loaded from its own path.
    library_ = Pkcs11Library::load(proxied() ? tools().proxyModule : tools().softhsmModule, error_,
                                   proxied() ? folder_.path() : std::string());
    if (!library_) {
        return;
    }
    if (const CK_RV rv = initialize(f()); rv != CKR_OK) {
        error_ = "C_Initialize: " + rvName(rv);
        return;
    }
    initialized_ = true;
    CK_SLOT_ID slots[8];
    // Goes in as the capacity of the array and comes back as the number of slots.
    CK_ULONG count = 8;
    if (const CK_RV rv = f()->C_GetSlotList(CK_TRUE, slots, &count); rv != CKR_OK || count == 0) {
        error_ = "no slot with a token: " + rvName(rv);
        return;
    }
    // The free slot beside it holds an uninitialised token.
    for (CK_ULONG i = 0; i < count; ++i) {
        CK_TOKEN_INFO info{};
        if (f()->C_GetTokenInfo(slots[i], &info) == CKR_OK &&
            (info.flags & CKF_TOKEN_INITIALIZED) != 0) {
            slot_ = slots[i];
            return;
        }
    }
    error_ = "no initialised token";
}

Pkcs11Backend::~Pkcs11Backend() {
    // f() dereferences library_, which is certain to be set only once initialized_ is true.
    // Finalizing comes before the daemon stops, while the module can still reach it.
    if (initialized_) {
        f()->C_Finalize(nullptr);
    }
    // A daemon that did not stop cleanly shows why (a sanitizer's report, a failed worker).
    if (daemon_.running() && daemon_.stop() != 0) {
        std::fprintf(stderr, "hsmproxyd did not stop cleanly:\n%s\n", daemon_.log().c_str());
    }
}

bool Pkcs11Backend::startDaemon(const std::string& listen) {
    std::vector<std::string> arguments = {"--listen", listen};
    if (!pskFile_.empty()) {
        arguments.insert(arguments.end(), {"--psk-file", pskFile_});
    }
    arguments.insert(arguments.end(), daemonArguments_.begin(), daemonArguments_.end());
    if (!daemon_.start(arguments)) {
        return false;
    }
    // After a start on port 0 this holds the real port, so restartDaemon() listens where the
    // module already connects.
    socketSetting_ = daemon_.address();
    return true;
}

bool Pkcs11Backend::restartDaemon() {
    // The same address again, port included.
    return startDaemon(socketSetting_);
}

std::string Pkcs11Backend::initArguments() const {
    std::string text = "socket=" + socketSetting_;
    if (!pskFile_.empty()) {
        text += " tls_psk_file=" + pskFile_;
    }
    return text;
}

CK_RV Pkcs11Backend::initialize(CK_FUNCTION_LIST* functions) const {
    // pReserved points into this string, so it has to live until C_Initialize returns.
    const std::string text = initArguments();
    CK_C_INITIALIZE_ARGS arguments{};
    arguments.flags = CKF_OS_LOCKING_OK;
    if (proxied()) {
        arguments.pReserved = const_cast<char*>(text.c_str());
    }
    return functions->C_Initialize(&arguments);
}

std::unique_ptr<Pkcs11Library> Pkcs11Backend::loadProxyInstance(std::string& error) const {
    return Pkcs11Library::load(tools().proxyModule, error, folder_.path());
}

CK_SESSION_HANDLE Pkcs11Backend::openSession(bool login) {
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    if (f()->C_OpenSession(slot_, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr,
                           &session) != CKR_OK) {
        return CK_INVALID_HANDLE;
    }
    if (login) {
        const CK_RV rv = f()->C_Login(session, CKU_USER,
                                      reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(kUserPin)),
                                      std::char_traits<char>::length(kUserPin));
        // Login counts for all of an application's sessions on the token, so a second session that
        // asks for it finds the user already logged in.
        if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN) {
            return CK_INVALID_HANDLE;
        }
    }
    return session;
}

}  // namespace pkcs11test
