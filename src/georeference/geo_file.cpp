#include "georeference/geo_file.h"

#include <cmath>
#include <vector>

#include "base/data_folder.h"
#include "base/files.h"
#include "base/number_format.h"

namespace orvanta {

std::string GeoFileName(const std::string& dataDir, const std::string& mapPath) {
  return SideFileName(dataDir, mapPath, ".GEO");
}

std::optional<GeoTexts> ReadGeoTexts(const std::string& path) {
  if (!fileExists(path)) return std::nullopt;
  std::vector<std::string> lines;
  if (!readTextLines(path, lines)) return std::nullopt;
  GeoTexts texts;
  for (size_t i = 0; i < texts.size() && i < lines.size(); ++i) texts[i] = lines[i];
  return texts;
}

std::optional<GeoRect> CheckGeoTexts(const GeoTexts& texts) {
  double v[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!parseDouble(texts[i], v[i]) || !std::isfinite(v[i])) return std::nullopt;
  }
  GeoRect r{v[0], v[1], v[2], v[3]};
  // The width and height must themselves be finite: the view divides by them.
  if (!(r.x0 < r.x1) || !(r.y0 < r.y1)) return std::nullopt;
  if (!std::isfinite(r.x1 - r.x0) || !std::isfinite(r.y1 - r.y0)) return std::nullopt;
  return r;
}

GeoRect ReadGeoRect(const std::string& path, int width, int height) {
  // An inverted or empty rectangle is treated as unreadable too: the view
  // would divide by a zero width or show the map mirrored.
  if (auto texts = ReadGeoTexts(path)) {
    if (auto rect = CheckGeoTexts(*texts)) return *rect;
  }
  return GeoRect{0, 0, static_cast<double>(width), static_cast<double>(height)};
}

bool WriteGeoTexts(const std::string& path, const GeoTexts& texts) {
  return writeTextLines(path, std::vector<std::string>(texts.begin(), texts.end()));
}

}  // namespace orvanta
