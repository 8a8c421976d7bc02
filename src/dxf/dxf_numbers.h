// Number conversions of DXF value lines. Always "." as the decimal separator,
// no locale; inline because the reader converts millions of them.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvanta::dxf {

namespace detail {
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool digit(char c) { return static_cast<unsigned>(c - '0') <= 9; }

// The value of eight (four) decimal digits at p, all tested at once; false
// when any is not a digit.
inline bool eight_digits(const char* p, uint32_t& out) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  const uint64_t d = v - 0x3030303030303030ULL;
  if (((v + 0x4646464646464646ULL) | d) & 0x8080808080808080ULL) return false;
  // Pairs, then fours, then all eight (the first digit is the lowest byte).
  uint64_t x = d * 10 + (d >> 8);
  x = (((x & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((x >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
  out = static_cast<uint32_t>(x);
  return true;
}
inline bool four_digits(const char* p, uint32_t& out) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  const uint32_t d = v - 0x30303030u;
  if (((v + 0x46464646u) | d) & 0x80808080u) return false;
  const uint32_t x = d * 10 + (d >> 8);
  out = (x & 0xFF) * 100 + ((x >> 16) & 0xFF);
  return true;
}
}  // namespace detail

// Leading blanks, an optional sign, decimal digits, nothing after them.
inline bool parse_dxf_int(std::string_view s, int32_t& out) {
  const char* p = s.data();
  const char* e = p + s.size();
  while (p < e && detail::is_blank(*p)) ++p;
  bool negative = false;
  if (p < e && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (p == e) return false;
  int64_t v = 0;
  for (; p < e; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Blanks around, optional sign, digits with an optional "." fraction (at
// least one digit in all) and an optional exponent. No "inf" or "nan"; a
// value beyond the double range fails, one below it reads as zero.
inline bool parse_dxf_real(std::string_view s, double& out) {
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = s.data();
  const char* e = p + s.size();
  while (p < e && detail::is_blank(*p)) ++p;
  while (e > p && detail::is_blank(e[-1])) --e;
  bool negative = false;
  if (p < e && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* number = p;

  // Common case first: at most 19 characters of digits and one ".", which
  // cannot overflow the 64-bit mantissa. Writers put six or more decimals
  // on every coordinate: the fraction goes eight and four digits at a time.
  if (e - p <= 19) {
    uint64_t mantissa = 0;
    const char* q = p;
    for (; q < e && detail::digit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    auto digit_count = q - p;
    std::ptrdiff_t decimals = 0;
    if (q < e && *q == '.') {
      const char* fraction = ++q;
      uint32_t chunk;
      while (e - q >= 8 && detail::eight_digits(q, chunk)) {
        mantissa = mantissa * 100000000 + chunk;
        q += 8;
      }
      if (e - q >= 4 && detail::four_digits(q, chunk)) {
        mantissa = mantissa * 10000 + chunk;
        q += 4;
      }
      for (; q < e && detail::digit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
      decimals = q - fraction;
      digit_count += decimals;
    }
    if (q == e && digit_count > 0 && mantissa < (uint64_t{1} << 53) && decimals <= 22) {
      // Both operands exact: one correctly rounded operation.
      const double v = static_cast<double>(mantissa) / powers[decimals];
      out = negative ? -v : v;
      return true;
    }
  }

  uint64_t mantissa = 0;
  int digits = 0;       // significant digits kept in the mantissa
  int scale = 0;        // power of ten to apply to the mantissa
  bool any_digit = false;
  bool exact = true;    // every digit fitted in the mantissa
  for (; p < e && static_cast<unsigned>(*p - '0') <= 9; ++p) {
    any_digit = true;
    if (digits < 19) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      if (mantissa != 0) ++digits;
    } else {
      ++scale;
      exact = false;
    }
  }
  if (p < e && *p == '.') {
    ++p;
    for (; p < e && static_cast<unsigned>(*p - '0') <= 9; ++p) {
      any_digit = true;
      if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (mantissa != 0) ++digits;
        --scale;
      } else {
        exact = false;
      }
    }
  }
  if (!any_digit) return false;
  if (p < e && (*p == 'e' || *p == 'E')) {
    ++p;
    bool exp_negative = false;
    if (p < e && (*p == '-' || *p == '+')) exp_negative = *p++ == '-';
    if (p == e) return false;
    int exponent = 0;
    for (; p < e; ++p) {
      const unsigned d = static_cast<unsigned char>(*p) - '0';
      if (d > 9) return false;
      if (exponent < 100000) exponent = exponent * 10 + static_cast<int>(d);
    }
    scale += exp_negative ? -exponent : exponent;
  }
  if (p != e) return false;
  double v;
  if (exact && mantissa < (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    v = static_cast<double>(mantissa);
    v = scale < 0 ? v / powers[-scale] : v * powers[scale];
  } else if (mantissa == 0) {
    v = 0.0;
  } else {
    const auto r = std::from_chars(number, e, v);
    if (r.ec == std::errc::result_out_of_range) {
      if (scale + digits > 0) return false;  // too large
      v = 0.0;                               // too small: zero
    } else if (r.ec != std::errc() || r.ptr != e) {
      return false;
    }
  }
  out = negative ? -v : v;
  return true;
}

}  // namespace orvanta::dxf
