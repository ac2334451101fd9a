// Programs the tests run: to their end, or in the background with their output collected.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace jcmptest {

struct ProgramRun {
    int exitStatus = -1;  // -1 when the program could not be started or was killed
    std::string out;
    std::string err;
};

class BackgroundProgram {
  public:
    BackgroundProgram() = default;
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Starts argv[0] (a path) with the input written to its standard input, then closed.
    bool start(const std::vector<std::string>& argv, const std::string& input = "");
    // The first line of standard output that begins with prefix, once it is complete.
    std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::seconds timeout);
    // Waits for the program's end.
    ProgramRun wait();
    // SIGTERM, then the end.
    ProgramRun stop();

  private:
    void collect(int outFd, int errFd);

    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_;
    std::string err_;
    bool outputClosed_ = false;
};

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& input = "");

}  // namespace jcmptest
