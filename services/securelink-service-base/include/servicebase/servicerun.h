// Running an initialised securelink server as a service until SIGTERM, and start-up failures.
#pragma once

#include <string>

#include <baselib/result.h>

class TCServiceOptions;
class TLyExtServer;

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
