/*
 * Checks the colour chart without any widget: the layout of its cells, the lookup of a colour by
 * pixel, the three texts for a colour and the way back from the decimal text. Colours are
 * 0x00BBGGRR throughout, with red in the lowest byte.
 */
#include "windows/palette_chart.h"

#include <gtest/gtest.h>

#include <set>

#include "dxf/entity.h"

using namespace orvanta;

TEST(PaletteChart, HueColumnsShadeRowsAndBlocks) {
  const std::vector<ChartCell>& cells = PaletteChartCells();
  ASSERT_EQ(cells.size(), 24u * 10 + 9 + 6);
  std::set<int> indices;
  for (const ChartCell& c : cells) {
    EXPECT_GE(c.x, 0);
    EXPECT_GE(c.y, 0);
    EXPECT_LE(c.x + c.width, kChartWidth);
    EXPECT_LE(c.y + c.height, kChartHeight);
    EXPECT_EQ(c.colour, dxf::aci_palette[static_cast<size_t>(c.colourIndex)]);
    indices.insert(c.colourIndex);
  }
  EXPECT_EQ(indices.size(), cells.size());  // no index twice

  // Column by column, left to right: hues 10 .. 240; within a column, top
  // to bottom: 4C, 7F, 99, CC, FF, then FF7F7F-like down to the darkest.
  struct Case {
    // Hue columns start 14 pixels apart, so x 14 * 4 is the fifth column, hue 50, and x 322 = 14 *
    // 23 is the last, hue 240. The lower block steps by 18. Points in the gaps, such as x 13 or y
    // 11, and points outside, such as x -1, give the face colour.
    int x, y;
    uint32_t colour;  // 0x00BBGGRR
  } cases[] = {
      {0, 0, 0x00004C},     {0, 48, 0x0000FF},      {0, 69, 0x7F7FFF},    {0, 117, 0x29294C},
      {6, 53, 0x0000FF},    {322, 48, 0x3F00FF},    {14 * 4, 48, 0x00FFFF},  {14 * 8, 48, 0x00FF00},
      {0, 150, 0x0000FF},   {18, 150, 0x00FFFF},    {6 * 18, 150, 0xFFFFFF}, {8 * 18, 150, 0xC0C0C0},
      {228, 150, 0x333333}, {334, 159, 0xFFFFFF},
      {13, 0, kChartFaceColour}, {0, 11, kChartFaceColour}, {0, 62, kChartFaceColour}, {200, 150, kChartFaceColour},
      {-1, 0, kChartFaceColour}, {335, 0, kChartFaceColour},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaletteChartColourAt(c.x, c.y), c.colour) << std::hex << c.x << "," << std::dec << c.y;
}

// The hexadecimal text puts red first, so 0x123456 reads 563412: 0x56 is 86, 0x34 is 52 and 0x12
// is 18.
TEST(PaletteChart, ThreeNotations) {
  struct Case {
    int32_t colour;
    const char* decimal;
    const char* rgb;
    const char* hex;
  } cases[] = {
      {0xFFFFFF, "16777215", "R 255 G 255 B 255", "FFFFFF"},
      {0x0000FF, "255", "R 255 G 0 B 0", "FF0000"},
      {0x123456, "1193046", "R 86 G 52 B 18", "563412"},
      {0, "0", "R 0 G 0 B 0", "000000"},
      // A system colour shows its standard value; the hexadecimal text keeps
      // the value's own bytes.
      {static_cast<int32_t>(0x8000000F), "-2147483633", "R 236 G 233 B 216", "0F0000"},
  };
  for (const Case& c : cases) {
    const auto n = NotationsOf(c.colour);
    ASSERT_TRUE(n) << c.decimal;
    EXPECT_EQ(n->decimal, c.decimal);
    EXPECT_EQ(n->rgb, c.rgb);
    EXPECT_EQ(n->hex, c.hex);
  }
  // No notations exist for a value with other bits in the top byte, nor for a system colour number
  // such as 255 that has no standard value.
  EXPECT_FALSE(NotationsOf(0x01000000));
  EXPECT_FALSE(NotationsOf(static_cast<int32_t>(0x800000FF)));
  EXPECT_FALSE(NotationsOf(-1));
}

// Empty text, stray letters and numbers too big for 32 bits all give -1, which NotationsOf rejects
// as a colour.
TEST(PaletteChart, ResultFromTheDecimalText) {
  EXPECT_EQ(PaletteColorFromText("255"), 255);
  EXPECT_EQ(PaletteColorFromText("16777215"), 16777215);
  EXPECT_EQ(PaletteColorFromText(""), -1);
  EXPECT_EQ(PaletteColorFromText("12a"), -1);
  EXPECT_EQ(PaletteColorFromText("99999999999"), -1);
}
