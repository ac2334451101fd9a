// The demo key containers, issued by a demo CA: a holder whose keys are due for change, one whose
// keys are not yet due and one with a start certificate.
#pragma once

#include "democa.h"

#include <span>
#include <string>

struct TDemoHolder {
    const char* file;        // "due.pfx", ...
    const char* commonName;  // the holder's name in the certificates
    long notBeforeDays;      // validity of the current certificates, from now
    long notAfterDays;
    bool start;           // a start certificate (signature key only)
    const char* caption;  // what the container shows, Russian (translated when printed)
};

std::span<const TDemoHolder> demoHolders();

// Makes the holder's container at path, protected with password.
TResult makeDemoContainer(const TDemoCa& ca, const TDemoHolder& holder, const std::string& path,
                          const std::string& password);
// Prints the caption, the path and the password of a container made by makeDemoContainer.
void printDemoContainer(const TDemoHolder& holder, const std::string& path,
                        const std::string& password);
