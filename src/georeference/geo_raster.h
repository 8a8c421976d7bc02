// A raster map that carries its own place on Earth, read through GDAL:
// a GeoTIFF, any image GDAL reads with a world file beside it, or an
// MBTiles tile set. It is never read whole: each picture asks for the
// window on show at the size it is shown, from the overview level that
// fits, and GDAL keeps a bounded cache of the blocks it read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "georeference/geo_file.h"

namespace orvanta {

class GeoRaster {
 public:
  // Null when the file is not a raster GDAL reads, or carries no place;
  // `error` then says why when there is something to tell the operator
  // (a world file that can't be used, a size that can't be shown). An
  // image without any georeference leaves `error` empty.
  static std::unique_ptr<GeoRaster> Open(const std::string& path, std::string& error);
  ~GeoRaster();
  GeoRaster(const GeoRaster&) = delete;
  GeoRaster& operator=(const GeoRaster&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The world rectangle of the whole raster in its own coordinates.
  const GeoRect& Extent() const { return extent_; }
  // Its coordinate system as WKT; empty when it names none.
  const std::string& Crs() const { return crs_; }
  // Zoom levels in the file besides the full one.
  int Overviews() const { return overviews_; }
  // A tile set (MBTiles): its levels are powers of two apart.
  bool TileSet() const { return tileSet_; }

  // The source window (pixels of the full raster, fractions allowed)
  // scaled to outW x outH, as RGBA bytes, rows of outW * 4. Parts the
  // finest level lacks (missing tiles, a missing level) come from the
  // coarser levels. False when nothing could be read; `broken` then says
  // why, and also when only part of the window failed.
  bool Read(double x, double y, double w, double h, int outW, int outH, std::uint8_t* rgba,
            std::string& broken) const;

 private:
  GeoRaster() = default;
  double SourcePixels(double w, double h, int outW) const;
  bool ReadLevel(double x, double y, double w, double h, int outW, int outH, std::uint8_t* rgba,
                 std::string& broken) const;

  void* dataset_ = nullptr;  // GDALDatasetH
  int width_ = 0, height_ = 0;
  GeoRect extent_;
  std::string crs_;
  int overviews_ = 0;
  int bandMap_[4] = {1, 1, 1, 0};  // bands for R, G, B and A (0: opaque)
  bool palette_ = false;
  bool tileSet_ = false;
};

// The world file beside an image, when there is one: name.wld, or the
// extension's first and last letters with "w" (.jgw, .pgw, .tfw), or the
// extension with "w" (.jpgw).
std::string WorldFileBeside(const std::string& imagePath);

// The files beside a map that place it and go wherever it goes: its
// ".prj" and its world file, those that exist.
std::vector<std::string> PlacingFilesBeside(const std::string& mapPath);

}  // namespace orvanta
