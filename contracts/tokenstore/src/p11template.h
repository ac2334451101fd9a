// An attribute template that owns its values.
#pragma once

#include <p11-kit/pkcs11.h>

#include <utility>
#include <vector>

#include "tokenstore/p11token.h"

class TCP11Template {
  public:
    TCP11Template& add(CK_ATTRIBUTE_TYPE type, const void* data, std::size_t size);
    TCP11Template& addBool(CK_ATTRIBUTE_TYPE type, bool value);
    TCP11Template& addUlong(CK_ATTRIBUTE_TYPE type, CK_ULONG value);
    TCP11Template& addText(CK_ATTRIBUTE_TYPE type, const TCString& value);
    TCP11Template& addBytes(CK_ATTRIBUTE_TYPE type, const TCP11Bytes& value);

    // The attributes, pointing into this template; valid until it changes.
    CK_ATTRIBUTE_PTR attributes();
    CK_ULONG count() const { return static_cast<CK_ULONG>(values_.size()); }

  private:
    std::vector<std::pair<CK_ATTRIBUTE_TYPE, TCP11Bytes>> values_;
    std::vector<CK_ATTRIBUTE> attributes_;
};

// The search template of a filter.
TCP11Template templateOf(const TCP11ObjectFilter& filter);
