// Certificate profiles of the configuration ("core\profiles") and the defaults that go with them.
//
// One profile element (its element name is free, "profile" by custom):
//   <profile id="102" name="Администратор центра сертификации" lifeDays="365"
//            keyUsage="digitalSignature,nonRepudiation" roles="25" critical="false"
//            admin="true" default="false"/>
//   id        the profile number, required, > 0 (the certificate policy <arc>.1.<id>)
//   name      the Russian caption, translated when shown (getProfileCaptionInt)
//   lifeDays  certificate lifetime in days; 0 or absent = the default (pfSetDefCertLifeDays)
//   keyUsage  key-usage names as OpenSSL writes them, comma-separated
//   roles     role flag bits (<arc>.2.<bit>), comma-separated decimal bit numbers
//   critical  keys critical for the system (their loss stops the service)
//   admin     an administrator's profile
//   default   the profile new requests take when none is asked for
#pragma once

#include "pkicore/xmlnode.h"

#include <baselib/result.h>
#include <baselib/types.h>

#include <cstdint>
#include <memory>
#include <vector>

class TCXProfileDescriptor {
  public:
    int id = 0;
    TCString name;
    TCString policyOid;
    int lifeDays = 0;
    TCString keyUsage;
    std::uint32_t roleFlags = 0;  // bit B set for role <arc>.2.B
    bool critical = false;
    bool admin = false;
    bool isDefault = false;

    // The lifetime to use: lifeDays, or the default lifetime when it is 0.
    int effectiveLifeDays() const;
};

// Fills the descriptor from a profile element: 1 when it describes a profile, 0 when it does
// not (no id, id not a positive number); the caller then discards it.
int initProfile(const TCXMLNode& node, TCXProfileDescriptor& descriptor);
// Takes the descriptor over. A profile of the same number replaces the earlier one (descriptors
// handed out stay valid until clearXProfiles). Thread-safe.
void registerXProfile(std::unique_ptr<TCXProfileDescriptor> descriptor);
// Picks the default profile: the one marked default, else the lowest number. Returns its number,
// 0 when no profile is registered.
int initDefaultProfile();
int getDefaultProfileID();
// The registered profile of that number, null when none.
const TCXProfileDescriptor* getXProfileInt(int id);
std::vector<int> getXProfileIDs();
// The profile's caption in the user's language; for an unknown number "Профиль %d", for 0 or a
// negative one "Без профиля".
TCString getProfileCaptionInt(int id);
// Forgets every profile (tests, reloading).
void clearXProfiles();

// Default certificate lifetime in days (365 until set); values below 1 are refused (false).
bool pfSetDefCertLifeDays(int days);
int pfGetDefCertLifeDays();

// The kinds of keys a key change makes: "app\newKeys", items separated by ',' or ';', each
// "purpose:profile" or "purpose" (purposes "sign", "exchange"). Returns the number of items.
struct TLyXNewKeysItem {
    TCString purpose;
    int profileId = 0;  // 0 = the certificate's own profile
};
int initNewKeysItemList(const TCString& text);
std::vector<TLyXNewKeysItem> getNewKeysItemList();

// Registers every child of a "core\profiles" node (initProfile, registerXProfile) and picks the
// default. kLyXNoProfileSection when node is null; *registered (when given) gets the count.
TResult LyX_LoadProfiles(const TCXMLNode* profilesNode, int* registered = nullptr);
