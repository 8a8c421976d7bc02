/*
 * Reads overlay files into plain features in the map's coordinates, and keeps the folder they are
 * copied to. ReadOverlay checks the file's size, opens it through GDAL and passes each layer and
 * its geometries to a Reader. The Reader must be given a layer before that layer's geometries,
 * because BeginLayer sets the transform that later additions use. Layers that can't be placed are
 * skipped with a problem noted, and the rest are still read. Reaching the point limit ends the
 * whole reading but keeps what was gathered.
 */
#include "georeference/vector_overlay.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>

#include "base/cp1252.h"
#include "georeference/crs_transform.h"

namespace orvanta {

namespace {

std::string extensionOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string featureName(OGRFeatureH feature) {
  // The first field that is set and not null wins, so "title" and "desc" serve only when no name
  // field has a value.
  for (const char* field : {"name", "Name", "NAME", "title", "desc"}) {
    const int i = OGR_F_GetFieldIndex(feature, field);
    if (i >= 0 && OGR_F_IsFieldSetAndNotNull(feature, i)) return cp1252::shownName(OGR_F_GetFieldAsString(feature, i));
  }
  return {};
}

// Turns GDAL geometries into overlay features. It holds references to the overlay and the map's
// definition, so both must outlive it.
class Reader {
 public:
  Reader(Overlay& out, const std::string& mapCrs) : out_(out), mapCrs_(mapCrs) {}

  // The layer's system to the map's, once per layer; false when the layer
  // can't be placed.
  bool BeginLayer(OGRLayerH layer, const std::string& file) {
    // Drops the previous layer's transform; otherwise a layer without a system would be moved by
    // it.
    toMap_.reset();
    OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer);
    if (!srs || mapCrs_.empty()) {
      if (srs && mapCrs_.empty() && !warnedUnits_) {
        warnedUnits_ = true;
        out_.problems.push_back("The overlay " + cp1252::shownName(file) +
                                " is in latitude and longitude and the map has no coordinate system: it is not shown");
        return false;
      }
      // A layer with no system is accepted and its coordinates are taken as map units. A layer
      // that has one, on a map that has none, is refused; only the first such layer adds a
      // message.
      return !srs;
    }
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    std::string error;
    toMap_ = CrsTransform::Create(wkt ? wkt : "", mapCrs_, error);
    CPLFree(wkt);
    if (!toMap_) out_.problems.push_back("The overlay " + cp1252::shownName(file) + " can't be placed: " + error);
    return toMap_ != nullptr;
  }

  // Adds a geometry's features; false once the overlay holds all it may.
  bool Add(OGRGeometryH g, const std::string& name) {
    // Flattening removes the Z and M variants of a type, so a point with a height is handled as a
    // plain point.
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
    switch (type) {
      case wkbPoint: return AddFeature(OverlayFeature::Kind::Point, name, {g});
      case wkbLineString: return AddFeature(OverlayFeature::Kind::Line, name, {g});
      case wkbPolygon: {
        std::vector<OGRGeometryH> rings;
        // The rings are borrowed from the polygon, outer ring first and then the holes, and stay
        // valid only as long as it does.
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) rings.push_back(OGR_G_GetGeometryRef(g, i));
        return AddFeature(OverlayFeature::Kind::Polygon, name, rings);
      }
      case wkbMultiPoint:
      case wkbMultiLineString:
      case wkbMultiPolygon:
      case wkbGeometryCollection:
        // Collections are taken apart recursively: a multipolygon of three areas becomes three
        // features with the same name. A false from any member stops the rest.
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
          if (!Add(OGR_G_GetGeometryRef(g, i), name)) return false;
        return true;
      default:
        // Curves and the rest: as GDAL draws them in straight pieces.
        if (OGR_GT_IsCurve(type) || OGR_GT_IsSurface(type)) {
          OGRGeometryH linear = OGR_G_GetLinearGeometry(g, 0, nullptr);
          // The straight-line copy belongs to this code and is destroyed after use, which is
          // possible because AddFeature copies the coordinates. When GDAL gives no copy, the
          // geometry is skipped and reading goes on.
          const bool more = !linear || Add(linear, name);
          if (linear) OGR_G_DestroyGeometry(linear);
          return more;
        }
        return true;
    }
  }

