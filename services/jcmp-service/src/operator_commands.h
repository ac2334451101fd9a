// The operator's commands on a data folder; they work while the service runs. Each returns the
// program's exit status (0, or 1 after a message on standard error).
#pragma once

#include "data_folder.h"

#include <string>

// One line per request: id, class, key type, holder, status, registration and decision dates.
int listRequests(const TJcmpDataFolder& folder);
// Issues the certificates of the waiting requests (all, or the one with the id).
int approveRequests(const TJcmpDataFolder& folder, const std::string& id, bool all);
int rejectRequest(const TJcmpDataFolder& folder, const std::string& id);
// The CA certificate as PEM on standard output.
int printCaCertificate(const TJcmpDataFolder& folder);
// The demo holder containers issued by this CA, each with its password file NAME.password.
int writeDemoContainers(const TJcmpDataFolder& folder, const std::string& outputFolder);
