// Value types of extensions: how the value of an identifier's extension is edited and shown.
//
//   0 "none"   1 "string"  2 "utf8"   3 "integer"  4 "boolean"  5 "oid"   6 "octets"
//   7 "date"   8 "bits"    9 "name"  10 "eku"     11 "policy"
// The numbers are the ones the "ekuValue" attribute of an identifier file gives (hexadecimal).
#pragma once

#include <baselib/types.h>

enum TLyXValueType : int {
    xvtNone = 0,
    xvtString = 1,
    xvtUtf8 = 2,
    xvtInteger = 3,
    xvtBoolean = 4,
    xvtOid = 5,
    xvtOctets = 6,
    xvtDate = 7,
    xvtBits = 8,
    xvtName = 9,
    xvtEku = 10,
    xvtPolicy = 11,
};

// The type of a name (case-insensitive); xvtNone for an unknown name.
int xvtByName(const TCString& name);
// The name of a type; "none" for an unknown number.
TCString xvtByType(int type);
