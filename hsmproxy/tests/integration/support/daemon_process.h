// hsmproxyd started for a test: waits for its ready line, keeps its log lines, and stops it
// with SIGTERM (or kills it, for the fault tests).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pkcs11test {

class DaemonProcess {
  public:
    DaemonProcess() = default;
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    // Starts hsmproxyd with these arguments after --module; true once it printed its ready line.
    bool start(const std::vector<std::string>& arguments);
    // The address of the ready line (the real port for port 0).
    const std::string& address() const { return address_; }
    // Waits for a log line containing `text`.
    bool waitForLog(const std::string& text,
                    std::chrono::seconds timeout = std::chrono::seconds(30));
    std::string log();
    // SIGTERM; returns the exit status (-1 when it did not exit normally).
    int stop();
    void kill();
    bool running() const { return pid_ > 0; }
    // The listening process.
    pid_t pid() const { return pid_; }

  private:
    void readOutput(int stdoutFd, int stderrFd);
    int reap();

    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string address_;
    std::string log_;
    bool outputClosed_ = false;
};

}  // namespace pkcs11test
