/*
 * Holds key bytes in a vector and overwrites them with OPENSSL_cleanse before a buffer is dropped
 * or cut short. Changes of content build the new buffer first, then go through clear.
 */
#include "pkicore/basekey.h"

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

TCSBaseKey& TCSBaseKey::operator=(const TCSBaseKey& other) {
    if (this != &other) {
        assign(other.data(), other.length());
    }
    return *this;
}

TCSBaseKey::TCSBaseKey(TCSBaseKey&& other) noexcept : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
}

TCSBaseKey& TCSBaseKey::operator=(TCSBaseKey&& other) noexcept {
    if (this != &other) {
        clear();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

void TCSBaseKey::assign(const void* data, std::size_t length) {
    // A fresh buffer: the old one is wiped, never reallocated with the key still in it.
    std::vector<std::uint8_t> fresh(length, 0);
    // Null data with a nonzero length leaves a key of that many zero bytes. Copying before clear
    // also lets data point into this key's own buffer.
    if (data != nullptr && length != 0) {
        std::memcpy(fresh.data(), data, length);
    }
    clear();
    bytes_ = std::move(fresh);
}

void TCSBaseKey::setLength(std::size_t length) {
    // Shrinking wipes the cut tail first, as resize would leave it in memory.
    if (length <= bytes_.size()) {
        OPENSSL_cleanse(bytes_.data() + length, bytes_.size() - length);
        bytes_.resize(length);
        return;
    }
    std::vector<std::uint8_t> grown(length, 0);
    if (!bytes_.empty()) {
        std::memcpy(grown.data(), bytes_.data(), bytes_.size());
    }
    clear();
    bytes_ = std::move(grown);
}

void TCSBaseKey::clear() {
    if (!bytes_.empty()) {
        OPENSSL_cleanse(bytes_.data(), bytes_.size());
    }
    bytes_.clear();
}

bool TCSBaseKey::operator==(const TCSBaseKey& other) const {
    // Lengths must match first, since CRYPTO_memcmp reads the same count from both buffers; its
    // time does not depend on where they differ.
    return bytes_.size() == other.bytes_.size() &&
           CRYPTO_memcmp(bytes_.data(), other.bytes_.data(), bytes_.size()) == 0;
}
