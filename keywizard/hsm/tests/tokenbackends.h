// The ways a test reaches its SoftHSM2 token: the SoftHSM2 module itself, or hsmproxy with an
// hsmproxyd daemon of the test's own in front of the same token.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>

enum class TCTokenRoute { direct, proxy };

std::string routeName(const ::testing::TestParamInfo<TCTokenRoute>& info);

class TCTokenRouteRunner {
  public:
    ~TCTokenRouteRunner() { stop(); }

    // False for the proxy when hsmproxy or hsmproxyd is not built.
    static bool available(TCTokenRoute route);

    // Makes the route the HSM media type's module. For the proxy: starts hsmproxyd on a local
    // socket in folder serving softhsmModule and waits for its ready line.
    ::testing::AssertionResult start(TCTokenRoute route, const std::string& softhsmModule,
                                     const std::filesystem::path& folder);
    void stop();

  private:
    pid_t daemon_ = -1;
    std::FILE* output_ = nullptr;
};
