/*
 * Turns a class description into registry entries, writes them to an ini-style file and takes them
 * out again. One sample class feeds the tests: the first compares the generated entries alone, the
 * others carry them through the file. The central rule is that writing and then removing the same
 * entries restores a file that already had content byte for byte, and that a refused write reports
 * SELFREG_E_CLASS and leaves the disk as it was.
 */
#include "component/registry_entries.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;
using namespace orvanta::com;

namespace {

// The numbers reappear as text in the expected entries: 1 and 0 form version "1.0", the next 1
// becomes the ",1" after the library path in ToolboxBitmap32, and 0x12000 is written in decimal as
// 73728 under MiscStatus\1.
ClassRegistration Sample() {
  return {MakeGuid("{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}"),
          "ActiveFormX Control",
          "activeOrvanta.ActiveFormX",
          MakeGuid("{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}"),
          "activeOrvanta Library",
          1,
          0,
          1,
          0x12000,
          {{MakeGuid("{53CF0A21-CFF5-46F6-A085-2C3B924DE003}"), "IActiveFormX"}}};
}

// The read result is ignored, so a file that cannot be read and an empty file both come back as
// "".
std::string Read(const std::string& path) {
  std::string text;
  readWholeFile(path, text);
  return text;
}

}  // namespace

TEST(RegistryEntries, ClassTypeLibraryAndToolboxEntries) {
  const std::string lib = "/opt/orvanta/activeOrvanta.ocx";
  const std::string clsid = "CLSID\\{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}";
  const std::string typelib = "TypeLib\\{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}\\1.0";
  const std::string iface = "Interface\\{53CF0A21-CFF5-46F6-A085-2C3B924DE003}";
  std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {clsid, "@", "ActiveFormX Control"},
      {clsid + "\\InprocServer32", "@", lib},
      {clsid + "\\ProgID", "@", "activeOrvanta.ActiveFormX"},
      {clsid + "\\Control", "@", ""},
      {clsid + "\\MiscStatus", "@", "0"},
      {clsid + "\\MiscStatus\\1", "@", "73728"},
      {clsid + "\\ToolboxBitmap32", "@", lib + ",1"},
      {clsid + "\\TypeLib", "@", "{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}"},
      {clsid + "\\Version", "@", "1.0"},
      {"activeOrvanta.ActiveFormX", "@", "ActiveFormX Control"},
      {"activeOrvanta.ActiveFormX\\CLSID", "@", "{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}"},
      {typelib, "@", "activeOrvanta Library"},
      {typelib + "\\0\\linux64", "@", lib},
      {typelib + "\\FLAGS", "@", "0"},
      {typelib + "\\HELPDIR", "@", "/opt/orvanta/"},
      {iface, "@", "IActiveFormX"},
      {iface + "\\TypeLib", "@", "{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}"},
      {iface + "\\TypeLib", "Version", "1.0"},
  };
  // Entries are flattened to tuples so that one comparison covers key, name, value and also their
  // order.
  std::vector<std::tuple<std::string, std::string, std::string>> entries;
  for (const RegistryEntry& e : RegistrationEntries(Sample(), lib)) entries.emplace_back(e.key, e.name, e.value);
  EXPECT_EQ(entries, expected);
}

// Registering and unregistering touch only the class's own entries: junk,
// comments and other classes stay byte for byte.
TEST(RegistryEntries, UnregisterGivesBackTheFileAsItWas) {
  test::TempDir dir;
  const std::string file = dir.file("config/Orvanta/registry.ini");
  const auto entries = RegistrationEntries(Sample(), "/opt/orvanta/activeOrvanta.ocx");

  // No file: registering makes it, with its folders; unregistering then
  // leaves it without our entries.
  ASSERT_EQ(WriteRegistryEntries(file, entries), S_OK);
  EXPECT_EQ(RegisteredServer(file, Sample().clsid), "/opt/orvanta/activeOrvanta.ocx");
  ASSERT_EQ(RemoveRegistryEntries(file, entries), S_OK);
  EXPECT_EQ(Read(file), "");

  // The existing content mixes a valid foreign class, which also has an InprocServer32 section,
  // with lines no ini parser could make sense of. Rewriting the file from parsed data would lose
  // those lines.
  const std::string original =
      "; hand written\r\n[CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32]\r\n@=/usr/lib/other.ocx\r\n"
      "garbage line without equals\r\n\x01\x02\xff\r\n[unterminated\r\n==\r\n";
  ASSERT_TRUE(writeFileAtomic(file, original));
  ASSERT_EQ(WriteRegistryEntries(file, entries), S_OK);
  ASSERT_EQ(WriteRegistryEntries(file, entries), S_OK);  // twice: no duplicates
  const std::string registered = Read(file);
  // New entries go after the existing text, so the original must survive as an exact prefix.
  EXPECT_EQ(registered.substr(0, original.size()), original);
  // Equal first and last positions mean that the second write added no second copy.
  EXPECT_EQ(registered.find("InprocServer32]\r\n@=/opt"), registered.rfind("InprocServer32]\r\n@=/opt"));
  ASSERT_EQ(RemoveRegistryEntries(file, entries), S_OK);
  EXPECT_EQ(Read(file), original);
  // A class without a registered server is reported as an empty path, not as an error code.
  EXPECT_EQ(RegisteredServer(file, Sample().clsid), "");
}

TEST(RegistryEntries, NothingIsWrittenThatCannotBeKept) {
  test::TempDir dir;
  const std::string file = dir.file("registry.ini");
  // A path with a line end would break the file apart.
  EXPECT_EQ(WriteRegistryEntries(file, RegistrationEntries(Sample(), "/tmp/a\nb.ocx")), SELFREG_E_CLASS);
  EXPECT_FALSE(fileExists(file));
  // Unregistering where nothing was registered makes no file.
  EXPECT_EQ(RemoveRegistryEntries(file, RegistrationEntries(Sample(), "/x.ocx")), S_OK);
  EXPECT_FALSE(fileExists(file));
  // A registry file that is a folder is not replaced.
  ASSERT_TRUE(createDirectory(dir.file("folder.ini")));
  EXPECT_EQ(WriteRegistryEntries(dir.file("folder.ini"), RegistrationEntries(Sample(), "/x.ocx")), SELFREG_E_CLASS);
  EXPECT_TRUE(directoryExists(dir.file("folder.ini")));
}
