// Printable request forms ("printKeys.xcfg"): an HTML template per profile and object class.
//
//   <printForms>
//     <form profile="0" class="3" title="Заявка на сертификат"><![CDATA[ ...HTML... ]]></form>
//   </printForms>
// profile 0 is the form for every profile without its own; class is the object class (3 bare
// request, 8 signed request). The template holds fields "%NAME%" (e.g. %OWNER%, %KEYID%) that
// fillProfilePrint replaces with HTML-escaped values; "%%" is one "%".
#pragma once

#include "pkicore/xmlnode.h"

#include <baselib/types.h>

#include <map>
#include <optional>

struct TLyXProfilePrint {
    int profileId = 0;
    int objectClass = 0;
    TCString title;
    TCString html;
};

// Takes every form of the root (replacing forms of the same profile and class); returns how many.
int initXMLProfilePrints(const TCXMLNode& root);
// The form for the profile and class, else the general form (profile 0) of the class.
std::optional<TLyXProfilePrint> getXMLProfilePrint(int profileId, int objectClass);
// The template with its fields filled; unknown fields become empty.
TCString fillProfilePrint(const TCString& html, const std::map<TCString, TCString>& fields);
void clearXMLProfilePrints();
