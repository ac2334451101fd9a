// A buffer for key material (work keys, cached public keys) that is wiped when it changes or dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TCSBaseKey {
  public:
    TCSBaseKey() = default;
    TCSBaseKey(const void* data, std::size_t length) { assign(data, length); }
    TCSBaseKey(const TCSBaseKey& other) { assign(other.data(), other.length()); }
    TCSBaseKey& operator=(const TCSBaseKey& other);
    TCSBaseKey(TCSBaseKey&& other) noexcept;
    TCSBaseKey& operator=(TCSBaseKey&& other) noexcept;
    ~TCSBaseKey() { clear(); }

    // Copies the bytes in; a null data with a length gives that many zero bytes.
    void assign(const void* data, std::size_t length);
    // Resizes to length bytes (new bytes are zero); bytes beyond the new length are wiped.
    void setLength(std::size_t length);
    // Wipes and empties.
    void clear();

    std::size_t length() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }

    bool operator==(const TCSBaseKey& other) const;

  private:
    std::vector<std::uint8_t> bytes_;
};
