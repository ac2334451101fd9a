// The service's data folder: the CA container and its password file, the issuing restrictions
// and the request database.
#pragma once

#include "jcmp_codes.h"

#include <democa.h>

#include <string>

class TJcmpDataFolder {
  public:
    explicit TJcmpDataFolder(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::string caFile() const;            // ca.pfx
    std::string caPasswordFile() const;    // ca.password (owner only)
    std::string restrictionsFile() const;  // restrictions.ini
    std::string databaseFile() const;      // jcmp.db

    // Makes what is missing: the folder (owner only), a new CA with a random password, the
    // default restrictions. Runs under a lock on jcmp.lock, so that programs starting at once on
    // an empty folder make one CA.
    TJcmpOutcome prepare() const;
    TJcmpOutcome loadCa(TDemoCa& ca) const;

  private:
    TJcmpOutcome prepareLocked() const;

    std::string path_;
};
