/*
 * Reads a named section out of an ELF file and expects either its bytes or a false result with a
 * reason. The test program's own executable stands in for a real library, whole in the first test
 * and truncated in the second.
 */
#include "component/elf_section.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;
using namespace orvanta::com;

TEST(ElfSection, ReadsASectionOfARealLibrary) {
  std::string bytes, error;
  // This test program was linked by a compiler that says who it is.
  ASSERT_TRUE(ReadElfSection("/proc/self/exe", ".comment", bytes, error)) << error;
  EXPECT_NE(bytes.find("GCC"), std::string::npos);
  EXPECT_FALSE(ReadElfSection("/proc/self/exe", "TYPELIB", bytes, error));
  EXPECT_NE(error.find("has no section TYPELIB"), std::string::npos);
}

TEST(ElfSection, AnythingElseIsRefusedWithAReason) {
  test::TempDir dir;
  std::string real;
  ASSERT_TRUE(readWholeFile("/proc/self/exe", real));
  // An ELF64 header is 64 bytes long, so head.ocx has a complete header but none of the tables it
  // points to. That makes it a library cut short, whereas text and empty content fail earlier, as
  // no ELF at all.
  struct Case {
    const char* name;
    std::string content;
    const char* says;
  } cases[] = {
      {"text.ocx", "not a library\n", "is not a 64-bit ELF library"},
      {"empty.ocx", "", "is not a 64-bit ELF library"},
      {"head.ocx", real.substr(0, 64), "is cut short"},
      {"half.ocx", real.substr(0, real.size() / 2), "is cut short"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeFileAtomic(dir.file(c.name), c.content));
    std::string bytes, error;
    EXPECT_FALSE(ReadElfSection(dir.file(c.name), ".comment", bytes, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  std::string bytes, error;
  EXPECT_FALSE(ReadElfSection(dir.file("missing.ocx"), ".comment", bytes, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}
