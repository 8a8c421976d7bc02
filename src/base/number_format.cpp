/*
 * Converts doubles and integers to text and back through std::to_chars and std::from_chars. The
 * general and fixed formats share one path: toDecimal rounds the magnitude to significant digits,
 * its exponent decides between plain and scientific notation, and the sign goes on separately. The
 * parsers trim blanks, take the sign off by hand, insist that the rest is consumed to its last
 * character, and write the result only on success. No state is kept between calls, so they can
 * come in any order.
 */
#include "base/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace orvanta {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Decimal digits and exponent of |value| rounded to `digits` significant
// digits: value ~ 0.d1d2d3... x 10^(exponent+1), i.e. d1 is at 10^exponent.
struct Decimal {
  std::string digits;  // exactly `digits` characters, no dot
  int exponent = 0;
};

// Callers sort out NaN, infinity and zero first; the text of an infinity has no 'e' for the search
// below to find. 1234.5 with 3 digits prints as "1.23e+03" and gives digits "123", exponent 3. A
// carry shows in the exponent: 999.6 becomes "100" with exponent 3, not 2.
Decimal toDecimal(double magnitude, int digits) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, digits - 1);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  Decimal d;
  size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits.push_back(text[i]);
  int exp = 0;
  // from_chars accepts a minus sign but no plus, so a '+' is stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp);
  d.exponent = exp;
  return d;
}

// Trailing zeros go, but one digit stays. `exponentDigits` is a minimum width: digits "120" with
// exponent 5 give "1.2E+05" for width 2 and "1.2E+5" for width 0.
std::string scientific(bool negative, const Decimal& d, int exponentDigits) {
  std::string mantissa = d.digits;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::string out = negative ? "-" : "";
  out += mantissa[0];
  if (mantissa.size() > 1) {
    out += '.';
    out.append(mantissa, 1, std::string::npos);
  }
  out += 'E';
  out += d.exponent < 0 ? '-' : '+';
  std::string e = std::to_string(std::abs(d.exponent));
  while (static_cast<int>(e.size()) < exponentDigits) e.insert(e.begin(), '0');
  return out + e;
}

}  // namespace

int64_t roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  double r = std::nearbyint(value);  // the default rounding mode: to nearest, ties to even
  // The limit is 2^63, one above the largest int64_t, hence >= and not >. The cast below is
  // undefined for a value out of range, so both ends must return before it.
  if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

std::string formatGeneral(double value, int precision, int exponentDigits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero compares equal too and comes out without a sign.
  if (value == 0) return "0";
  bool negative = value < 0;
  Decimal d = toDecimal(std::fabs(value), precision);
  // The exponent tested is the one after rounding: 999.6 at precision 3 has become 1.00 x 10^3 and
  // prints as "1E+03". The lower limit looks at the unrounded value.
  if (d.exponent >= precision || std::fabs(value) < 0.00001) return scientific(negative, d, exponentDigits);
  std::string out = negative ? "-" : "";
  std::string digits = d.digits;
  if (d.exponent >= 0) {
    // The first exponent + 1 digits stand before the point: 12.34 at precision 3 is "123" with
    // exponent 1, so "12" and then "3".
    out.append(digits, 0, static_cast<size_t>(d.exponent + 1));
    std::string frac = digits.substr(static_cast<size_t>(d.exponent + 1));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) out += "." + frac;
  } else {
    // Zeros between the point and the first digit: 0.05 is "500" with exponent -2, so one zero,
    // then "500", trimmed to "05" for "0.05".
    std::string frac(static_cast<size_t>(-d.exponent - 1), '0');
    frac += digits;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += "0." + frac;
  }
  return out;
}

std::string formatFixed(double value, int precision, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  double magnitude = std::fabs(value);
  bool negative = value < 0;
  if (magnitude != 0) {
    Decimal probe = toDecimal(magnitude, precision);
    // Width 0 leaves the exponent unpadded: 123456789 at precision 8 gives "1.2345679E+8".
    if (probe.exponent >= precision) return scientific(negative, probe, 0);
  }
  // One rounding, to whichever is coarser: `precision` significant digits or
  // `decimals` places.
  char buf[400];
  std::string text;
  if (magnitude == 0) {
    text = "0";
  } else {
    Decimal probe = toDecimal(magnitude, precision);
    // Places the precision still allows after the integer part. For 1234.5678 at precision 8 the
    // exponent is 3, leaving 4 places; with 6 decimals asked, it is rounded to 4 and padded to
    // "1234.567800".
    int placesForPrecision = precision - 1 - probe.exponent;
    int places = placesForPrecision < decimals ? placesForPrecision : decimals;
    if (places >= 0) {
      auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, places);
      text.assign(buf, res.ptr);
    } else {
      // Rounding left of the point: round the significant digits, then pad.
      Decimal d = toDecimal(magnitude, precision);
      text = d.digits;
      text.resize(static_cast<size_t>(d.exponent + 1), '0');
    }
  }
  // Pad to the requested decimals.
  size_t dot = text.find('.');
  int have = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  if (have < decimals) {
    if (dot == std::string::npos) text += '.';
    text.append(static_cast<size_t>(decimals - have), '0');
  }
  // A negative value that rounded to nothing loses its sign: -0.004 with 2 decimals is "0.00".
  bool allZero = text.find_first_not_of("0.") == std::string::npos;
  return (negative && !allZero ? "-" : "") + text;
}

std::string formatThreeDecimals(double value) {
  if (std::isnan(value) || std::isinf(value)) return formatGeneral(value);
  // Room for the largest double: 309 integer digits, the point and three decimals.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 3);
  std::string text(buf, res.ptr);
  bool allZero = text.find_first_not_of("0.") == std::string::npos;
  return (value < 0 && !allZero ? "-" : "") + text;
}

std::string intToStr(int64_t value) { return std::to_string(value); }

bool parseDouble(std::string_view text, double& out) {
  std::string_view s = trimBlanks(text);
  if (s.empty()) return false;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Only digits, one point and an exponent: from_chars alone would also take
  // "inf" and "nan".
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return false;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Both checks count: "1e999" fails by its error code, "12,5" because reading stops at the comma.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  if (!std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

bool parseInt32(std::string_view text, int32_t& out) {
  std::string_view s = trimBlanks(text);
  if (s.empty()) return false;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Refuses a bare "$" or "0x" and a sign after the prefix, as in "$-1".
  if (s.empty() || !std::isxdigit(static_cast<unsigned char>(s.front()))) return false;
  // 64 bits wide, so values just past 32 bits reach the range checks below; still longer ones fail
  // in from_chars.
  uint64_t v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  if (base == 16 && !negative) {
    // Hexadecimal spells the 32-bit pattern: $FFFFFFFF is -1.
    if (v > 0xFFFFFFFFull) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  // The negative side reaches one further, and the negation is done in 64 bits because 2147483648
  // does not fit an int32_t. Signed hexadecimal lands here as well: "-$80000000" is the minimum,
  // "-$FFFFFFFF" fails.
  if (negative ? v > 2147483648ull : v > 2147483647ull) return false;
  out = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

int32_t strToIntDef(std::string_view text, int32_t fallback) {
  int32_t v = fallback;
  return parseInt32(text, v) ? v : fallback;
}

}  // namespace orvanta
