// What the library reads from a set of X509v3 extensions (a certificate's or a request's).
#pragma once

#include "pkicore/htmlview.h"
#include "pkicore/osslptr.h"

#include <cstdint>

namespace pkicore {

// The kind flags of kindflags.h that extensions give (all but self-signed).
std::uint32_t kindFlagsFromExtensions(const STACK_OF(X509_EXTENSION) * extensions);
// The profile number N of a certificate policy <arc>.1.N; -1 when there is none.
int profileFromExtensions(const STACK_OF(X509_EXTENSION) * extensions);
// One row per extension: its name (critical marked) and its value, both in the program's words
// for the common extensions, else as OpenSSL prints them.
void describeExtensions(TLyXHtmlPage& page, const STACK_OF(X509_EXTENSION) * extensions);
// The number N when `object` is <arc>.K.N for the arc given in text ("<arc>.1"), else -1.
long arcNumber(const ASN1_OBJECT* object, const char* arc);

}  // namespace pkicore
