#include "windows/palette_chart.h"

#include <array>
#include <cstdio>

#include "dxf/entity.h"
#include "base/number_format.h"

namespace orvanta {

namespace {

constexpr int kColumns = 24;
constexpr int kCellWidth = 13;
constexpr int kCellHeight = 11;
constexpr int kPitchX = kCellWidth + 1;
constexpr int kPitchY = kCellHeight + 1;
constexpr int kHalfShadesTop = 69;  // after the gap below the full shades
constexpr int kBlockWidth = 17;
constexpr int kBlockHeight = 21;
constexpr int kBlocksTop = kChartHeight - kBlockHeight;

std::vector<ChartCell> buildCells() {
  std::vector<ChartCell> cells;
  auto add = [&cells](int x, int y, int w, int h, int index) {
    cells.push_back({x, y, w, h, index, dxf::aci_palette[static_cast<size_t>(index)]});
  };
  for (int column = 0; column < kColumns; ++column) {
    const int hue = 10 * (column + 1);  // 10, 20 ... 240
    const int x = column * kPitchX;
    // Within a hue the index runs full, half, CC, half, 99, half, 7F, half,
    // 4C, half: full shades at even offsets, half-saturated at odd ones.
    for (int row = 0; row < 5; ++row) {
      add(x, row * kPitchY, kCellWidth, kCellHeight, hue + 8 - 2 * row);             // 4C at the top
      add(x, kHalfShadesTop + row * kPitchY, kCellWidth, kCellHeight, hue + 1 + 2 * row);  // FF7F7F at the top
    }
  }
  for (int i = 0; i < 9; ++i) add(i * (kBlockWidth + 1), kBlocksTop, kBlockWidth, kBlockHeight, 1 + i);
  for (int i = 0; i < 6; ++i)
    add(kChartWidth - kBlockWidth - (5 - i) * (kBlockWidth + 1), kBlocksTop, kBlockWidth, kBlockHeight, 250 + i);
  return cells;
}

// Windows' standard desktop colours, by system colour number.
constexpr std::array<uint32_t, 31> kSystemColours{
    0xC8D0D4, 0x984E00, 0xE35400, 0xDF967A, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0xC56A31, 0xFFFFFF, 0xD8E9EC,
    0x99A8AC, 0x99A8AC, 0x000000, 0xF8E4D8, 0xFFFFFF, 0x646F71, 0xE2EFF1, 0x000000,
    0xE1FFFF, 0xC8D0D4, 0x800000, 0xFF953D, 0xEBB99D, 0xC56A31, 0xD8E9EC};

std::string twoHex(uint32_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
  return text;
}

}  // namespace

const std::vector<ChartCell>& PaletteChartCells() {
  static const std::vector<ChartCell> cells = buildCells();
  return cells;
}

uint32_t PaletteChartColourAt(int x, int y) {
  for (const ChartCell& c : PaletteChartCells())
    if (x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height) return c.colour;
  return kChartFaceColour;
}

std::optional<uint32_t> ResolveColour(int32_t colour) {
  const auto value = static_cast<uint32_t>(colour);
  if ((value & 0xFF000000u) == 0) return value;
  if ((value & 0xFF000000u) == 0x80000000u && (value & 0x00FFFFFFu) < kSystemColours.size())
    return kSystemColours[value & 0x00FFFFFFu];
  return std::nullopt;
}

std::optional<ColourNotations> NotationsOf(int32_t colour) {
  const std::optional<uint32_t> rgb = ResolveColour(colour);
  if (!rgb) return std::nullopt;
  const auto value = static_cast<uint32_t>(colour);
  ColourNotations n;
  n.decimal = intToStr(colour);
  n.rgb = "R " + intToStr(*rgb & 0xFF) + " G " + intToStr((*rgb >> 8) & 0xFF) + " B " + intToStr((*rgb >> 16) & 0xFF);
  // The hexadecimal text shows the value's own bytes, as given.
  n.hex = twoHex(value) + twoHex(value >> 8) + twoHex(value >> 16);
  return n;
}

int32_t PaletteColorFromText(std::string_view decimalText) {
  int32_t value = 0;
  return parseInt32(decimalText, value) ? value : -1;
}

}  // namespace orvanta
