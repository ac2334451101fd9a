// What a process holds and spends, read from /proc: for the tests that check that connections
// are closed and that the daemon neither spins nor makes a thread per connection.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace pkcs11test {

// Open descriptors of the process, and of them the sockets.
size_t openDescriptors(pid_t pid);
size_t openSockets(pid_t pid);
size_t threadCount(pid_t pid);
// Its private writable memory (what RLIMIT_DATA bounds), in bytes.
size_t dataMemory(pid_t pid);
std::vector<pid_t> childProcesses(pid_t pid);
// User and system processor time of all its threads so far.
double processorSeconds(pid_t pid);
// The same for the process and all its descendants that are running.
double treeProcessorSeconds(pid_t root);

}  // namespace pkcs11test
