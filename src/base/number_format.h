// Number formats of files, wire records and labels. Every conversion uses "."
// as the decimal separator whatever the process locale: nothing here calls a
// locale-dependent C function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). Values beyond the int64 range saturate.
int64_t roundHalfEven(double value);

// Same, as a 32-bit screen coordinate (saturating); NaN gives 0. Inline:
// every point of a drawing goes through it on every repaint.
inline int32_t roundToInt(double value) {
  if (!(value > -2147483648.5)) return value != value ? 0 : INT32_MIN;
  if (!(value < 2147483647.5)) return INT32_MAX;
  // Adding and taking away 1.5 * 2^52 leaves no fraction bits: the sum is
  // rounded by the default mode, to nearest with ties to even.
  constexpr double shift = 6755399441055744.0;
  return static_cast<int32_t>((value + shift) - shift);
}

// General format with `precision` significant digits: fixed notation without
// trailing zeros while the integer part has at most `precision` digits and
// the magnitude is at least 0.00001, otherwise scientific with at least
// `exponentDigits` exponent digits ("1.23E+05"). formatGeneral(1.5625) is
// "1.56", formatGeneral(100) is "100", formatGeneral(566.0/1200) is "0.472".
std::string formatGeneral(double value, int precision = 3, int exponentDigits = 2);

// Fixed format with `precision` significant digits and `decimals` digits
// after the point (the coordinate texts: precision 8). A value whose integer
// part needs more than `precision` digits comes out in scientific notation.
std::string formatFixed(double value, int precision, int decimals);

// The pattern "0.000": at least one integer digit, exactly three decimals,
// a leading "-" for negative values, no exponent.
std::string formatThreeDecimals(double value);

// Decimal text of an integer, a minus sign for negative values.
std::string intToStr(int64_t value);

// Text to double: optional blanks around, optional sign, digits with an
// optional "." fraction and an optional exponent. Anything else (empty text,
// a comma, "inf", "nan", trailing junk) fails and leaves `out` unchanged.
bool parseDouble(std::string_view text, double& out);

// Text to 32-bit integer: optional blanks around, optional sign, then decimal
// digits, or hexadecimal after "$" or "0x". Out of range or junk fails and
// leaves `out` unchanged.
bool parseInt32(std::string_view text, int32_t& out);

// Convenience forms that return the default when the text does not convert.
int32_t strToIntDef(std::string_view text, int32_t fallback);

}  // namespace orvanta
