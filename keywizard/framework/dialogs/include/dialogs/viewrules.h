// Titles and decisions of the object views and the chain view, without widgets.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/types.h"

class TLyX509Base;
class TLyX509;

// Revocation lists up to this many entries are shown in full at once.
constexpr int kCrlFullViewLimit = 1000;

// gi_caption, and ", владелец - "owner"" when there is an owner (checkObject).
TCString checkObjectCaption(const TLyX509Base& object);
// The title of the "Объект" tab.
TCString objectTabTitle(const TLyX509Base& object);
// "Издатель: "owner"" or "Удостоверитель: "owner"" by the class of the object signed.
TCString signerTabTitle(int signedClass, const TLyX509Base& signer);
// A further request of reviewRequests.
TCString requestTabTitle(const TLyX509Base& request);
// The file name proposed for saving a certificate: subject serial of a CA, else the owner's name
// transliterated; ".crt".
TCString proposedCertificateFileName(const TLyX509& certificate);

// The print descriptions of the objects as one page, each object from a new sheet.
TCString printableHtml(const std::vector<const TLyX509Base*>& objects);

// Chain view: the image of a certificate from its kind flags, and the light-blue row.
int certificateImageIndex(std::uint32_t kindFlags);
bool chainRowHighlighted(std::uint32_t kindFlags);
constexpr unsigned kChainRowColour = 16313052;  // TColor: RGB DC EA F8

struct TCToolButtonState {
    bool separator;
    bool visible;
};
// Indexes of the separators to remove: those followed, past hidden buttons, by another separator.
std::vector<int> redundantSeparators(const std::vector<TCToolButtonState>& buttons);
