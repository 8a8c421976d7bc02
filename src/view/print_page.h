// The page of "Print view": two header lines and, below them, the picture of
// the map area scaled to the page width. Positions are printer device units.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

struct PrintHeader {
  std::string mapLine;      // "Mapa: " + the map on show
  std::string sessionLine;  // the replay, the session log, or neither
};

// A running replay names its file even while a session log is recorded.
PrintHeader PrintHeaderLines(const std::string& currentMap, bool replayActive, const std::string& replayFile,
                             bool sessionLogActive, const std::string& sessionFile);

// The toolbar's strip at the bottom of the control is left out of the
// picture.
inline constexpr int kPrintBottomStrip = 40;
inline constexpr const char* kPrintFont = "Arial";
inline constexpr int kPrintFontPoints = 10;
// The units of the page layout: a page about 4800 wide.
inline constexpr int kPrintDotsPerInch = 600;

struct PrintRect {
  int32_t x, y, width, height;
  friend bool operator==(const PrintRect&, const PrintRect&) = default;
};

struct PrintLayout {
  int32_t mapLineX = 15, mapLineY = 100;
  int32_t sessionLineX = 15, sessionLineY = 250;
  PrintRect picture{};
};

// The picture at (10, 450), page width - 10 wide, its height scaled by a
// multiply-then-divide rounded to the nearest (halves away from zero). An
// empty capture gives an empty picture.
PrintLayout LayoutPrintPage(int32_t pageWidth, int32_t captureWidth, int32_t captureHeight);

// a * b / c in 64 bits, rounded to the nearest, halves away from zero; -1
// when c is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

}  // namespace orvanta
