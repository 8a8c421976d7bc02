/*
 * Builds tagged values and converts between them. Each factory starts from an empty Variant and
 * sets the tag with its one matching field, so the other fields keep their defaults. CoerceVariant
 * checks the target type, reads integer-like input through IntegerValue as a 64-bit number, tests
 * its range and rebuilds it with Integer.
 */
#include "component/variant.h"

#include <limits>
#include <utility>

namespace orvanta::com {

Variant Variant::Bool(bool value) {
  Variant v;
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::I2(int16_t value) {
  Variant v;
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

Variant Variant::I4(int32_t value) {
  Variant v;
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

Variant Variant::UI4(uint32_t value) {
  Variant v;
  v.vt = VT_UI4;
  v.ulVal = value;
  return v;
}

Variant Variant::String(std::string value) {
  Variant v;
  v.vt = VT_BSTR;
  v.bstrVal = std::move(value);
  return v;
}

Variant Variant::Font(FontValue value) {
  Variant v;
  v.vt = VT_FONT;
  v.fontVal = std::move(value);
  return v;
}

// The pointer is borrowed: the int16_t must outlive every use of the Variant and of its copies.
Variant Variant::I2Ref(int16_t* value) {
  Variant v;
  v.vt = VT_I2 | VT_BYREF;
  v.piVal = value;
  return v;
}

Variant Variant::Integer(uint16_t type, int64_t value) {
  switch (type) {
    case VT_BOOL: return Bool(value != 0);
    case VT_I2: return I2(static_cast<int16_t>(value));
    case VT_I4: return I4(static_cast<int32_t>(value));
    case VT_UI4: return UI4(static_cast<uint32_t>(value));
    default: return Variant();
  }
}

bool Variant::IsInteger() const {
  switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_UI4:
    case VT_BOOL: return true;
    case VT_I2 | VT_BYREF: return piVal != nullptr;
    default: return false;
  }
}

// True reads as -1, not 1, because VARIANT_TRUE is -1; coerced to VT_I2 it stays -1.
int64_t Variant::IntegerValue() const {
  switch (vt) {
    case VT_I2: return iVal;
    case VT_I4: return lVal;
    case VT_UI4: return ulVal;
    case VT_BOOL: return boolVal;
    case VT_I2 | VT_BYREF: return piVal ? *piVal : 0;
    default: return 0;
  }
}

HRESULT CoerceVariant(const Variant& in, uint16_t type, Variant& out) {
  switch (type) {
    case VT_BSTR:
    case VT_FONT:
      if (in.vt != type) return DISP_E_TYPEMISMATCH;
      out = in;
      return S_OK;
    case VT_BOOL:
    case VT_I2:
    case VT_I4:
    case VT_UI4: break;
    default: return DISP_E_TYPEMISMATCH;
  }
  // A null VT_I2 reference stops here, since IsInteger refuses it.
  if (!in.IsInteger()) return DISP_E_TYPEMISMATCH;
  int64_t value = in.IntegerValue();
  bool signed32 = in.vt != VT_UI4;
  if (type == VT_I2 && (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()))
    return DISP_E_OVERFLOW;
  // No lower bound is needed: the lowest source value is a 32-bit negative. A VT_UI4 of 3000000000
  // overflows here.
  if (type == VT_I4 && value > std::numeric_limits<int32_t>::max()) return DISP_E_OVERFLOW;
  // A signed value goes into an unsigned colour bit for bit.
  if (type == VT_UI4 && signed32) value = static_cast<uint32_t>(static_cast<int32_t>(value));
  // `out` is written after the last check, so a failed conversion leaves it unchanged.
  out = Variant::Integer(type, value);
  return S_OK;
}

}  // namespace orvanta::com
