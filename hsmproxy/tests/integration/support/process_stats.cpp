/*
 * Counts descriptors, threads, memory and processor time by reading the Linux /proc entries of a
 * process. Two helpers do most of the work: one walks the fd folder with a filter, the other picks
 * a number from the status file. The values are snapshots of a process that may be changing while
 * it is read.
 */
#include "process_stats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pkcs11test {

namespace {

std::string procPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

template <typename Keep>
size_t countDescriptors(pid_t pid, Keep&& keep) {
    size_t count = 0;
    std::error_code error;
    // With the error code given, a folder that can't be opened yields an empty walk and a count of
    // 0.
    for (const auto& entry : std::filesystem::directory_iterator(procPath(pid, "fd"), error)) {
        std::error_code unreadable;
        const auto target = std::filesystem::read_symlink(entry.path(), unreadable);
        // A descriptor closed since it was listed has no readable link and is left out.
        if (!unreadable && keep(target.string())) {
            ++count;
        }
    }
    return count;
}

// A number field of /proc/<pid>/status.
size_t statusField(pid_t pid, const std::string& name) {
    std::ifstream status(procPath(pid, "status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name + ":")) {
            // stoul skips the leading blanks and stops before the unit: "VmData:    2048 kB" gives
            // 2048, which dataMemory() turns into 2097152 bytes.
            return std::stoul(line.substr(name.size() + 1));
        }
    }
    return 0;
}

}  // namespace

size_t openDescriptors(pid_t pid) {
    return countDescriptors(pid, [](const std::string&) { return true; });
}

size_t openSockets(pid_t pid) {
    return countDescriptors(
        pid, [](const std::string& target) { return target.starts_with("socket:"); });
}

size_t threadCount(pid_t pid) {
    return statusField(pid, "Threads");
}

size_t dataMemory(pid_t pid) {
    return statusField(pid, "VmData") * 1024;
}

std::vector<pid_t> childProcesses(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    // The kernel lists children under the thread that started them, so every thread's list is
    // read.
    for (const auto& task : std::filesystem::directory_iterator(procPath(pid, "task"), error)) {
        std::ifstream list(task.path() / "children");
        pid_t child = 0;
        while (list >> child) {
            children.push_back(child);
        }
    }
    return children;
}

double processorSeconds(pid_t pid) {
    std::ifstream stat(procPath(pid, "stat"));
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces, start at its closing ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) {
            user = std::stoull(field);
        } else if (number == 15) {
            system = std::stoull(field);
        }
    }
    // Both times are in clock ticks: 150 ticks at 100 per second are 1.5 seconds.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double treeProcessorSeconds(pid_t root) {
    double total = processorSeconds(root);
    for (const pid_t child : childProcesses(root)) {
        total += treeProcessorSeconds(child);
    }
    return total;
}

}  // namespace pkcs11test
