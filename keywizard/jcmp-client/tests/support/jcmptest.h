// The fixture of the jcmp-client tests: a real jcmp-service on 127.0.0.1 port 0 with its own data
// folder, the demo containers it issued, and the client program run against it.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "baselib/result.h"
#include "childprocess.h"
#include "testpki.h"

namespace jcmptest {

// What a container holds, read with the key-container library.
struct ContainerState {
    TResult loaded = 0;
    std::string certificateKeyId;  // of the current certificate, hexadecimal
    std::vector<std::string> requestIds;
    TResult verified = 0;  // the current certificate against the CA certificate
};
ContainerState inspectContainer(const std::string& path, const std::string& password,
                                const std::string& caFile);

class JcmpServiceTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // jcmp-client --url <service> args...
    ProgramRun client(const std::vector<std::string>& args, const std::string& input = "");
    // jcmp-service --data <folder> args... (the operator's commands)
    ProgramRun service(const std::vector<std::string>& args);

    // A demo container ("due.pfx", "notdue.pfx", "start.pfx") and the file of its password.
    std::string container(const std::string& name) const;
    std::string passwordFile(const std::string& name) const;
    std::string password(const std::string& name) const;
    // The demo container as it is now, opened with its own password.
    ContainerState inspect(const std::string& name) const;
    // The service CA's certificate.
    const std::string& caFile() const { return caFile_; }
    const std::string& url() const { return url_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    testpki::TempDir dir_;
    BackgroundProgram service_;
    std::string url_;
    std::string caFile_;
};

// A loopback port nobody listens on.
int closedPort();

// The one JSON object a --json run printed (null when it printed none).
nlohmann::json jsonOf(const ProgramRun& run);
// The "code" of a --json run as a number.
TResult codeOf(const nlohmann::json& reply);

}  // namespace jcmptest
