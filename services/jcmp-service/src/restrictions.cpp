/*
 * Reads the issuing section of an INI file into TIssuingRestrictions and writes the default file.
 * Nothing is cached: each readRestrictions call opens the INI again and takes the fallback values
 * from a default-constructed structure, so kDefaultText should agree with the defaults in the
 * header.
 */
#include "restrictions.h"

#include <baselib/files.h>
#include <baselib/inifile.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kSection = "issuing";

constexpr const char* kDefaultText =
    "[issuing]\n"
    "enabled=true\n"
    "acceptStartConfirmed=true\n"
    "acceptSelfConfirmed=false\n"
    "acceptPretermChanged=true\n"
    "; startCaFile=path of a start CA certificate (PEM or DER); empty: this service's CA\n";

// Case does not matter: "TRUE", "1" and "Yes" are on. Any other value is off, "on" included, even
// where the default is true; the default serves a missing key.
bool readFlag(const TCSIniFile& ini, const char* key, bool defaultValue) {
    TCString value = ini.getString(kSection, key, defaultValue ? "true" : "false");
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "true" || value == "1" || value == "yes";
}

}  // namespace

TIssuingRestrictions readRestrictions(const std::string& path, const std::string& dataFolder) {
    const TCSIniFile ini(path);
    TIssuingRestrictions defaults;
    TIssuingRestrictions restrictions;
    restrictions.enabled = readFlag(ini, "enabled", defaults.enabled);
    restrictions.acceptStartConfirmed =
        readFlag(ini, "acceptStartConfirmed", defaults.acceptStartConfirmed);
    restrictions.acceptSelfConfirmed =
        readFlag(ini, "acceptSelfConfirmed", defaults.acceptSelfConfirmed);
    restrictions.acceptPretermChanged =
        readFlag(ini, "acceptPretermChanged", defaults.acceptPretermChanged);
    restrictions.startCaFile = ini.getString(kSection, "startCaFile");
    // With the data folder /data, "start.pem" becomes /data/start.pem. An empty value must stay
    // empty, as it selects the service's own CA.
    if (!restrictions.startCaFile.empty() && restrictions.startCaFile.front() != '/') {
        restrictions.startCaFile = makePathName(dataFolder, restrictions.startCaFile);
    }
    return restrictions;
}

TResult writeDefaultRestrictions(const std::string& path) {
    return writeBuff(path, kDefaultText, std::char_traits<char>::length(kDefaultText));
}