 private:
  bool AddFeature(OverlayFeature::Kind kind, const std::string& name, const std::vector<OGRGeometryH>& parts) {
    OverlayFeature feature{kind, name, {}};
    for (OGRGeometryH part : parts) {
      const int n = OGR_G_GetPointCount(part);
      // Checked before anything is allocated for the part. With 1,999,990 points held, a part of
      // 10 still fits, while one of 20 would make 2,000,010 and returns false. The feature is then
      // left out whole, including parts already converted.
      if (out_.points + static_cast<std::size_t>(n) > kMaxOverlayPoints) return false;
      std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = OGR_G_GetX(part, i), y[static_cast<std::size_t>(i)] = OGR_G_GetY(part, i);
      if (toMap_) toMap_->Transform(x, y);
      FenceRing ring;
      ring.reserve(x.size());
      // Points that came out infinite or NaN have no place on the map and are dropped; the others
      // close up around them. Only kept points count towards the limit.
      for (std::size_t i = 0; i < x.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i])) ring.push_back({x[i], y[i]});
      out_.points += ring.size();
      if (!ring.empty()) feature.parts.push_back(std::move(ring));
    }
    // A feature with no points left is left out, yet the result is true, since only the limit
    // should stop the reading.
    if (!feature.parts.empty()) out_.features.push_back(std::move(feature));
    return true;
  }

  Overlay& out_;
  const std::string& mapCrs_;
  std::unique_ptr<CrsTransform> toMap_;
  bool warnedUnits_ = false;
};

}  // namespace

bool IsOverlayFile(const std::string& path) {
  const std::string ext = extensionOf(path);
  return ext == ".geojson" || ext == ".json" || ext == ".gpx" || ext == ".kml";
}

std::string OverlayFolder(const std::string& dataDir) {
  // "/data" and "/data/" both give "/data/overlays/", and an empty folder gives the relative
  // "overlays/", not a path from the root.
  return dataDir + (dataDir.empty() || dataDir.back() == '/' ? "" : "/") + "overlays/";
}

bool AddOverlayFile(const std::string& dataDir, const std::string& path, std::string& error) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (!IsOverlayFile(name)) {
    error = "An overlay is a GeoJSON, GPX or KML file: " + cp1252::shownName(name);
    return false;
  }
  const std::string folder = OverlayFolder(dataDir), target = folder + name;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A file already in the folder needs no copy, and copying it onto itself would fail. The weak
  // form is used because the target may not exist yet.
  if (std::filesystem::weakly_canonical(path, ec) == std::filesystem::weakly_canonical(target, ec)) return true;
  // An overlay of the same name is replaced. If the folder could not be made, this copy fails too
  // and supplies the message.
  std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) error = "The overlay can\xB4t be copied to " + cp1252::shownName(target) + ": " + ec.message();
  return !ec;
}

Overlay ReadOverlay(const std::string& path, const std::string& mapCrs) {
  Overlay overlay;
  const std::string shown = cp1252::shownName(std::filesystem::path(path).filename().string());
  VSIStatBufL stat;
  if (VSIStatL(path.c_str(), &stat) != 0) {
    overlay.problems.push_back("The overlay " + shown + " can't be read: there is no such file");
    return overlay;
  }
  const auto size = static_cast<std::uint64_t>(stat.st_size);
  // A file of exactly 256 MB (268,435,456 bytes) is still read. The shift by 20 turns bytes into
  // whole megabytes, rounded down.
  if (static_cast<std::int64_t>(size) > kMaxOverlayFileBytes) {
    overlay.problems.push_back("The overlay " + shown + " is " + std::to_string(size >> 20) + " MB; overlays over " +
                               std::to_string(kMaxOverlayFileBytes >> 20) + " MB are not read");
    return overlay;
  }
  GDALAllRegister();
  // The plain KML driver: it reads placemarks and never follows a network
  // link, as LIBKML could.
  const char* const drivers[] = {"GeoJSON", "GPX", "KML", nullptr};
  CPLPushErrorHandler(CPLQuietErrorHandler);
  CPLErrorReset();
  GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!ds) {
    // Each way out from here has to remove the quiet handler once. The last error's text outlives
    // the handler, so it can still be read afterwards.
    CPLPopErrorHandler();
    const std::string why = CPLGetLastErrorMsg();
    overlay.problems.push_back("The overlay " + shown + " is not GeoJSON, GPX or KML" + (why.empty() ? "" : ": " + why));
    return overlay;
  }
  Reader reader(overlay, mapCrs);
  bool more = true;
  for (int l = 0; more && l < GDALDatasetGetLayerCount(ds); ++l) {
    OGRLayerH layer = GDALDatasetGetLayer(ds, l);
    // GPX gives every route and track point again as a layer of points.
    const std::string_view layerName = OGR_L_GetName(layer);
    if (layerName == "route_points" || layerName == "track_points") continue;
    if (!reader.BeginLayer(layer, path)) continue;
    OGR_L_ResetReading(layer);
    // "more" turns false at the point limit and ends both this loop and the one over layers.
    while (more) {
      OGRFeatureH feature = OGR_L_GetNextFeature(layer);
      if (!feature) break;
      // The geometry belongs to the feature, so it must be used before the feature is destroyed.
      // Features without geometry are passed over.
      if (OGRGeometryH g = OGR_F_GetGeometryRef(feature)) more = reader.Add(g, featureName(feature));
      OGR_F_Destroy(feature);
    }
  }
  GDALClose(ds);
  CPLPopErrorHandler();
  if (!more)
    overlay.problems.push_back("The overlay " + shown + " has over " + std::to_string(kMaxOverlayPoints) +
                               " points: the first are shown");
  return overlay;
}

}  // namespace orvanta
