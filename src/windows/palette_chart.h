// The colour palette's chart, drawn from the DXF colour index: 24 hue
// columns of full-saturation shades above and half-saturated shades below,
// then blocks of the nine standard colours and the six greys. Also the three
// notations in which the palette shows a colour. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

inline constexpr int kChartWidth = 335;
inline constexpr int kChartHeight = 160;
inline constexpr uint32_t kChartFaceColour = 0xD8E9EC;  // ECE9D8 written RRGGBB
inline constexpr int32_t kPaletteWhite = 0xFFFFFF;

struct ChartCell {
  int x, y, width, height;
  int colourIndex;  // the DXF colour index the cell shows
  uint32_t colour;
};

// Every cell of the chart; what lies between them is the face colour.
const std::vector<ChartCell>& PaletteChartCells();
// The colour of the chart at a point (the face colour between cells and
// outside the chart).
uint32_t PaletteChartColourAt(int x, int y);

struct ColourNotations {
  std::string decimal;  // "16777215"
  std::string rgb;      // "R 255 G 255 B 255"
  std::string hex;      // "FFFFFF": red, green, blue
};
// A system colour (0x80000000 + its number) is shown by its value on a
// standard desktop; any other value outside 0x00000000..0x00FFFFFF, or an
// unknown system colour, cannot be shown and gives nothing.
std::optional<ColourNotations> NotationsOf(int32_t colour);
// The plain RGB value of a colour, resolving a system colour.
std::optional<uint32_t> ResolveColour(int32_t colour);

// The palette's result from its decimal text: the number, or -1 when the
// text is not an integer.
int32_t PaletteColorFromText(std::string_view decimalText);

}  // namespace orvanta
