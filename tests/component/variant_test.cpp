/*
 * Runs a table of values through CoerceVariant, checking the result code and, on success, the
 * converted value. Numbers and booleans convert among themselves when they fit, but strings are
 * never parsed as numbers here.
 */
#include "component/variant.h"

#include <gtest/gtest.h>

using namespace orvanta::com;

TEST(Variant, PropertyWritesConvertAsTheyShould) {
  int16_t key = 7;
  // True becomes -1 as an integer because VARIANT_TRUE has all bits set. 40000 exceeds the 16-bit
  // maximum of 32767, while -32768 just fits. Signed to unsigned keeps the bits, so -2147483633
  // gives 0x8000000F, yet 0x80000000 overflows going back to signed.
  struct Case {
    Variant in;
    uint16_t to;
    HRESULT hr;
    Variant out;
  } cases[] = {
      {Variant::Bool(true), VT_BOOL, S_OK, Variant::Bool(true)},
      {Variant::I4(5), VT_BOOL, S_OK, Variant::Bool(true)},  // any non-zero is true
      {Variant::I2(0), VT_BOOL, S_OK, Variant::Bool(false)},
      {Variant::Bool(true), VT_I4, S_OK, Variant::I4(-1)},
      {Variant::I4(40000), VT_I2, DISP_E_OVERFLOW, {}},
      {Variant::I4(-32768), VT_I2, S_OK, Variant::I2(-32768)},
      {Variant::UI4(0x80000000u), VT_I4, DISP_E_OVERFLOW, {}},
      {Variant::I4(-2147483633), VT_UI4, S_OK, Variant::UI4(0x8000000Fu)},  // a system colour, signed
      {Variant::I2Ref(&key), VT_I4, S_OK, Variant::I4(7)},
      {Variant::String("x"), VT_BSTR, S_OK, Variant::String("x")},
      {Variant::String("1"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::I4(1), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {Variant::Font({"Arial", -11}), VT_FONT, S_OK, Variant::Font({"Arial", -11})},
      {Variant::String("Arial"), VT_FONT, DISP_E_TYPEMISMATCH, {}},
      {Variant(), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {Variant::I2Ref(nullptr), VT_I2, DISP_E_TYPEMISMATCH, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Variant out;
    EXPECT_EQ(CoerceVariant(cases[i].in, cases[i].to, out), cases[i].hr) << "case " << i;
    // After a failure the content of out is left unchecked.
    if (cases[i].hr == S_OK) {
      EXPECT_EQ(out, cases[i].out) << "case " << i;
    }
  }
}
