// A hermetic SoftHSM2 token: its own configuration and token folder under a temporary folder,
// initialised with softhsm2-util. SOFTHSM2_CONF is set in this process, so that SoftHSM2 loaded
// here and every program started from here (the daemon, pkcs11-tool) use this token.
#pragma once

#include <string>

#include "temp_dir.h"

namespace pkcs11test {

inline constexpr const char* kSoPin = "12345678";
inline constexpr const char* kUserPin = "123456";
inline constexpr const char* kTokenLabel = "hsmproxy test";

class SoftHsmToken {
  public:
    // Empty error on success.
    explicit SoftHsmToken(const TempDir& folder);
    const std::string& error() const { return error_; }
    const std::string& configPath() const { return configPath_; }

  private:
    std::string configPath_;
    std::string error_;
};

}  // namespace pkcs11test
