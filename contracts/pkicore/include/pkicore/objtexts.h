// Display texts of status values, revocation reasons and kind flags (translated).
//
// Status values (TLyX509Base::status; bit 0x100 = blocked, shown by the caller, ignored here):
//   requests      0x1001 registered, 0x1002 under review, 0x1003 rejected, 0x1004 cancelled,
//                 0x1008 certificate issued (4104)
//   certificates  0x2001 valid, 0x2002 valid (keys due for change), 0x2003 suspended,
//                 0x2004 revoked, 0x2005 expired, 0x2007 valid (keys changed early)
//   revocations   0x3001 registered, 0x3002 carried out, 0x3003 rejected
//   anything else "Неизвестный статус (%d)"
// Revocation reasons: the CRLReason values of RFC 5280 (0..10, 7 unused).
#pragma once

#include <cstdint>
#include <string>

std::string getXStatusText(int status);
std::string getRevokedReason(int reason);
// The names of the set flags of kindflags.h, joined with ", "; empty for 0.
std::string getFlagsDescriprion(std::uint32_t flags);
