// The product's own object identifiers, all under one arc.
//   <arc>.1.<N>  certificate policy of profile N
//   <arc>.2.<B>  extended key usage marking role/kind flag bit B of kindFlags (0x2000000 = bit 25)
//   <arc>.3.<K>  request attributes (K numbered in requestattributes.h)
//   <arc>.4.<K>  extensions of our own
#pragma once

#define LYX_OID_ARC "2.25.153085569670005447836481349852251215139"
#define LYX_OID_PROFILE_ARC LYX_OID_ARC ".1"
#define LYX_OID_ROLE_ARC LYX_OID_ARC ".2"
#define LYX_OID_REQATTR_ARC LYX_OID_ARC ".3"
#define LYX_OID_EXTENSION_ARC LYX_OID_ARC ".4"
