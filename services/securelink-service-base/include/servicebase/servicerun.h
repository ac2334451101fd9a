// A securelink service's command line, running its initialised server until SIGTERM, and
// start-up failures.
#pragma once

#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include <baselib/result.h>

class TCServiceOptions;
class TLyExtServer;

// Reads the command line into options: the valued options, the switch --help, and the required
// ones (names without "--"). When the program stops there, prints the usage and gives the exit
// status: 0 for --help, else failStartup's for the wrong or missing option.
std::optional<int> readServiceOptions(const char* name, int argc, char** argv,
                                      const std::set<std::string>& valued,
                                      std::initializer_list<const char*> required,
                                      void (*printUsage)(), TCServiceOptions& options);
// Starts the server, prints "NAME: ready on HOST:PORT" once it accepts connections, waits for
// SIGTERM or SIGINT and stops it. The start's failure, else 0 after the stop.
TResult serveUntilTerminated(const char* name, TLyExtServer& server, const char* host);
// Loads the server's key container (--container, --password-file), opens its port (--port, else
// defaultPort) and serves until terminated; the program's exit status.
int runService(const char* name, TLyExtServer& server, const TCServiceOptions& options,
               const char* defaultPort, const char* host);
// Prints "NAME: " and the message to standard error; the exit status 2.
int failStartup(const char* name, const std::string& message);
// The same with a code's text after the message.
int failStartup(const char* name, const std::string& message, TResult code);
