// The command line of jcmp-client: the service, the output form, the container and one command
// with its operands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/types.h"

enum class TCClientCommand {
    None,
    Register,
    Issue,
    Status,
    Load,
    Restrictions,
    RegisterAll,
    IssueAll,
    Fetch,
    StatusTable,
    Renew,
};

// The caller's buffer for issued and loaded objects unless --capacity names another.
constexpr int kDefaultCapacity = 16384;

struct TCClientOptions {
    bool help = false;
    bool version = false;
    TCClientCommand command = TCClientCommand::None;

    TCString url;
    bool json = false;
    // The event log on standard error instead of the system log.
    bool verbose = false;
    // The CA certificate fetched chains must verify to (--ca-file, else LYX_JCMP_CA_FILE).
    TCString caFile;
    TCString containerPath;
    TCString passwordFile;
    TCString newPasswordFile;

    // register and issue: the object's type and its file; status and load: class and id.
    int objectType = 0;
    TCString objectFile;
    int objectClass = 0;
    TCString objectId;
    bool ignoreSimilar = false;
    bool fullChain = false;
    bool includeServiceCerts = false;
    int capacity = kDefaultCapacity;
    TCString outFile;
    std::uint32_t word = 0;

    // renew
    bool early = false;
    int waitSeconds = 0;
};

// Reads the arguments after the program name. False with a (translated) reason on a usage error.
bool parseClientOptions(const std::vector<std::string>& args, TCClientOptions& options,
                        TCString& error);

// The commands that work on a key container (--container).
bool isContainerCommand(TCClientCommand command);

// The help text, translated.
TCString clientUsage();
