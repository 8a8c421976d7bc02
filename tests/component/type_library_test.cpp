/*
 * Checks the control's type library in three forms: the in-memory description, the tab-separated
 * text it is saved as, and the interface definition text printed from it. OrvantaTypeLibrary
 * supplies the description for the first, second and last tests, while the damage test builds its
 * own small texts. Names, order, DISPIDs and types are spelled out here in full, so a change to
 * the published interface has to be made in this file too.
 */
#include "component/type_library.h"

#include <gtest/gtest.h>

#include "component/orvanta_type_library.h"

using namespace orvanta::com;
using orvanta::activeOrvanta_TLB::OrvantaTypeLibrary;

namespace {

// The result points into the interface's own property list, so it is good only as long as that
// interface lives; null means no property has that name.
const TypeLibrary::Property* Find(const TypeLibrary::Interface& i, const std::string& name) {
  for (const auto& p : i.properties)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

// The interface integrators build against: every property in interface
// order with its DISPID, type and access, every event with its parameters.
TEST(TypeLibrary, DescribesTheControlsInterface) {
  const TypeLibrary lib = OrvantaTypeLibrary();
  EXPECT_EQ(lib.name, "activeOrvanta");
  EXPECT_EQ(lib.help, "activeOrvanta Library");
  EXPECT_EQ(lib.lcid, 1033u);
  // Folds both version parts into one number: version 1.0 gives 1 * 10 + 0 = 10.
  EXPECT_EQ(lib.major * 10 + lib.minor, 10);
  const auto* form = lib.FindInterface("IActiveFormX");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->dual);
  EXPECT_EQ(form->help, "Dispatch interface for ActiveFormX Control");
  // Negative ids are the standard COM ones, such as -518 for Caption, and the control's own
  // properties count up from 1. In the access column "r" is read and "w" is write; the extra "R"
  // on Font is a setter by reference, which the printed form shows as propputref.
  struct Row {
    const char* name;
    DISPID id;
    const char* type;
    const char* access;
  } rows[] = {{"Visible", 1, "VARIANT_BOOL", "rw"},        {"AutoScroll", 2, "VARIANT_BOOL", "rw"},
              {"AutoSize", 3, "VARIANT_BOOL", "rw"},       {"AxBorderStyle", 4, "TxActiveFormBorderStyle", "rw"},
              {"Caption", -518, "BSTR", "rw"},             {"Color", -501, "OLE_COLOR", "rw"},
              {"Font", -512, "IFontDisp*", "rwR"},         {"KeyPreview", 5, "VARIANT_BOOL", "rw"},
              {"PixelsPerInch", 6, "long", "rw"},          {"PrintScale", 7, "TxPrintScale", "rw"},
              {"Scaled", 8, "VARIANT_BOOL", "rw"},         {"Active", 9, "VARIANT_BOOL", "r"},
              {"DropTarget", 10, "VARIANT_BOOL", "rw"},    {"HelpFile", 11, "BSTR", "rw"},
              {"DoubleBuffered", 12, "VARIANT_BOOL", "rw"}, {"AlignDisabled", 13, "VARIANT_BOOL", "r"},
              {"VisibleDockClientCount", 14, "long", "r"}, {"Enabled", -514, "VARIANT_BOOL", "rw"},
              {"Cursor", 15, "short", "rw"},               {"HelpType", 16, "TxHelpType", "rw"},
              {"HelpKeyword", 17, "BSTR", "rw"}};
  // This has to be fatal: the loop indexes both lists with the same i, and a shorter property list
  // would be read past its end.
  ASSERT_EQ(form->properties.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& p = form->properties[i];
    EXPECT_EQ(p.name, rows[i].name);
    EXPECT_EQ(p.id, rows[i].id) << p.name;
    EXPECT_EQ(p.type, rows[i].type) << p.name;
    EXPECT_EQ(detail::AccessText(p.access), rows[i].access) << p.name;
  }

  const auto* events = lib.FindInterface("IActiveFormXEvents");
  ASSERT_NE(events, nullptr);
  EXPECT_FALSE(events->dual);
  // Names and ids are gathered in declaration order, so a reordered event fails just like a
  // renumbered one. The gaps in the ids are part of what is checked.
  std::vector<std::pair<std::string, DISPID>> methods;
  for (const auto& m : events->methods) methods.emplace_back(m.name, m.id);
  EXPECT_EQ(methods, (std::vector<std::pair<std::string, DISPID>>{{"OnActivate", 1}, {"OnClick", 2}, {"OnCreate", 3},
                                                                 {"OnDblClick", 5}, {"OnDestroy", 6},
                                                                 {"OnDeactivate", 7}, {"OnKeyPress", 11},
                                                                 {"OnPaint", 16}, {"OnGeofence", 201}}));
  // Index 6 is OnKeyPress in the list above. The final true marks Key as passed by reference,
  // which is why the printed form has it as [in, out] short*, letting a handler change the key.
  EXPECT_EQ(events->methods[6].params, (std::vector<TypeLibrary::Parameter>{{"Key", "short", VT_I2, true}}));

  std::vector<std::pair<std::string, size_t>> enums;
  for (const auto& e : lib.enums) enums.emplace_back(e.name, e.values.size());
  EXPECT_EQ(enums, (std::vector<std::pair<std::string, size_t>>{
                       {"TxActiveFormBorderStyle", 4}, {"TxPrintScale", 3}, {"TxMouseButton", 3}, {"TxHelpType", 2}}));
  ASSERT_EQ(lib.coclasses.size(), 1u);
  EXPECT_EQ(lib.coclasses[0].name, "ActiveFormX");
  EXPECT_EQ(lib.coclasses[0].help, "ActiveFormX Control");
  EXPECT_TRUE(lib.coclasses[0].creatable && lib.coclasses[0].control);
  EXPECT_EQ(lib.coclasses[0].defaultSource, "IActiveFormXEvents");
}

TEST(TypeLibrary, ReadsBackWhatItWrote) {
  const TypeLibrary lib = OrvantaTypeLibrary();
  const std::string text = WriteTypeLibrary(lib);
  TypeLibrary read;
  std::string error;
  ASSERT_TRUE(ReadTypeLibrary(text, read, error)) << error;
  // Comparing whole libraries covers every field that takes part in equality, without naming each
  // here.
  EXPECT_EQ(read, lib);
  // Every shorter prefix is a library cut short, read without harm.
  for (size_t n = 0; n + 1 < text.size(); ++n) {
    // A fresh library for each length keeps leftovers of one failed read out of the next. The loop
    // stops before the text that lacks just its final character, so that length is not held to
    // fail.
    TypeLibrary partial;
    EXPECT_FALSE(ReadTypeLibrary(std::string_view(text).substr(0, n), partial, error)) << n;
  }
}

TEST(TypeLibrary, DamagedRecordsAreNamed) {
  const std::string head = std::string(kTypeLibraryMagic) + "\n";
  // Six fields follow the record word: name, identifier, major, minor, language and help. The case
  // with only "x" after it falls short of that count.
  const std::string library = "library\tx\t{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}\t1\t0\t1033\thelp\n";
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "not a type library"},
      {head + library + "property\tVisible\t1\tVARIANT_BOOL\t11\trw\nend\n", "line 3: 'property' outside an interface"},
      {head + library + "enum\tE\t{bad}\nend\n", "line 3: malformed identifier"},
      {head + library + "value\ta\t1\nend\n", "line 3: 'value' outside an enumeration"},
      {head + library + "library\tx\n", "line 3: 'library' takes 6 fields"},
      {head + library + "interface\tI\t{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}\tboth\th\nend\n", "'dual' or 'dispatch'"},
      {head + library + "interface\tI\t{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}\tdual\th\n"
                        "property\tP\tx1\tlong\t3\trw\nend\n", "line 4: malformed number"},
      {head + library + "gadget\n", "line 3: unknown record 'gadget'"},
      {head + library + "end\nmore\n", "line 4: text after the end"},
      {head + "end\n", "no library record"},
  };
  for (const Case& c : cases) {
    TypeLibrary lib;
    std::string error;
    EXPECT_FALSE(ReadTypeLibrary(c.text, lib, error)) << c.says;
    // Only a part of the message is compared, so wording around the named line and cause may vary.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(TypeLibrary, PrintsAsInterfaceDefinitions) {
  const std::string idl = TypeLibraryIdl(OrvantaTypeLibrary());
  // Ids are printed as unsigned 32-bit hex, so negative ones appear in two's complement: Caption's
  // -518 becomes 0xFFFFFDFA and Font's -512 becomes 0xFFFFFE00, while OnKeyPress, 11, becomes
  // 0x0000000B.
  for (const char* line : {"library activeOrvanta\n", "uuid(FD41A681-7AC5-40D2-8B0F-33C82783FEF4)",
                           "interface IActiveFormX : IDispatch\n",
                           "[propget, id(0xFFFFFDFA)]\n    HRESULT Caption([out, retval] BSTR* Value);",
                           "[propputref, id(0xFFFFFE00)]\n    HRESULT Font([in] IFontDisp* Value);",
                           "[propget, id(0x00000009)]\n    HRESULT Active([out, retval] VARIANT_BOOL* Value);",
                           "dispinterface IActiveFormXEvents\n",
                           "[id(0x0000000B)]\n    void OnKeyPress([in, out] short* Key);",
                           "afbRaised = 3\n", "coclass ActiveFormX\n",
                           "[default, source] dispinterface IActiveFormXEvents;"})
    EXPECT_NE(idl.find(line), std::string::npos) << line;
  // Read-only properties have no writer.
  EXPECT_EQ(idl.find("[propput, id(0x00000009)]"), std::string::npos);
  EXPECT_NE(Find(*OrvantaTypeLibrary().FindInterface("IActiveFormX"), "Font"), nullptr);
}
