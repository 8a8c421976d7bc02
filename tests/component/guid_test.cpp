/*
 * Converts GUIDs between braced text and fields in both directions, and pins the exact shape the
 * parser accepts.
 */
#include "component/guid.h"

#include <gtest/gtest.h>

using namespace orvanta::com;

TEST(Guid, TextFormRoundTrips) {
  // Being constexpr lets static_assert check the integer fields while compiling. Data4 keeps the
  // last two groups byte by byte: 8F comes first, 78 last.
  constexpr GUID g = MakeGuid("{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}");
  static_assert(g.Data1 == 0x3E278CA2 && g.Data2 == 0xA4D6 && g.Data3 == 0x4D92);
  EXPECT_EQ(g.Data4[0], 0x8F);
  EXPECT_EQ(g.Data4[7], 0x78);
  EXPECT_EQ(GuidText(g), "{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}");
  GUID lower;
  ASSERT_TRUE(ParseGuid("{3e278ca2-a4d6-4d92-8fb0-5a758f9d4c78}", lower));
  EXPECT_EQ(lower, g);
}

// Braces, digits, dash positions and trailing text are each broken in turn.
TEST(Guid, MalformedTextIsRefused) {
  for (const char* text : {"", "{}", "3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78",
                           "{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78", "{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C7G}",
                           "{3E278CA2A-4D6-4D92-8FB0-5A758F9D4C78}", "{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}x",
                           "{3E278CA2-A4D6-4D92-8FB05A758F9D4C78-}"}) {
    GUID g;
    EXPECT_FALSE(ParseGuid(text, g)) << text;
  }
}
