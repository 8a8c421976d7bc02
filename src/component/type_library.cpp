/*
 * Reads a type library from its tab-separated text form and prints one as IDL. LoadTypeLibrary
 * fetches the text from a section of the library file and passes it to ReadTypeLibrary, which
 * checks the first line and gives each later line to a RecordReader. The order of records carries
 * the nesting: a value joins the latest enumeration, a property or method the latest interface,
 * and a param the latest method of that interface. TypeLibraryIdl works from a filled TypeLibrary
 * alone.
 */
#include "component/type_library.h"

#include <charconv>
#include <cstdio>

#include "component/elf_section.h"
#include "base/files.h"

namespace orvanta::com {

// Names are compared exactly, and the first match wins. The pointer leads into this object's own
// list, so it must not be kept after the library is destroyed or the list changes; null means no
// match.
const TypeLibrary::Interface* TypeLibrary::FindInterface(std::string_view interfaceName) const {
  for (const Interface& i : interfaces)
    if (i.name == interfaceName) return &i;
  return nullptr;
}

namespace {

// Empty fields are kept: "a", two tabs and "b" give three fields. Even an empty line gives one
// field, so callers may read the first without a check. The views point into the line, which must
// outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Reads one record (its fields split) into the library; false with the
// reason otherwise.
class RecordReader {
 public:
  // Keeps references only, so the fields, the library and the reason must outlive the reader.
  RecordReader(const std::vector<std::string_view>& fields, TypeLibrary& lib, std::string& why)
      : f(fields), lib(lib), why(why) {}

  // In each branch Expect comes first, because the && chain stops there when fields are missing
  // and the indexes after it are never used.
  bool Read(bool& ended) {
    const std::string_view kind = f[0];
    // The comma expression stores name and help once the identifier and numbers have parsed, and
    // yields true to end the chain.
    if (kind == "library")
      return Expect(7) && Guid(f[2], lib.uuid) && Number(f[3], lib.major) && Number(f[4], lib.minor) &&
             Number(f[5], lib.lcid) && (lib.name = f[1], lib.help = f[6], true);
    if (kind == "enum") return Expect(3) && Enumeration();
    if (kind == "value") return Expect(3) && Value();
    if (kind == "interface") return Expect(5) && Interface();
    if (kind == "property") return Expect(6) && Property();
    if (kind == "method") return Expect(3) && Method();
    if (kind == "param") return Expect(5) && Parameter();
    if (kind == "coclass") return Expect(8) && Coclass();
    if (kind == "end") return ended = true, Expect(1);
    // Cutting the name to 40 characters keeps the message short when the line is garbage.
    return Fail("unknown record '" + std::string(kind.substr(0, 40)) + "'");
  }

 private:
  bool Fail(std::string reason) {
    why = std::move(reason);
    return false;
  }
  // The count includes the record's own name, which the message leaves out: Expect(7) reports
  // "'library' takes 6 fields".
  bool Expect(size_t count) {
    return f.size() == count || Fail("'" + std::string(f[0]) + "' takes " + std::to_string(count - 1) + " fields");
  }
  bool Guid(std::string_view text, GUID& out) { return ParseGuid(text, out) || Fail("malformed identifier"); }
  template <typename T>
  bool Number(std::string_view text, T& out) {
    // The whole field must be a decimal number that fits T. "0x10" is refused because parsing
    // stops at the x, and an empty or overflowing field sets ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return (ec == std::errc() && end == text.data() + text.size()) || Fail("malformed number");
  }
  // Sets the reason itself when there is no interface yet, so callers only need to return false on
  // null.
  TypeLibrary::Interface* LastInterface() {
    if (lib.interfaces.empty()) Fail("'" + std::string(f[0]) + "' outside an interface");
    return lib.interfaces.empty() ? nullptr : &lib.interfaces.back();
  }

