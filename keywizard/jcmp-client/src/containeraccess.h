// Opening the key container the command line works on, and binding the service client to it.
#pragma once

#include "baselib/result.h"
#include "options.h"
#include "secretinput.h"

class TLyX509Csp;
class TCjCMPClient;

// The first line of a password file; false, with the reason in message, when it cannot be read.
bool readPasswordFile(const TCString& path, TCSecret& password, TCString& message);
// The container's password: from --password-file, else typed on standard input. False when
// neither can be read; message then says why.
bool readContainerPassword(const TCClientOptions& options, TCSecret& password, TCString& message);
// Loads the container; the code, with its text in message on an error.
TResult openContainer(const TCString& path, const TCSecret& password, TLyX509Csp& csp,
                      TCString& message);
// Sets the CA certificate fetched chains must verify to, when one is named.
TResult applyTrustedCa(const TCClientOptions& options, TCjCMPClient& client, TCString& message);
