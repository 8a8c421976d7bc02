/*
 * Finds a map's coordinate system definition and uses PROJ to answer questions about places on the
 * map. A definition, such as the text from the .prj reader, goes to MapCrs::Create, which builds
 * one transform to EPSG:4326. Later point lookups go through that transform, and the ground scale
 * is a geodesic distance between two looked-up points.
 */
#include "georeference/map_crs.h"

#include <geodesic.h>
#include <proj.h>
#include <proj_experimental.h>

#include <cmath>
#include <cstdio>

#include "base/files.h"

namespace orvanta {

namespace {

constexpr std::int64_t kMaxPrjBytes = 64 * 1024;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string ReadPrjBeside(const std::string& mapPath, std::string& error) {
  const auto slash = mapPath.find_last_of('/');
  // The dot counts only after the last slash: "/maps/city.tif" gives "/maps/city.prj", while
  // "/maps.v2/city" has no extension and gives "/maps.v2/city.prj".
  const auto dot = mapPath.rfind('.');
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? mapPath.substr(0, dot)
                               : mapPath;
  for (const char* suffix : {".prj", ".PRJ"}) {
    const std::string prj = base + suffix;
    if (!fileExists(prj)) continue;
    // The first file found decides: when it is too large or unreadable, the other spelling is not
    // tried.
    if (fileSize(prj) > kMaxPrjBytes) {
      error = "The coordinate system file " + prj + " is too large to be one";
      return {};
    }
    std::string text;
    if (!readWholeFile(prj, text)) {
      error = "The coordinate system file " + prj + " can't be read";
      return {};
    }
    return trimmed(text);
  }
  return {};
}

std::unique_ptr<MapCrs> MapCrs::Create(const std::string& definition, std::string& error) {
  auto toLonLat = CrsTransform::Create(definition, "EPSG:4326", error);
  if (!toLonLat) return nullptr;
  return std::unique_ptr<MapCrs>(new MapCrs(definition, std::move(toLonLat)));
}

std::optional<LonLat> MapCrs::ToLonLat(double x, double y) const {
  double xs[1] = {x}, ys[1] = {y};
  toLonLat_->Transform(xs, ys);
  if (std::isnan(xs[0])) return std::nullopt;
  return LonLat{xs[0], ys[0]};
}

std::optional<double> MapCrs::MetresPerUnit(double x, double y) const {
  const auto a = ToLonLat(x, y), b = ToLonLat(x + 1, y);
  if (!a || !b) return std::nullopt;
  const double metres = GeodesicMetres(*a, *b);
  // Written as !(metres > 0) so that NaN is refused along with zero. On a map in degrees one unit
  // is a degree of longitude: about 111.3 km at the equator, about half that at latitude 60.
  if (!(metres > 0) || !std::isfinite(metres)) return std::nullopt;
  return metres;
}

std::string CrsAsWkt(const std::string& definition, const std::string& name) {
  PJ_CONTEXT* context = proj_context_create();
  proj_log_level(context, PJ_LOG_NONE);
  std::string wkt;
  if (PJ* crs = proj_create(context, definition.c_str())) {
    PJ* named = name.empty() ? nullptr : proj_alter_name(context, crs, name.c_str());
    // The text belongs to the PROJ object, so it is copied before the object is destroyed. If
    // renaming fails, the definition keeps its own name.
    if (const char* text = proj_as_wkt(context, named ? named : crs, PJ_WKT1_GDAL, nullptr)) wkt = text;
    if (named) proj_destroy(named);
    proj_destroy(crs);
  }
  proj_context_destroy(context);
  return wkt;
}

double GeodesicMetres(LonLat a, LonLat b) {
  static const geod_geodesic wgs84 = [] {
    geod_geodesic g{};
    geod_init(&g, 6378137.0, 1 / 298.257223563);
    return g;
  }();
  double metres = 0;
  geod_inverse(&wgs84, a.lat, a.lon, b.lat, b.lon, &metres, nullptr, nullptr);
  return metres;
}

std::string LatLonText(LonLat p) {
  char text[64];
  std::snprintf(text, sizeof text, "Lat: %.6f  Lon: %.6f", p.lat, p.lon);
  return text;
}

}  // namespace orvanta
