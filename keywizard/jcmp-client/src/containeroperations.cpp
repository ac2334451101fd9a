/*
 * Runs one container command from password to report. The password, the container and the CA
 * certificate are taken in turn, and the first failure is reported and ends the run before any
 * service operation. The client works on the same csp object that the update bracket opens and
 * closes.
 */
#include "containeroperations.h"

#include "baselib/messages.h"
#include "clientcodes.h"
#include "containeraccess.h"
#include "jcmp/cspjcmpclient.h"
#include "pkiapi/container.h"
#include "wizard/wizardservice.h"

namespace {

// Runs the operation inside an update bracket, as the wizard stores certificates: everything it
// stored is written at once at the end.
template <typename Operation>
TResult inUpdate(TLyX509Csp& csp, Operation operation) {
    csp.beginUpdate();
    const TResult code = operation();
    // The bracket is closed even after a failed operation. An error from closing it outranks the
    // operation's own result, so an operation that returned 0 is still reported as failed.
    const TResult committed = csp.endUpdate();
    return isErrorCode(committed) ? committed : code;
}

}  // namespace

void runContainerOperation(const TCClientOptions& options, TCCommandReport& report) {
    TCSecret password;
    TCString message;
    if (!readContainerPassword(options, password, message)) {
        report.setResult(kJcmpCancelled, message);
        return;
    }
    TLyX509Csp csp;
    if (const TResult code = openContainer(options.containerPath, password, csp, message);
        isErrorCode(code)) {
        report.setResult(code, message);
        return;
    }
    // The client keeps to the csp declared above it, which is destroyed after it.
    TLyXCspJCMPClient client(&csp);
    client.setBaseUrl(options.url);
    if (const TResult code = applyTrustedCa(options, client, message); isErrorCode(code)) {
        report.setResult(code, message);
        return;
    }
    TResult code = 0;
    switch (options.command) {
        case TCClientCommand::RegisterAll:
            code = client.registerAll(0);
            break;
        case TCClientCommand::IssueAll:
            code = inUpdate(csp, [&] { return client.issueAll(0); });
            break;
        case TCClientCommand::Fetch: {
            int seen = 0;
            int stored = 0;
            code = inUpdate(
                csp, [&] { return client.fetchCertificates(seen, stored, kFetchCheckStatus); });
            // The counts are added on an error as well; they start at 0.
            report.setResult(code, resultMessage(client, code));
            report.addNumber("requests", seen);
            report.addNumber("stored", stored);
            return;
        }
        case TCClientCommand::StatusTable: {
            TCString table;
            code = client.statusTable(table, false);
            report.setResult(code, resultMessage(client, code));
            report.addText("description", table);
            return;
        }
        // The caller sends renew elsewhere before coming here. A new container command needs its
        // own case, or it would be reported with code 0 without having run.
        default:
            break;
    }
    report.setResult(code, resultMessage(client, code));
}