  bool Enumeration() {
    TypeLibrary::Enumeration e{std::string(f[1]), {}, {}};
    if (!Guid(f[2], e.uuid)) return false;
    lib.enums.push_back(std::move(e));
    return true;
  }
  bool Value() {
    TypeLibrary::EnumValue v{std::string(f[1]), 0};
    if (!Number(f[2], v.value)) return false;
    // A value before the first enum record has nothing to belong to, and back() on an empty list
    // would be undefined.
    if (lib.enums.empty()) return Fail("'value' outside an enumeration");
    lib.enums.back().values.push_back(std::move(v));
    return true;
  }
  bool Interface() {
    TypeLibrary::Interface i{std::string(f[1]), {}, std::string(f[4]), f[3] == "dual", {}, {}};
    if (!Guid(f[2], i.uuid)) return false;
    // The flag above is true only for "dual"; this check stops a misspelt word from passing as
    // "dispatch".
    if (f[3] != "dual" && f[3] != "dispatch") return Fail("an interface is 'dual' or 'dispatch'");
    lib.interfaces.push_back(std::move(i));
    return true;
  }
  bool Property() {
    TypeLibrary::Property p{std::string(f[1]), 0, std::string(f[3]), VT_EMPTY, 0};
    if (!Number(f[2], p.id) || !Number(f[4], p.vt)) return false;
    // Each letter sets one bit, so order and repeats do not matter: "rw" and "wr" give the same
    // mask.
    for (char c : f[5]) {
      if (c == 'r') p.access |= TypeLibrary::kRead;
      else if (c == 'w') p.access |= TypeLibrary::kWrite;
      else if (c == 'R') p.access |= TypeLibrary::kWriteRef;
      else return Fail("access is made of r, w and R");
    }
    TypeLibrary::Interface* owner = LastInterface();
    if (owner) owner->properties.push_back(std::move(p));
    return owner != nullptr;
  }
  bool Method() {
    TypeLibrary::Method m{std::string(f[1]), 0, {}};
    if (!Number(f[2], m.id)) return false;
    TypeLibrary::Interface* owner = LastInterface();
    if (owner) owner->methods.push_back(std::move(m));
    return owner != nullptr;
  }
  bool Parameter() {
    TypeLibrary::Parameter a{std::string(f[1]), std::string(f[2]), VT_EMPTY, f[4] == "byref"};
    if (!Number(f[3], a.vt)) return false;
    if (f[4] != "byref" && f[4] != "byval") return Fail("a parameter is 'byref' or 'byval'");
    TypeLibrary::Interface* owner = LastInterface();
    if (!owner) return false;
    // A new interface starts without methods, so a param placed before its first method is refused
    // and does not attach to a method of the interface before it.
    if (owner->methods.empty()) return Fail("'param' outside a method");
    owner->methods.back().params.push_back(std::move(a));
    return true;
  }
  bool Coclass() {
    // The interface names are stored as text and not looked up here, so the records may come in
    // any order relative to the interfaces.
    TypeLibrary::Coclass c{std::string(f[1]), {}, std::string(f[3]), f[4] == "creatable", f[5] == "control",
                           std::string(f[6]), std::string(f[7])};
    if (!Guid(f[2], c.uuid)) return false;
    lib.coclasses.push_back(std::move(c));
    return true;
  }

  const std::vector<std::string_view>& f;
  TypeLibrary& lib;
  std::string& why;
};

// Shows a signed id as its 32-bit pattern, so -1 prints as 0xFFFFFFFF.
std::string Hex(int32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(id));
  return text;
}

// GuidText gives 38 characters with braces, and substr(1, 36) drops both braces. Pass "" as extra
// for none, not null, since its first character is read.
std::string Attributes(const GUID& uuid, const std::string& help, const char* extra) {
  std::string guid = GuidText(uuid);
  std::string out = "  [\n    uuid(" + guid.substr(1, 36) + "),\n    version(1.0)";
  if (!help.empty()) out += ",\n    helpstring(\"" + help + "\")";
  if (*extra) out += std::string(",\n    ") + extra;
  return out + "\n  ]\n";
}

void PrintInterface(const TypeLibrary::Interface& i, std::string& out) {
  out += Attributes(i.uuid, i.help, i.dual ? "dual,\n    oleautomation" : "");
  out += i.dual ? "  interface " + i.name + " : IDispatch\n  {\n" : "  dispinterface " + i.name + "\n  {\n";
  if (!i.dual) out += "    properties:\n    methods:\n";
  // One property can print up to three declarations with the same id, one for each access bit it
  // has.
  for (const auto& p : i.properties) {
    const std::string id = Hex(p.id);
    if (p.access & TypeLibrary::kRead)
      out += "    [propget, id(" + id + ")]\n    HRESULT " + p.name + "([out, retval] " + p.type + "* Value);\n";
    if (p.access & TypeLibrary::kWrite)
      out += "    [propput, id(" + id + ")]\n    HRESULT " + p.name + "([in] " + p.type + " Value);\n";
    if (p.access & TypeLibrary::kWriteRef)
      out += "    [propputref, id(" + id + ")]\n    HRESULT " + p.name + "([in] " + p.type + " Value);\n";
  }
  for (const auto& m : i.methods) {
    out += "    [id(" + Hex(m.id) + ")]\n    void " + m.name + "(";
    if (m.params.empty()) out += "void";
    // The separator goes before every parameter but the first, and a by-reference one gets "[in,
    // out]" and a star after its type.
    for (size_t k = 0; k < m.params.size(); ++k) {
      const auto& a = m.params[k];
      out += (k ? ", " : "") + std::string(a.byRef ? "[in, out] " : "[in] ") + a.type + (a.byRef ? "* " : " ") + a.name;
    }
    out += ");\n";
  }
  out += "  };\n\n";
}

}  // namespace

