// The georeference file (".GEO") beside a raster map in the data folder: four
// lines, each one number with "." as decimal separator, giving the world
// rectangle the image is stretched over (no rotation).
//
//   line 1  X0  world x of the image's left edge
//   line 2  Y0  world y of the image's bottom edge
//   line 3  X1  world x of the image's right edge
//   line 4  Y1  world y of the image's top edge
#pragma once

#include <array>
#include <optional>
#include <string>

namespace orvanta {

struct GeoRect {
  double x0 = 0;  // left
  double y0 = 0;  // bottom
  double x1 = 0;  // right
  double y1 = 0;  // top

  friend bool operator==(const GeoRect&, const GeoRect&) = default;
};

// The four field texts in file order X0, Y0, X1, Y1.
using GeoTexts = std::array<std::string, 4>;

// DataDir + base + "_" + ext + ".GEO" for a map file (plano.bmp -> plano_bmp.GEO).
std::string GeoFileName(const std::string& dataDir, const std::string& mapPath);

// The first four lines of the file as text; a missing line is empty. Nothing
// when the file does not exist or cannot be read.
std::optional<GeoTexts> ReadGeoTexts(const std::string& path);

// Numbers of the four texts, each converted as a whole ("." decimal
// separator), when they form a usable rectangle: finite, X0 < X1, Y0 < Y1.
std::optional<GeoRect> CheckGeoTexts(const GeoTexts& texts);

// The rectangle of a raster map w by h pixels at load time. A missing file, a
// missing line, a text that is not a number, or corners that do not span a
// rectangle give the pixel rectangle (0, 0) to (w, h): one world unit per
// pixel, origin at the image's bottom-left corner.
GeoRect ReadGeoRect(const std::string& path, int width, int height);

// Replaces the file with the four texts exactly as typed, one per line, CR LF,
// atomically (a failed write leaves the old file). False when it fails.
bool WriteGeoTexts(const std::string& path, const GeoTexts& texts);

}  // namespace orvanta
