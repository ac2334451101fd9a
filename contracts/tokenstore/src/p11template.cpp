/*
 * Builds PKCS#11 attribute lists from copied values, so callers may pass temporaries. The typed
 * add methods end in the general one, which appends a type and its bytes to values_, and
 * attributes lays CK_ATTRIBUTE records over those bytes. Finish adding before asking for the
 * records: a later add is missing from them although count includes it.
 */
#include "p11template.h"

TCP11Template& TCP11Template::add(CK_ATTRIBUTE_TYPE type, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    values_.emplace_back(type, TCP11Bytes(bytes, bytes + size));
    return *this;
}

TCP11Template& TCP11Template::addBool(CK_ATTRIBUTE_TYPE type, bool value) {
    const CK_BBOOL flag = value ? CK_TRUE : CK_FALSE;
    return add(type, &flag, sizeof flag);
}

TCP11Template& TCP11Template::addUlong(CK_ATTRIBUTE_TYPE type, CK_ULONG value) {
    return add(type, &value, sizeof value);
}

TCP11Template& TCP11Template::addText(CK_ATTRIBUTE_TYPE type, const TCString& value) {
    return add(type, value.data(), value.size());
}

TCP11Template& TCP11Template::addBytes(CK_ATTRIBUTE_TYPE type, const TCP11Bytes& value) {
    return add(type, value.data(), value.size());
}

CK_ATTRIBUTE_PTR TCP11Template::attributes() {
    // Rebuilt on each call, so a pointer from an earlier call must not be used after this one.
    attributes_.clear();
    for (auto& [type, value] : values_) {
        // An empty value becomes a null pointer with length 0; the attribute itself stays in the
        // template.
        attributes_.push_back(CK_ATTRIBUTE{type, value.empty() ? nullptr : value.data(),
                                           static_cast<CK_ULONG>(value.size())});
    }
    return attributes_.empty() ? nullptr : attributes_.data();
}

TCP11Template templateOf(const TCP11ObjectFilter& filter) {
    TCP11Template result;
    // Restricts the search to token objects; session objects do not match. Each filter field that
    // is set narrows it further.
    result.addBool(CKA_TOKEN, true);
    if (filter.objectClass) {
        result.addUlong(CKA_CLASS, *filter.objectClass);
    }
    if (filter.label) {
        result.addText(CKA_LABEL, *filter.label);
    }
    if (filter.id) {
        result.addBytes(CKA_ID, *filter.id);
    }
    if (filter.application) {
        result.addText(CKA_APPLICATION, *filter.application);
    }
    return result;
}
