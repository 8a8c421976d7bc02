// A type library: what a control library tells integrators about its
// classes, interfaces, properties, events and enumerations. It is written
// into the library as text data (WriteTypeLibrary, evaluated when the
// library compiles), read back by tools (ReadTypeLibrary) and shown in the
// IDL form integrators know (TypeLibraryIdl).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "component/com_interfaces.h"

namespace orvanta::com {

struct TypeLibrary {
  enum Access : uint8_t { kRead = 1, kWrite = 2, kWriteRef = 4 };
  struct Property {
    std::string name;
    DISPID id = 0;
    std::string type;  // as IDL writes it: "VARIANT_BOOL", "BSTR", "TxPrintScale", ...
    uint16_t vt = VT_EMPTY;  // how its value travels
    uint8_t access = kRead;
    bool operator==(const Property&) const = default;
  };
  struct Parameter {
    std::string name;
    std::string type;
    uint16_t vt = VT_EMPTY;
    bool byRef = false;
    bool operator==(const Parameter&) const = default;
  };
  struct Method {
    std::string name;
    DISPID id = 0;
    std::vector<Parameter> params;
    bool operator==(const Method&) const = default;
  };
  struct EnumValue {
    std::string name;
    int32_t value = 0;
    bool operator==(const EnumValue&) const = default;
  };
  struct Enumeration {
    std::string name;
    GUID uuid;
    std::vector<EnumValue> values;
    bool operator==(const Enumeration&) const = default;
  };
  struct Interface {
    std::string name;
    GUID uuid;
    std::string help;
    bool dual = false;  // else dispatch only
    std::vector<Property> properties;
    std::vector<Method> methods;
    bool operator==(const Interface&) const = default;
  };
  struct Coclass {
    std::string name;
    GUID uuid;
    std::string help;
    bool creatable = true;
    bool control = false;
    std::string defaultInterface;
    std::string defaultSource;
    bool operator==(const Coclass&) const = default;
  };

  std::string name;
  GUID uuid;
  std::string help;
  uint16_t major = 1, minor = 0;
  uint32_t lcid = 0;
  std::vector<Enumeration> enums;
  std::vector<Interface> interfaces;
  std::vector<Coclass> coclasses;
  bool operator==(const TypeLibrary&) const = default;

  const Interface* FindInterface(std::string_view interfaceName) const;
};

inline constexpr std::string_view kTypeLibraryMagic = "ORVANTA TYPELIB 1";
// The section of a control library that holds its type library.
inline constexpr std::string_view kTypeLibrarySection = "TYPELIB";

namespace detail {
constexpr std::string DecimalText(int64_t value) {
  std::string digits;
  uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + u % 10));
    u /= 10;
  } while (u != 0);
  if (value < 0) digits.insert(digits.begin(), '-');
  return digits;
}
constexpr void AddRecord(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) out += '\t';
    // Char by char: GCC 12 cannot append a whole string at compile time
    // when it sits in another string's local buffer.
    for (char c : f) out += c;
    first = false;
  }
  out += '\n';
}
constexpr std::string AccessText(uint8_t access) {
  std::string text;
  if (access & TypeLibrary::kRead) text += 'r';
  if (access & TypeLibrary::kWrite) text += 'w';
  if (access & TypeLibrary::kWriteRef) text += 'R';
  return text;
}
}  // namespace detail

// One record a line, fields split by tabs, the magic line first and "end"
// last. Names and help strings hold no tab or line end.
constexpr std::string WriteTypeLibrary(const TypeLibrary& lib) {
  using detail::AddRecord;
  using detail::DecimalText;
  std::string out;
  AddRecord(out, {kTypeLibraryMagic});
  AddRecord(out, {"library", lib.name, GuidText(lib.uuid), DecimalText(lib.major), DecimalText(lib.minor),
                  DecimalText(lib.lcid), lib.help});
  for (const auto& e : lib.enums) {
    AddRecord(out, {"enum", e.name, GuidText(e.uuid)});
    for (const auto& v : e.values) AddRecord(out, {"value", v.name, DecimalText(v.value)});
  }
  for (const auto& i : lib.interfaces) {
    AddRecord(out, {"interface", i.name, GuidText(i.uuid), i.dual ? "dual" : "dispatch", i.help});
    for (const auto& p : i.properties)
      AddRecord(out, {"property", p.name, DecimalText(p.id), p.type, DecimalText(p.vt), detail::AccessText(p.access)});
    for (const auto& m : i.methods) {
      AddRecord(out, {"method", m.name, DecimalText(m.id)});
      for (const auto& a : m.params)
        AddRecord(out, {"param", a.name, a.type, DecimalText(a.vt), a.byRef ? "byref" : "byval"});
    }
  }
  for (const auto& c : lib.coclasses)
    AddRecord(out, {"coclass", c.name, GuidText(c.uuid), c.help, c.creatable ? "creatable" : "noncreatable",
                    c.control ? "control" : "object", c.defaultInterface, c.defaultSource});
  AddRecord(out, {"end"});
  return out;
}

// Reads what WriteTypeLibrary wrote. Any other bytes give false and a
// message naming the line; nothing is read past the text.
bool ReadTypeLibrary(std::string_view text, TypeLibrary& lib, std::string& error);

// The type library embedded in a control library file, read without loading
// the library.
bool LoadTypeLibrary(const std::string& libraryPath, TypeLibrary& lib, std::string& error);

// The library in the interface definition language integrators know.
std::string TypeLibraryIdl(const TypeLibrary& lib);

}  // namespace orvanta::com
