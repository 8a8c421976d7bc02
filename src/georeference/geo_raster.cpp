/*
 * Opens a placed raster map and delivers windows of it as RGBA pixels, scaled to the size asked
 * for. Open starts GDAL, keeps the dataset handle and settles the extent, coordinate system and
 * band layout, which the reads then rely on. Read first weighs the cost with SourcePixels, then
 * has ReadLevel fetch the window, whole or in pieces, and fills transparent pixels from coarser
 * reads. Alpha 0 is the signal between these steps for a pixel still to be filled. GDAL does not
 * let several threads use one dataset handle at once, so reads on one object must not overlap,
 * although they are const.
 */
#include "georeference/geo_raster.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <vector>

#include "base/files.h"

namespace orvanta {

namespace {

// Decoded blocks GDAL keeps for every raster together.
constexpr std::int64_t kBlockCacheBytes = 96LL << 20;
// A window that needs more source pixels than this at its best level is
// not read: a huge raster without overviews would stall the screen.
constexpr double kMaxPixelsPerRead = 48e6;
// Larger sides can't be placed on the view's pixel grid.
constexpr int kMaxSide = 1 << 30;

void StartGdal() {
  static std::once_flag once;
  // The drivers, error handler and cache limit belong to the whole process, so they are set once
  // however many maps are opened, and from whichever thread comes first.
  std::call_once(once, [] {
    GDALAllRegister();
    // What goes wrong is told to the operator by the control, not printed.
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALSetCacheMax64(kBlockCacheBytes);
    // Never reach out to the network for a map's parts.
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "1");
    CPLSetConfigOption("CPL_VSIL_CURL_ALLOWED_EXTENSIONS", "none");
  });
}

// Where a path's extension begins, or npos when its name has none.
std::size_t extensionDot(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.rfind('.');
  // A dot in a folder name does not count: in "maps.v2/plano" the dot is at 4 and the slash at 7,
  // so the result is npos.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : std::string::npos;
}

}  // namespace

