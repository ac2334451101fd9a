// The programs under test, run as child processes: jcmp-service serving on 127.0.0.1 port 0
// (ready when it prints its ready line) and one-shot commands whose output is captured.
#pragma once

#include <string>
#include <vector>

#include "childprocess.h"

using jcmptest::ProgramRun;
using jcmptest::runProgram;

// The path of a program from an environment variable set by the build; empty when unset.
std::string programFromEnv(const char* variable);

class ServiceProcess {
  public:
    // Starts the service on the data folder and waits for its ready line (false: it never came).
    bool start(const std::string& program, const std::string& dataFolder);
    // SIGTERM, then the exit status (-1 when it did not exit normally).
    int stop() { return program_.stop().exitStatus; }

    const std::string& host() const { return host_; }
    // What the service printed before it was ready (its error when it never was).
    const std::string& output() const { return output_; }
    int port() const { return port_; }

  private:
    jcmptest::BackgroundProgram program_;
    std::string host_;
    int port_ = 0;
    std::string output_;
};
