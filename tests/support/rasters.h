// Small georeferenced rasters written through GDAL for tests: a GeoTIFF, an
// image with a world file, an MBTiles set, each of a pattern whose every
// pixel tells where it is, and SQL on a tile set to break it.
#pragma once

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::test {

// The pattern: red grows along x, green along y, blue 90.
inline std::array<std::uint8_t, 3> PatternAt(int x, int y) {
  return {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256), 90};
}

// An in-memory RGB raster of the pattern, placed by `geoTransform` in `crs`.
inline GDALDatasetH PatternRaster(int width, int height, const std::array<double, 6>& geoTransform,
                                  const char* crs) {
  GDALAllRegister();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("MEM"), "", width, height, 3, GDT_Byte, nullptr);
  std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * height);
  for (int b = 0; b < 3; ++b) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) band[static_cast<std::size_t>(y) * width + x] = PatternAt(x, y)[b];
    if (GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Write, 0, 0, width, height, band.data(), width, height,
                     GDT_Byte, 0, 0) != CE_None)
      return ds;  // the comparison that follows fails
  }
  std::array<double, 6> gt = geoTransform;
  GDALSetGeoTransform(ds, gt.data());
  if (crs) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRSetFromUserInput(srs, crs);
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
  }
  return ds;
}

// Copies `source` with a driver and its creation options; closes `source`.
inline bool WriteCopy(GDALDatasetH source, const char* driver, const std::string& path,
                      std::vector<const char*> options = {}) {
  options.push_back(nullptr);
  GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(driver), path.c_str(), source, FALSE,
                                    const_cast<char**>(options.data()), nullptr, nullptr);
  GDALClose(source);
  if (!out) return false;
  GDALClose(out);
  return true;
}

// Overviews built into a file GDAL can update.
inline bool AddOverviews(const std::string& path, std::vector<int> factors) {
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_Update);
  if (!ds) return false;
  const bool ok = GDALBuildOverviews(ds, "NEAREST", static_cast<int>(factors.size()), factors.data(), 0, nullptr,
                                     nullptr, nullptr) == CE_None;
  GDALClose(ds);
  return ok;
}

// SQL on an MBTiles set (SQLite), to break it in ways real sets are broken.
inline bool RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace orvanta::test
