// The files of a demo CA: its PKCS#12 container and the password file beside it, readable by the
// owner only.
#pragma once

#include "democa.h"

#include <string>

// A random password of 16 letters and digits (no look-alikes); empty when the generator fails.
std::string randomDemoPassword();
// Writes a secret file readable by its owner only (atomically).
TResult writeSecretFile(const std::string& path, const std::string& text);

// Writes the CA's key and certificate into a new container protected by a fresh password, which
// goes to passwordPath.
TResult saveDemoCa(const TDemoCa& ca, const std::string& containerPath,
                   const std::string& passwordPath);
// Reads a CA back. kLyXFileRead (no password file), kLyXWrongPassword (the container does not
// open with it or holds no key and certificate).
TResult loadDemoCa(const std::string& containerPath, const std::string& passwordPath, TDemoCa& ca);
