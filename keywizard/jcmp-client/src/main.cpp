// jcmp-client: the registration service's operations from the command line, and the unattended
// key change of a container (renew). See --help and the README.
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/logging.h"
#include "baselib/translation.h"
#include "clientcodes.h"
#include "containeroperations.h"
#include "jcmp/jcmpclient.h"
#include "options.h"
#include "pki_version.h"
#include "pkiapi/codes.h"
#include "pkiapi/devices.h"
#include "renew.h"
#include "report.h"
#include "singleoperations.h"
#include "wizard/startup.h"

namespace {

int runCommand(const TCClientOptions& options) {
    TCCommandReport report;
    int status = 0;
    if (options.command == TCClientCommand::Renew) {
        status = runRenew(options, report);
    } else if (isContainerCommand(options.command)) {
        runContainerOperation(options, report);
        status = exitStatusOf(report.code());
    } else {
        runSingleOperation(options, report);
        status = exitStatusOf(report.code());
    }
    report.print(options.json);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    TCClientOptions options;
    TCString error;
    if (!parseClientOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "jcmp-client: %s\n%s", error.c_str(),
                     vdnTranslateString("Справка: jcmp-client --help\n"));
        return 1;
    }
    if (options.help) {
        std::fputs(clientUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        pkiPrintVersion("jcmp-client");
        return 0;
    }
    if (options.verbose)
        csSetLogOutFunc(csStderrLogOut);
    registerCAFacility();
    registerJcmpFacility();
    registerPkiApiMessages();
    // Device containers need their modules loaded; a failure shows when the container loads.
    if (isContainerCommand(options.command))
        initP11Lib();
    const int status = runCommand(options);
    if (isContainerCommand(options.command))
        doneP11Lib();
    return status;
}
