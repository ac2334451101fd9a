// A service started as its own process for a test: its ready line is awaited on a pipe (no
// sleeps), it is stopped with SIGTERM, and its standard error goes to a log file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class TServiceProcess {
  public:
    // Starts program with the arguments and waits up to waitMs for "NAME: ready on HOST:PORT".
    TServiceProcess(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& logPath, int waitMs = 30000);
    ~TServiceProcess();
    TServiceProcess(const TServiceProcess&) = delete;
    TServiceProcess& operator=(const TServiceProcess&) = delete;

    bool ready() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    // The line the process printed (or what it printed before it ended).
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    // SIGTERM, then the exit status (-1 when it did not exit normally or is not running).
    int stop();
    // For a program that ends by itself: its exit status once it has (-1 as for stop).
    int wait();
    // SIGKILL: no clean stop.
    void kill();

  private:
    int reap();

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string output_;
};
