/*
 * Carries out one service command: runSingleOperation sets up a client for the given URL and picks
 * a handler, which makes its call and fills the report. Registering and issuing first read the
 * object from a file and make no call if that fails. Issuing and loading receive an object in a
 * buffer of the requested capacity and pass it to reportObject. That must follow setResult,
 * because reportObject reads the report's code to decide whether to write the file.
 */
#include "singleoperations.h"

#include <vector>

#include "baselib/files.h"
#include "baselib/messages.h"
#include "clientcodes.h"
#include "jcmp/jcmpclient.h"

namespace {

// The object to send; kJcmpFileLoadError when the file cannot be read.
TResult readObject(const TCString& path, std::string& der, TCCommandReport& report) {
    // An empty file counts as a load failure too, so no empty object is sent.
    if (readWholeFile(path, der) && !der.empty())
        return 0;
    report.setResult(
        kJcmpFileLoadError,
        tcs::format("%s: %s", BLIB_GetTextMessage(kJcmpFileLoadError).c_str(), path.c_str()));
    return kJcmpFileLoadError;
}

// Reports the object's size (also when the buffer was too small for it) and writes it to --out;
// the report keeps the service's result unless the file cannot be written.
void reportObject(const TCClientOptions& options, TResult code,
                  const std::vector<unsigned char>& buffer, int size, TCCommandReport& report) {
    // After another error size may still be the capacity set before the call, say 4096, so 0 is
    // reported instead.
    report.addNumber("size", isErrorCode(code) && code != kJcmpBufferTooSmall ? 0 : size);
    // With no path or after an error nothing is written, so an existing output file stays
    // untouched.
    if (options.outFile.empty() || isErrorCode(report.code()))
        return;
    // A write failure replaces the code and message, but the size added above stays in the report.
    if (isErrorCode(writeBuff(options.outFile, buffer.data(), static_cast<std::size_t>(size))))
        report.setResult(kJcmpFileSaveError,
                         tcs::format("%s: %s", BLIB_GetTextMessage(kJcmpFileSaveError).c_str(),
                                     options.outFile.c_str()));
}

void registerObject(TCjCMPClient& client, const TCClientOptions& options, TCCommandReport& report) {
    std::string der;
    if (isErrorCode(readObject(options.objectFile, der, report)))
        return;
    const TResult code = client.registerObject(reinterpret_cast<const unsigned char*>(der.data()),
                                               static_cast<int>(der.size()), options.objectType,
                                               options.ignoreSimilar);
    report.setResult(code, resultMessage(client, code));
}

void issueObject(TCjCMPClient& client, const TCClientOptions& options, TCCommandReport& report) {
    std::string der;
    if (isErrorCode(readObject(options.objectFile, der, report)))
        return;
    // With neither flag set the call gets a null pointer instead of this structure.
    TCIssueOptions issueOptions;
    if (options.fullChain)
        issueOptions.flags |= kIssueFullChain;
    if (options.includeServiceCerts)
        issueOptions.flags |= kIssueIncludeServiceCerts;
    // The capacity must be positive: the cast would turn a negative one into a huge size.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(options.capacity));
    int outType = 0;
    int size = options.capacity;
    const TResult code =
        client.issueObject(options.objectType, reinterpret_cast<const unsigned char*>(der.data()),
                           static_cast<int>(der.size()), outType, buffer.data(), size,
                           issueOptions.flags ? &issueOptions : nullptr);
    report.setResult(code, resultMessage(client, code));
    // Added after a failure as well; it is then 0 unless the call set it.
    report.addNumber("type", outType);
    reportObject(options, code, buffer, size, report);
}

void getStatus(TCjCMPClient& client, const TCClientOptions& options, TCCommandReport& report) {
    // Both outputs are reported whatever the code, so after a failed call they are 0 and empty
    // unless the call filled them.
    int value = 0;
    TCString description;
    const TResult code =
        client.getStatus(options.objectClass, options.objectId, value, &description);
    report.setResult(code, resultMessage(client, code));
    report.addNumber("value", value);
    report.addText("description", description);
}

void loadObject(TCjCMPClient& client, const TCClientOptions& options, TCCommandReport& report) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(options.capacity));
    int size = options.capacity;
    const TResult code =
        client.loadObject(options.objectClass, options.objectId, buffer.data(), size);
    report.setResult(code, resultMessage(client, code));
    reportObject(options, code, buffer, size, report);
}

void readRestrictions(TCjCMPClient& client, const TCClientOptions& options,
                      TCCommandReport& report) {
    // The call works on a copy, as the options are const; the report shows the word as the call
    // left it.
    std::uint32_t word = options.word;
    const TResult code = client.getIssuingRestrictions(word);
    report.setResult(code, resultMessage(client, code));
    // The unsigned word widens to long long without a sign change: 0xFFFFFFFF is reported as
    // 4294967295, not -1.
    report.addNumber("word", word);
}

}  // namespace

// Expects one of the five commands below; another one leaves the report as it was.
void runSingleOperation(const TCClientOptions& options, TCCommandReport& report) {
    TCjCMPClient client;
    client.setBaseUrl(options.url);
    switch (options.command) {
        case TCClientCommand::Register:
            registerObject(client, options, report);
            break;
        case TCClientCommand::Issue:
            issueObject(client, options, report);
            break;
        case TCClientCommand::Status:
            getStatus(client, options, report);
            break;
        case TCClientCommand::Load:
            loadObject(client, options, report);
            break;
        case TCClientCommand::Restrictions:
            readRestrictions(client, options, report);
            break;
        default:
            break;
    }
}
