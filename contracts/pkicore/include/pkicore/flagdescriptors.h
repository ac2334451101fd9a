// Descriptions of the kind-flag bits ("core\sysConsts\flagDescriptors"):
//   <flagDescriptors>
//     <flag bit="25" mask="0x2000000" text="Администратор средств управления ключами"/>
//   </flagDescriptors>
// "bit" (0..31) or "mask" (hexadecimal, one bit) names the bit; "text" is the Russian text,
// translated when asked for.
#pragma once

#include "pkicore/xmlnode.h"

#include <baselib/types.h>

#include <cstdint>

// Registers every valid child; returns how many. Thread-safe.
int addXMLFBDescriptors(const TCXMLNode& node);
// The translated text of one flag bit (a mask with one bit set), empty when none is registered.
TCString getFlagBitDescription(std::uint32_t mask);
// The translated texts of every registered bit set in flags, joined with ", ".
TCString describeFlagBits(std::uint32_t flags);
