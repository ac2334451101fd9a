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

// The texts of a program's --help, in Russian (translated when printed; marked with TR_NOOP).
struct TCServiceHelp {
    const char* summary;  // what the program does, one line
    const char* usage;    // the "Использование: NAME ..." lines
    const char* options;  // the program's own options, one or more lines each
    const char* exitStatus;
};

// Reads the command line into options: the program's valued options and switches, the switches
// every service has (--help, --version, --verbose) and the required ones (names without "--").
// --verbose makes standard error the receiver of the event log. When the program stops there,
// gives the exit status: 0 for --help (the help on standard output) and --version, else
// failStartup's for the wrong or missing option, with the usage after it on standard error.
std::optional<int> readServiceOptions(const char* name, int argc, char** argv,
                                      const std::set<std::string>& valued,
                                      const std::set<std::string>& switches,
                                      std::initializer_list<const char*> required,
                                      const TCServiceHelp& help, TCServiceOptions& options);
// A usage error found after readServiceOptions (a value the program cannot take): failStartup's
// message and status, with the usage after it on standard error.
int refuseCommandLine(const char* name, const std::string& message, const TCServiceHelp& help);
// refuseCommandLine for a value of the option the program cannot take.
int refuseOptionValue(const char* name, const char* option, const TCServiceHelp& help);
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
