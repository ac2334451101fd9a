// The command line of jcmp-service:
//   jcmp-service --listen HOST:PORT --data DIR        serve
//   jcmp-service --data DIR list | approve ID | approve --all | reject ID | ca-cert | demo OUTDIR
//   jcmp-service --help | --version
#pragma once

#include "listen_address.h"

#include <string>
#include <vector>

enum class TJcmpCommand { serve, list, approve, reject, caCert, demo, help, version };

struct TJcmpCommandLine {
    TJcmpCommand command = TJcmpCommand::serve;
    TListenAddress listen;
    std::string dataFolder;
    std::string argument;  // the id of approve and reject, the folder of demo
    bool all = false;      // approve --all
};

// False with a message (translated) when the arguments do not make a command.
bool parseCommandLine(const std::vector<std::string>& args, TJcmpCommandLine& out,
                      std::string& error);