bool ReadTypeLibrary(std::string_view text, TypeLibrary& lib, std::string& error) {
  // Clears what the caller had in lib. On failure lib holds the records read so far, so use it
  // only when the result is true.
  lib = TypeLibrary();
  const std::vector<std::string> lines = splitLines(text);
  if (lines.empty() || lines[0] != kTypeLibraryMagic) {
    error = "not a type library";
    return false;
  }
  bool ended = false;
  for (size_t n = 1; n < lines.size(); ++n) {
    if (ended) {
      error = "line " + std::to_string(n + 1) + ": text after the end";
      return false;
    }
    std::string why;
    const std::vector<std::string_view> fields = SplitFields(lines[n]);
    if (!RecordReader(fields, lib, why).Read(ended)) {
      error = "line " + std::to_string(n + 1) + ": " + why;
      return false;
    }
  }
  // A missing end record shows that the text was cut off, even if each line before it was well
  // formed.
  if (!ended || lib.name.empty()) {
    error = ended ? "no library record" : "the type library is cut short";
    return false;
  }
  return true;
}

bool LoadTypeLibrary(const std::string& libraryPath, TypeLibrary& lib, std::string& error) {
  std::string bytes;
  if (!ReadElfSection(libraryPath, kTypeLibrarySection, bytes, error)) return false;
  // The section may be padded after the text.
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  // Errors from ReadTypeLibrary know only line numbers, so the path is added below; those from
  // ReadElfSection already name the file.
  if (ReadTypeLibrary(bytes, lib, error)) return true;
  error = libraryPath + ": " + error;
  return false;
}

// Enumerations are printed ahead of the interfaces that use them as types, and coclasses come last
// because they refer to the interfaces.
std::string TypeLibraryIdl(const TypeLibrary& lib) {
  std::string out = "[\n  uuid(" + GuidText(lib.uuid).substr(1, 36) + "),\n  version(" + std::to_string(lib.major) +
                    "." + std::to_string(lib.minor) + "),\n  lcid(" + std::to_string(lib.lcid) +
                    "),\n  helpstring(\"" + lib.help + "\")\n]\nlibrary " + lib.name + "\n{\n";
  out += "  importlib(\"stdole2.tlb\");\n\n";
  for (const auto& e : lib.enums) {
    out += "  typedef [uuid(" + GuidText(e.uuid).substr(1, 36) + "), version(1.0)]\n  enum " + e.name + "\n  {\n";
    for (size_t k = 0; k < e.values.size(); ++k)
      out += "    " + e.values[k].name + " = " + std::to_string(e.values[k].value) +
             (k + 1 < e.values.size() ? ",\n" : "\n");
    out += "  } " + e.name + ";\n\n";
  }
  for (const auto& i : lib.interfaces) PrintInterface(i, out);
  for (const auto& c : lib.coclasses) {
    // A control that is not creatable gets both words, joined by a comma; a creatable class that
    // is no control leaves this empty, and Attributes then adds nothing.
    std::string flags = c.control ? "control" : "";
    if (!c.creatable) flags += flags.empty() ? "noncreatable" : ",\n    noncreatable";
    out += Attributes(c.uuid, c.help, flags.c_str());
    out += "  coclass " + c.name + "\n  {\n    [default] interface " + c.defaultInterface + ";\n";
    if (!c.defaultSource.empty()) out += "    [default, source] dispinterface " + c.defaultSource + ";\n";
    out += "  };\n";
  }
  return out + "};\n";
}

}  // namespace orvanta::com
