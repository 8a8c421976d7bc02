// A string field of a wire record: capacity N, at most N single-byte
// characters (code page 1252). Held inline with its length so a record is
// copied whole and decoding never allocates.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvanta {

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= 255, "the length travels in one byte");

 public:
  static constexpr std::size_t capacity = N;

  constexpr ShortString() = default;
  explicit ShortString(std::string_view text) { assign(text); }

  // Longer text is cut to the capacity, as every string copied into a
  // record field is.
  void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    if (length_ > 0) std::memcpy(chars_, text.data(), length_);
    std::memset(chars_ + length_, 0, N - length_);
  }
  ShortString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  std::string_view view() const { return std::string_view(chars_, length_); }
  std::string str() const { return std::string(chars_, length_); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint8_t length_ = 0;
  char chars_[N] = {};
};

}  // namespace orvanta