std::string WorldFileBeside(const std::string& imagePath) {
  const auto dot = extensionDot(imagePath);
  if (dot == std::string::npos) return {};
  const std::string base = imagePath.substr(0, dot);
  const std::string ext = imagePath.substr(dot + 1);
  std::vector<std::string> names{".wld"};
  // For "plano.jpg" the endings tried are .wld, .jgw and .jpgw, in that order. The size test also
  // keeps front() and back() away from an empty extension, as in "plano.".
  if (ext.size() >= 2) names.push_back(std::string(".") + ext.front() + ext.back() + "w");
  names.push_back("." + ext + "w");
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The first file that exists wins, so a .wld goes before the other endings. Only the ending is
    // put in upper case; the base name stays as given.
    for (const std::string& candidate : {base + name, base + upper})
      if (fileExists(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> PlacingFilesBeside(const std::string& mapPath) {
  std::vector<std::string> files;
  // Without an extension the npos makes substr keep the whole path, so "plano" still looks for
  // "plano.prj".
  const std::string base = mapPath.substr(0, extensionDot(mapPath));
  for (const std::string& prj : {base + ".prj", base + ".PRJ"})
    if (fileExists(prj)) files.push_back(prj);
  if (std::string world = WorldFileBeside(mapPath); !world.empty()) files.push_back(std::move(world));
  return files;
}

std::unique_ptr<GeoRaster> GeoRaster::Open(const std::string& path, std::string& error) {
  StartGdal();
  error.clear();
  CPLErrorReset();
  // Only these drivers may try the file; the null pointer ends the list for GDAL.
  const char* const drivers[] = {"GTiff", "COG", "MBTiles", "PNG", "JPEG", "GIF", "BMP", "WEBP", nullptr};
  GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!ds) {
    // Not ours to judge: an image GDAL doesn't read is left to the image loader.
    return nullptr;
  }
  // The constructor is private, so make_unique can't reach it. Once dataset_ is set, the
  // destructor closes the dataset on each early return below.
  std::unique_ptr<GeoRaster> r(new GeoRaster);
  r->dataset_ = ds;
  r->width_ = GDALGetRasterXSize(ds);
  r->height_ = GDALGetRasterYSize(ds);
  const int bands = GDALGetRasterCount(ds);
  double gt[6] = {0, 1, 0, 0, 0, 1};
  // GDAL can fill in the default transform even when the file has none, so the return code
  // decides, not the numbers. gt[1] and gt[5] are the pixel's width and height in world units;
  // zero would give an extent without area.
  const bool placed = GDALGetGeoTransform(ds, gt) == CE_None && gt[1] != 0 && gt[5] != 0 &&
                      std::isfinite(gt[0]) && std::isfinite(gt[3]) && std::isfinite(gt[1]) && std::isfinite(gt[5]);
  if (!placed) {
    const std::string world = WorldFileBeside(path);
    if (!world.empty())
      error = "The world file " + world + " can't be used (it needs six numbers and a pixel size that is not zero)";
    return nullptr;
  }
  if (bands < 1 || r->width_ <= 0 || r->height_ <= 0 || r->width_ > kMaxSide || r->height_ > kMaxSide) {
    error = "The map " + path + " declares " + std::to_string(r->width_) + " x " + std::to_string(r->height_) +
            " pixels in " + std::to_string(bands) + " bands, more than can be shown";
    return nullptr;
  }
  // North up; a rotation in the georeference is not followed.
  const double xa = gt[0], xb = gt[0] + r->width_ * gt[1];
  const double ya = gt[3], yb = gt[3] + r->height_ * gt[5];
  // gt[5] is usually negative, as rows run downwards. With a top of 4200000, 800 rows and -0.5 per
  // pixel, ya is 4200000 and yb is 4199600; min and max put them in the order bottom, top.
  r->extent_ = {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
  // The text belongs to the dataset, so it is copied into crs_.
  if (const char* wkt = GDALGetProjectionRef(ds); wkt && *wkt) r->crs_ = wkt;
  GDALRasterBandH first = GDALGetRasterBand(ds, 1);
  r->overviews_ = GDALGetOverviewCount(first);
  r->tileSet_ = std::string(GDALGetDriverShortName(GDALGetDatasetDriver(ds))) == "MBTiles";
  const auto interp = [&](int band) { return GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, band)); };
  if (bands >= 3) {
    r->bandMap_[0] = 1, r->bandMap_[1] = 2, r->bandMap_[2] = 3;
    // A fourth band counts as alpha only when the file declares it so; any other one, such as
    // infrared, is left out and the picture is opaque.
    r->bandMap_[3] = bands >= 4 && interp(4) == GCI_AlphaBand ? 4 : 0;
  } else {
    // With one or two bands the default map repeats band 1 as red, green and blue, which shows as
    // grey. A palette needs both the table and the declared meaning, and ReadLevel then looks
    // colours up instead of using the band map.
    r->palette_ = GDALGetRasterColorTable(first) != nullptr && interp(1) == GCI_PaletteIndex;
    r->bandMap_[3] = bands == 2 && interp(2) == GCI_AlphaBand ? 2 : 0;
  }
  return r;
}

GeoRaster::~GeoRaster() {
  if (dataset_) GDALClose(static_cast<GDALDatasetH>(dataset_));
}

// Estimates the cost of a read by starting from full resolution and taking the smallest overview
// that still has about outW pixels across the window. For a window of 8000 x 6000 shown 1000 wide,
// the 1/8 level gives 1000 x 750, or 750,000 pixels, while 1/16 gives only 500 across and is
// refused. The factor 0.99 lets through a level whose rounded size falls just short.
double GeoRaster::SourcePixels(double w, double h, int outW) const {
  // The finest level that is no finer than the picture: the source pixels
  // GDAL will read from it.
  double pixels = w * h;
  GDALRasterBandH first = GDALGetRasterBand(static_cast<GDALDatasetH>(dataset_), 1);
  for (int i = 0; i < overviews_; ++i) {
    GDALRasterBandH ov = GDALGetOverview(first, i);
    if (!ov) continue;
    const double fx = static_cast<double>(GDALGetRasterBandXSize(ov)) / width_;
    const double fy = static_cast<double>(GDALGetRasterBandYSize(ov)) / height_;
    if (fx * w >= outW * 0.99) pixels = std::min(pixels, fx * w * fy * h);
  }
  return pixels;
}

bool GeoRaster::ReadLevel(double x, double y, double w, double h, int outW, int outH, std::uint8_t* rgba,
                          std::string& broken) const {
  GDALDatasetH ds = static_cast<GDALDatasetH>(dataset_);
  GDALRasterBandH first = GDALGetRasterBand(ds, 1);
  // Within the raster (the view's arithmetic may reach a hair beyond).
  x = std::max(0.0, x), y = std::max(0.0, y);
  w = std::min(w, width_ - x), h = std::min(h, height_ - y);
  // Written as negations so that a NaN size is refused too. A window starting beyond the raster
  // also ends here, which keeps the casts below within range.
  if (!(w > 0) || !(h > 0)) return false;
  // The whole-pixel window must enclose the fractional one: x = 10.4 with w = 5.2 ends at 15.6, so
  // columns 10 to 16 (exclusive) are passed.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(x + w)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(y + h)));
  if (x1 <= x0 || y1 <= y0) return false;
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  // Nearest neighbour copies stored values. Blending palette indexes would give the number of some
  // unrelated colour.
  extra.eResampleAlg = GRIORA_NearestNeighbour;
  // Without this flag GDAL ignores the fractional window and uses the whole-pixel one, and the
  // picture would shift by part of a pixel.
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = x;
  extra.dfYOff = y;
  extra.dfXSize = w;
  extra.dfYSize = h;
  const GSpacing pixel = 4, line = static_cast<GSpacing>(outW) * 4;
  // GDAL says what failed on the way (a tile that doesn't decode) even
  // when the read goes on without it: the first failure is kept.
  struct Failures {
    std::string first;
    static void CPL_STDCALL Keep(CPLErr level, CPLErrorNum, const char* text) {
      auto* self = static_cast<Failures*>(CPLGetErrorHandlerUserData());
      if (level >= CE_Failure && self->first.empty() && text) self->first = text;
    }
  } failures;
  // The handler keeps a pointer to the local failures, so it must be removed before that object
  // dies. pop is declared later and therefore destroyed first, on each way out.
  CPLPushErrorHandlerEx(&Failures::Keep, &failures);
  struct Pop {
    ~Pop() { CPLPopErrorHandler(); }
  } pop;
  CPLErr status = CE_None;
  if (palette_) {
    std::vector<std::uint8_t> index(static_cast<std::size_t>(outW) * outH);
    status = GDALRasterIOEx(first, GF_Read, x0, y0, x1 - x0, y1 - y0, index.data(), outW, outH, GDT_Byte, 1, outW,
                            &extra);
    GDALColorTableH table = GDALGetRasterColorTable(first);
    // Entries beyond the file's table stay all zero: with 16 colours, index 20 comes out
    // transparent, and Read treats it as a hole.
    std::uint8_t colours[256][4] = {};
    for (int i = 0; i < std::min(256, GDALGetColorEntryCount(table)); ++i) {
      GDALColorEntry e;
      GDALGetColorEntryAsRGB(table, i, &e);
      colours[i][0] = static_cast<std::uint8_t>(e.c1), colours[i][1] = static_cast<std::uint8_t>(e.c2);
      colours[i][2] = static_cast<std::uint8_t>(e.c3), colours[i][3] = static_cast<std::uint8_t>(e.c4);
    }
    for (std::size_t i = 0; i < index.size(); ++i) std::copy_n(colours[index[i]], 4, rgba + i * 4);
  } else {
    int map[4] = {bandMap_[0], bandMap_[1], bandMap_[2], bandMap_[3]};
    const int count = map[3] ? 4 : 3;
    // The bands are interleaved: 4 bytes from pixel to pixel, outW * 4 from row to row, and 1 from
    // band to band.
    status = GDALDatasetRasterIOEx(ds, GF_Read, x0, y0, x1 - x0, y1 - y0, rgba, outW, outH, GDT_Byte, count, map,
                                   pixel, line, 1, &extra);
    // With no alpha band the fourth byte is set to opaque, since Read would take a 0 there for a
    // hole.
    if (count == 3)
      for (std::size_t i = 0; i < static_cast<std::size_t>(outW) * outH; ++i) rgba[i * 4 + 3] = 255;
  }
  // Reported even when the read as a whole succeeds, so the caller can tell that a part failed.
  if (!failures.first.empty()) broken = failures.first;
  if (status != CE_None) {
    if (broken.empty()) broken = "a part of the map can't be read";
    return false;
  }
  return true;
}

bool GeoRaster::Read(double x, double y, double w, double h, int outW, int outH, std::uint8_t* rgba,
                     std::string& broken) const {
  if (outW <= 0 || outH <= 0 || !(w > 0) || !(h > 0)) return false;
  if (SourcePixels(w, h, outW) > kMaxPixelsPerRead) {
    broken = "This part of the map is too large to read at this zoom (" + std::to_string(width_) + " x " +
             std::to_string(height_) + " pixels without overviews); zoom in to see it";
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(outW) * outH * 4;
  std::fill_n(rgba, bytes, 0);
  bool any = ReadLevel(x, y, w, h, outW, outH, rgba, broken);
  if (!any) {
    // One failing tile fails the whole read: read in pieces, and show the
    // pieces that can be read.
    constexpr int kPieces = 4;
    std::string pieceError;
    std::vector<std::uint8_t> piece;
    for (int py = 0; py < kPieces; ++py)
      for (int px = 0; px < kPieces; ++px) {
        // Multiplying before dividing makes the pieces meet without gaps: a width of 10 is cut at
        // 0, 2, 5, 7 and 10. A width of 3 is cut at 0, 0, 1, 2 and 3, and the empty piece is
        // skipped.
        const int ox0 = outW * px / kPieces, ox1 = outW * (px + 1) / kPieces;
        const int oy0 = outH * py / kPieces, oy1 = outH * (py + 1) / kPieces;
        if (ox1 <= ox0 || oy1 <= oy0) continue;
        piece.assign(static_cast<std::size_t>(ox1 - ox0) * (oy1 - oy0) * 4, 0);
        // The source window is cut at the same fractions as the output, so each piece keeps the
        // scale of the whole.
        const double sx = x + w * ox0 / outW, sy = y + h * oy0 / outH;
        const double sw = w * (ox1 - ox0) / outW, sh = h * (oy1 - oy0) / outH;
        // The piece's own message is dropped; broken keeps the one from the whole read.
        if (!ReadLevel(sx, sy, sw, sh, ox1 - ox0, oy1 - oy0, piece.data(), pieceError)) continue;
        any = true;
        for (int row = 0; row < oy1 - oy0; ++row)
          std::copy_n(piece.data() + static_cast<std::size_t>(row) * (ox1 - ox0) * 4, (ox1 - ox0) * 4,
                      rgba + (static_cast<std::size_t>(oy0 + row) * outW + ox0) * 4);
      }
    if (!any) return false;
  }
  // Holes of the finest level from the coarser ones: read at half the
  // size, GDAL takes the next level, and each hole takes its pixel.
  std::vector<std::uint8_t> coarse;
  for (int level = 1, cw = outW, ch = outH; level <= overviews_; ++level) {
    auto hole = [&](std::size_t i) { return rgba[i * 4 + 3] == 0; };
    bool holes = false;
    for (std::size_t i = 0; i < bytes / 4 && !holes; ++i) holes = hole(i);
    // At 1 x 1 a further halving would ask for the same read again.
    if (!holes || (cw == 1 && ch == 1)) break;
    cw = std::max(1, cw / 2), ch = std::max(1, ch / 2);
    coarse.assign(static_cast<std::size_t>(cw) * ch * 4, 0);
    std::string ignored;
    // A level that can't be read is passed over, and the next round tries one half its size.
    if (!ReadLevel(x, y, w, h, cw, ch, coarse.data(), ignored)) continue;
    for (int oy = 0; oy < outH; ++oy)
      for (int ox = 0; ox < outW; ++ox) {
        const std::size_t i = static_cast<std::size_t>(oy) * outW + ox;
        if (!hole(i)) continue;
        // Maps an output pixel to its coarse one. With 1000 x 600 over 500 x 300, pixel (301, 7)
        // takes column 150 of row 3, so j is 1650. If that pixel is transparent too, the hole
        // stays for the next round.
        const std::size_t j = static_cast<std::size_t>(oy * ch / outH) * cw + ox * cw / outW;
        std::copy_n(coarse.data() + j * 4, 4, rgba + i * 4);
      }
  }
  return true;
}

}  // namespace orvanta
