/*
 * Pins down how numbers are rounded, printed and parsed, with tables of inputs and exact results.
 * Ties go to the even neighbour, and values too large for the integer type stop at its limits.
 * Parsing must use up the whole text apart from spaces around it, and must leave the caller's
 * variable alone when it fails.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace orvanta;

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  struct Case { double in; int64_t out; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {8.5, 8}, {11.5, 12}, {-7.2, -7}, {1e30, INT64_MAX}};
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(RoundToInt, RoundsLikeRoundHalfEvenAndSaturates) {
  // 0.49999999999999994 is the largest double below one half. Adding 0.5 to it gives exactly 1.0,
  // so rounding by adding a half and cutting off would return 1 instead of 0.
  for (double v : {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999999999999994, -0.49999999999999994, 2.4999, 1e6 + 0.5,
                   1e6 + 1.5, -123456.5, 2147483646.5, -2147483647.5, 2147483647.0, -2147483648.0}) {
    EXPECT_EQ(roundToInt(v), roundHalfEven(v)) << v;
  }
  // 2147483647.5 is a tie whose even neighbour, 2147483648, no longer fits, so the result stays at
  // INT32_MAX.
  struct Case { double in; int32_t out; } cases[] = {
      {1e12, INT32_MAX}, {2147483647.5, INT32_MAX}, {-1e12, INT32_MIN}, {-2147483648.5, INT32_MIN},
      {HUGE_VAL, INT32_MAX}, {-HUGE_VAL, INT32_MIN}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
}

TEST(FormatGeneral, ThreeSignificantDigits) {
  // The form is chosen after rounding: 999.6 becomes 1000 at three digits, which needs four
  // places, so it prints as 1E+03, while 999.4 stays 999.
  struct Case { double in; const char* out; } cases[] = {
      {1, "1"}, {1.25, "1.25"}, {1.5625, "1.56"}, {100, "100"}, {566.0 / 1200, "0.472"},
      {5, "5"}, {0.2, "0.2"}, {0.8, "0.8"}, {999.4, "999"}, {1234, "1.23E+03"},
      {0.00001234, "0.0000123"}, {0.000001, "1E-06"}, {-2.5, "-2.5"}, {0, "0"}, {999.6, "1E+03"}};
  for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.in), c.out) << c.in;
}

TEST(FormatFixed, EightSignificantDigitsAndDecimals) {
  // Significant digits are cut first and decimals filled afterwards: 405123.456 keeps eight digits
  // as 405123.46 and is then padded to 405123.460. A value that rounds to zero loses its minus
  // sign.
  struct Case { double in; int decimals; const char* out; } cases[] = {
      {0, 0, "0"}, {12.345, 0, "12"}, {12.5, 0, "12"}, {13.5, 0, "14"}, {12.345, 2, "12.35"},
      {-3.25, 3, "-3.250"}, {12345.6789, 3, "12345.679"}, {12345.6789, 4, "12345.6790"},
      {0.0004, 2, "0.00"}, {-0.0004, 2, "0.00"}, {123456789.0, 0, "1.2345679E+8"},
      {99999999.0, 0, "99999999"}, {405123.456, 3, "405123.460"}};
  for (const auto& c : cases) EXPECT_EQ(formatFixed(c.in, 8, c.decimals), c.out) << c.in;
}

TEST(FormatThreeDecimals, PathFilePattern) {
  EXPECT_EQ(formatThreeDecimals(100), "100.000");
  EXPECT_EQ(formatThreeDecimals(200.5), "200.500");
  EXPECT_EQ(formatThreeDecimals(-3.25), "-3.250");
  EXPECT_EQ(formatThreeDecimals(7), "7.000");
  EXPECT_EQ(formatThreeDecimals(0.1234), "0.123");
  EXPECT_EQ(formatThreeDecimals(-0.0001), "0.000");
  EXPECT_EQ(formatThreeDecimals(1e12), "1000000000000.000");
}

TEST(ParseDouble, PointOnlyWhateverTheLocale) {
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale, when the machine has it
  struct Case { const char* in; bool ok; double out; } cases[] = {
      {"12.5", true, 12.5}, {" -3.25 ", true, -3.25}, {"+7", true, 7}, {"1e3", true, 1000},
      {".5", true, 0.5}, {"5.", true, 5}, {"12,5", false, 0}, {"", false, 0}, {"  ", false, 0},
      {"inf", false, 0}, {"nan", false, 0}, {"1.2.3", false, 0}, {"12a", false, 0}, {"-", false, 0},
      {"1e999", false, 0}};
  for (const auto& c : cases) {
    // No expected result is -99, so this value shows whether a failed parse wrote to v.
    double v = -99;
    EXPECT_EQ(parseDouble(c.in, v), c.ok) << c.in;
    EXPECT_EQ(v, c.ok ? c.out : -99) << c.in;
  }
  // The locale belongs to the whole process, so a comma locale left in place would reach later
  // tests.
  std::setlocale(LC_ALL, "C");
}

TEST(ParseInt32, DecimalAndHexadecimal) {
  // Hexadecimal fills the 32 bits as they stand, so $FFFFFFFF is -1, while the decimal 2147483648
  // is one past INT32_MAX and fails.
  struct Case { const char* in; bool ok; int32_t out; } cases[] = {
      {"800", true, 800}, {"0x400", true, 1024}, {"$400", true, 1024}, {"0X1f", true, 31},
      {"-12", true, -12}, {" 42 ", true, 42}, {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"$FFFFFFFF", true, -1},
      {"abc", false, 0}, {"", false, 0}, {"0x", false, 0}, {"12.5", false, 0}, {"1 2", false, 0}};
  for (const auto& c : cases) {
    int32_t v = -99;
    EXPECT_EQ(parseInt32(c.in, v), c.ok) << c.in;
    EXPECT_EQ(v, c.ok ? c.out : -99) << c.in;
  }
  EXPECT_EQ(strToIntDef("letters", 800), 800);
}
