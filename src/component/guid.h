// Globally unique identifiers: 16-byte values written in their usual text
// form "{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}". Parsing and formatting are
// constexpr so identifiers are written down once, as text, and checked when
// the code compiles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::com {

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};
  constexpr bool operator==(const GUID&) const = default;
};
using IID = GUID;
using CLSID = GUID;

namespace detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// `count` hex digits from text[at]; false on anything else.
constexpr bool ReadHex(std::string_view text, size_t at, size_t count, uint32_t& out) {
  out = 0;
  for (size_t i = 0; i < count; ++i) {
    int d = HexDigit(text[at + i]);
    if (d < 0) return false;
    out = out * 16 + static_cast<uint32_t>(d);
  }
  return true;
}
}  // namespace detail

// Exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hex digits of either case.
constexpr bool ParseGuid(std::string_view text, GUID& out) {
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  uint32_t v = 0;
  if (!detail::ReadHex(text, 1, 8, v)) return false;
  out.Data1 = v;
  if (!detail::ReadHex(text, 10, 4, v)) return false;
  out.Data2 = static_cast<uint16_t>(v);
  if (!detail::ReadHex(text, 15, 4, v)) return false;
  out.Data3 = static_cast<uint16_t>(v);
  constexpr size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8; ++i) {
    if (!detail::ReadHex(text, kByteAt[i], 2, v)) return false;
    out.Data4[i] = static_cast<uint8_t>(v);
  }
  return true;
}

// For identifiers written in the code: a malformed one does not compile.
consteval GUID MakeGuid(std::string_view text) {
  GUID g;
  if (!ParseGuid(text, g)) throw "malformed GUID";
  return g;
}

// Upper-case hex with braces.
constexpr std::string GuidText(const GUID& g) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "{";
  auto put = [&](uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
  };
  put(g.Data1, 8);
  out += '-';
  put(g.Data2, 4);
  out += '-';
  put(g.Data3, 4);
  out += '-';
  for (size_t i = 0; i < 8; ++i) {
    if (i == 2) out += '-';
    put(g.Data4[i], 2);
  }
  out += '}';
  return out;
}

}  // namespace orvanta::com
