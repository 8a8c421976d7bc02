/*
 * Checks the two number parsers, parse_dxf_real and parse_dxf_int, through their bool result and
 * their output argument. One test compares random values with strtod; the other two walk tables of
 * accepted and rejected spellings. For a rejected text just the return value is checked, so the
 * value column means nothing on those rows.
 */
#include "dxf/dxf_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace orvanta::dxf {
namespace {

TEST(DxfNumbers, RealsConvertExactlyAsTheStandardLibrary) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> wide(-1e7, 1e7);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    // The remainder is cast to int before 20 is taken off, since rng() is unsigned and would wrap
    // below zero. Exponents run from -20 to 19.
    const double v = wide(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
    const char* formats[] = {"%.6f", "%.17g", "%.3e", "%.10f"};
    std::snprintf(text, sizeof text, formats[i % 4], v);
    double got = 0;
    ASSERT_TRUE(parse_dxf_real(text, got)) << text;
    // Compared without tolerance: a result one bit off strtod's fails.
    ASSERT_EQ(got, std::strtod(text, nullptr)) << text;
  }
}

TEST(DxfNumbers, RealSyntax) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1", true, 1},          {" -2.5 ", true, -2.5},  {"+.5", true, 0.5},
      {"1.", true, 1},         {"1e3", true, 1000},     {"1.5E-2", true, 0.015},
      {"-0", true, -0.0},      {"1e-400", true, 0},     {"12345678901234567890123", true, 1.2345678901234568e22},
      {"", false, 0},          {".", false, 0},         {"-", false, 0},
      {"1,5", false, 0},       {"1e", false, 0},        {"1e+", false, 0},
      {"1e999", false, 0},     {"inf", false, 0},       {"nan", false, 0},
      {"0x10", false, 0},      {"1..2", false, 0},      {"1 2", false, 0},
      // Fractions read several digits at once: a stray character anywhere
      // in such a run, or just past the digits, still fails.
      {"1.1234567/", false, 0}, {"1.123:5678", false, 0}, {"2.12345678 9", false, 0},
      {"3.1234", true, 3.1234}, {"-0.123456789012", true, -0.123456789012},
  };
  for (const Case& c : cases) {
    double got = 123;
    EXPECT_EQ(parse_dxf_real(c.text, got), c.ok) << c.text;
    if (c.ok) {
      // -0.0 equals 0 here, so the sign of the "-0" row is not tested.
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
}

TEST(DxfNumbers, IntegerSyntax) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Blanks may lead but not trail, unlike reals, where " -2.5 " passes. One past INT32_MAX is
  // refused, not wrapped.
  const Case cases[] = {
      {"0", true, 0},           {"  62", true, 62},       {"-5", true, -5},
      {"+7", true, 7},          {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"0 ", false, 0},         {"", false, 0},
      {"  ", false, 0},         {"1.0", false, 0},        {"$10", false, 0},
  };
  for (const Case& c : cases) {
    int32_t got = 99;
    EXPECT_EQ(parse_dxf_int(c.text, got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace orvanta::dxf
