// The value that properties and event arguments travel in: a type tag and
// the value of that type, for the types the control's interface uses.
#pragma once

#include <cstdint>
#include <string>

#include "component/result_codes.h"

namespace orvanta::com {

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
using OLE_COLOR = uint32_t;

enum VarType : uint16_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UI4 = 19,
  // A font travels by value (COM passes an IFontDisp object).
  VT_FONT = 0x0100,
  VT_BYREF = 0x4000,
};

// A font as the form keeps it: the height in pixels is negative for the
// character height (positive for the cell height), as the framework has it.
struct FontValue {
  std::string Name;
  int32_t Height = 0;
  int16_t Charset = 1;  // DEFAULT_CHARSET
  OLE_COLOR Color = 0;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool operator==(const FontValue&) const = default;
};

struct Variant {
  uint16_t vt = VT_EMPTY;
  int16_t iVal = 0;                      // VT_I2
  int32_t lVal = 0;                      // VT_I4
  uint32_t ulVal = 0;                    // VT_UI4
  VARIANT_BOOL boolVal = VARIANT_FALSE;  // VT_BOOL
  std::string bstrVal;                   // VT_BSTR, UTF-8
  FontValue fontVal;                     // VT_FONT
  int16_t* piVal = nullptr;              // VT_I2 | VT_BYREF

  static Variant Bool(bool value);
  static Variant I2(int16_t value);
  static Variant I4(int32_t value);
  static Variant UI4(uint32_t value);
  static Variant String(std::string value);
  static Variant Font(FontValue value);
  static Variant I2Ref(int16_t* value);
  // An integer-like value (VT_I2, VT_I4, VT_UI4, VT_BOOL) from a number;
  // VT_BOOL takes any non-zero number as true.
  static Variant Integer(uint16_t type, int64_t value);

  bool IsInteger() const;  // VT_I2, VT_I4, VT_UI4 or VT_BOOL, by value or reference
  int64_t IntegerValue() const;  // of an integer-like value; 0 for any other
  bool operator==(const Variant&) const = default;
};

// Converts `in` to `type` (VT_BOOL, VT_I2, VT_I4, VT_UI4, VT_BSTR, VT_FONT) the
// way a property write takes its argument: integer-like values convert among
// themselves (any non-zero is true; a 32-bit value goes into VT_UI4 bit for
// bit, as colours are often passed signed), strings and fonts only from their
// own type. DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it cannot.
HRESULT CoerceVariant(const Variant& in, uint16_t type, Variant& out);

}  // namespace orvanta::com
