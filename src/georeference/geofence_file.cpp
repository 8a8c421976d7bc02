/*
 * Turns a GeoJSON file into a list of geofences and back. Reading takes each feature's polygons
 * and properties, and passes over the ones that give no usable fence, with a line in problems. A
 * circle is held twice in the file, as an outline and as centre and radius; reading goes by the
 * properties, and writing draws the outline afresh with CircleRing. Names are converted between
 * the file's UTF-8 and the code page used in memory.
 */
#include "georeference/geofence_file.h"

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>

#include "base/cp1252.h"
#include "georeference/vector_output.h"

namespace orvanta {

namespace {

std::string fieldText(OGRFeatureH feature, const char* name) {
  const int i = OGR_F_GetFieldIndex(feature, name);
  // A field that is absent, unset or null reads as empty text. The string OGR returns is only good
  // for a short while, so it is copied at once.
  return i >= 0 && OGR_F_IsFieldSetAndNotNull(feature, i) ? OGR_F_GetFieldAsString(feature, i) : std::string();
}

bool fieldNumber(OGRFeatureH feature, const char* name, double& value) {
  const int i = OGR_F_GetFieldIndex(feature, name);
  if (i < 0 || !OGR_F_IsFieldSetAndNotNull(feature, i)) return false;
  value = OGR_F_GetFieldAsDouble(feature, i);
  // value is already overwritten when an infinite or NaN number is refused, so callers must look
  // at the result before using it.
  return std::isfinite(value);
}

// A polygon's rings; false when there are more vertices than a fence may have.
bool addPolygon(OGRGeometryH polygon, Geofence& fence, std::size_t& vertices) {
  std::vector<FenceRing> rings;
  for (int r = 0; r < OGR_G_GetGeometryCount(polygon); ++r) {
    OGRGeometryH ring = OGR_G_GetGeometryRef(polygon, r);
    const int n = OGR_G_GetPointCount(ring);
    // The count runs on through all parts of a multipolygon and is checked before the ring is
    // allocated: parts of 60,000 and 50,000 vertices exceed the limit of 100,000 together.
    vertices += static_cast<std::size_t>(n);
    if (vertices > kMaxFenceVertices) return false;
    FenceRing points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points[static_cast<std::size_t>(i)] = {OGR_G_GetX(ring, i), OGR_G_GetY(ring, i)};
    // A closed ring needs at least four points, a triangle and its first point again.
    if (points.size() >= 4) rings.push_back(std::move(points));
  }
  if (!rings.empty()) fence.parts.push_back(std::move(rings));
  return true;
}

// Closes the dataset on whichever return ReadGeofences takes.
struct Dataset {
  GDALDatasetH ds = nullptr;
  ~Dataset() {
    if (ds) GDALClose(ds);
  }
};

}  // namespace

// Steps around the centre in equal angles and adds the starting point again at the end. On the
// plane it starts east and turns counterclockwise; on the sphere the angle is a bearing, so it
// starts north and turns clockwise. points must be above zero, as it is a divisor.
FenceRing CircleRing(FencePoint centre, double radius, bool geographic, int points) {
  FenceRing ring;
  ring.reserve(static_cast<std::size_t>(points) + 1);
  constexpr double kEarthRadius = 6'371'008.8;
  const double lat = centre.y * (M_PI / 180);
  for (int i = 0; i <= points; ++i) {
    // The remainder brings the last step back to angle 0, so the ring closes on exactly the same
    // numbers; the sine of a computed full turn is not quite 0.
    const double a = 2 * M_PI * (i % points) / points;
    if (!geographic) {
      ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
      continue;
    }
    // On the sphere, from the centre along bearing a: close to the
    // ellipsoid's at a fence's size, and only drawn.
    const double d = radius / kEarthRadius;
    const double lat2 = std::asin(std::sin(lat) * std::cos(d) + std::cos(lat) * std::sin(d) * std::cos(a));
    const double lon2 = std::atan2(std::sin(a) * std::sin(d) * std::cos(lat), std::cos(d) - std::sin(lat) * std::sin(lat2));
    // The longitude is not wrapped, so a circle around 179.999 can run past 180 and its points
    // stay next to each other.
    ring.push_back({centre.x + lon2 * (180 / M_PI), lat2 * (180 / M_PI)});
  }
  return ring;
}

GeofenceFile ReadGeofences(const std::string& path) {
  GeofenceFile file;
  VSIStatBufL stat;
  if (VSIStatL(path.c_str(), &stat) != 0) return file;  // no file: no fences
  const auto size = static_cast<std::uint64_t>(stat.st_size);
  // Checked before GDAL opens the file, so an oversized one costs no parsing.
  if (static_cast<std::int64_t>(size) > kMaxGeofenceFileBytes) {
    file.problems.push_back("The geofences file is " + std::to_string(size >> 20) + " MB; files over " +
                            std::to_string(kMaxGeofenceFileBytes >> 20) + " MB are not read");
    return file;
  }
  GDALAllRegister();
  // Clears older errors, so that the message fetched after a failed open belongs to this file.
  CPLErrorReset();
  const char* const drivers[] = {"GeoJSON", nullptr};
  // The quiet handler only stops printing; GDAL still remembers the last error for the message
  // below.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  Dataset d;
  d.ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  CPLPopErrorHandler();
  if (!d.ds) {
    const std::string why = CPLGetLastErrorMsg();
    file.problems.push_back("The geofences file is not GeoJSON" + (why.empty() ? std::string() : ": " + why));
    return file;
  }
  int number = 0;
  for (int l = 0; l < GDALDatasetGetLayerCount(d.ds); ++l) {
    OGRLayerH layer = GDALDatasetGetLayer(d.ds, l);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
      // Counts features that are passed over too, so a nameless second feature is "Geofence 2"
      // whatever became of the first.
      ++number;
      Geofence fence;
      const std::string name = fieldText(feature, "name");
      fence.name = name.empty() ? "Geofence " + std::to_string(number) : cp1252::shownName(name);
      // One feature marked this way puts the whole file in map units.
      if (fieldText(feature, "units") == "map") file.mapUnits = true;
      double radius = 0;
      const bool hasRadius = fieldNumber(feature, "radius", radius) && radius > 0;
      OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
      // Flattening drops the height flag, so a polygon with Z values is still recognised as one.
      const OGRwkbGeometryType kind = geometry ? wkbFlatten(OGR_G_GetGeometryType(geometry)) : wkbUnknown;
      std::size_t vertices = 0;
      bool ok = true;
      if (kind == wkbPolygon) {
        ok = addPolygon(geometry, fence, vertices);
      } else if (kind == wkbMultiPolygon) {
        for (int p = 0; ok && p < OGR_G_GetGeometryCount(geometry); ++p)
          ok = addPolygon(OGR_G_GetGeometryRef(geometry, p), fence, vertices);
      }
      // A circle: as this control writes it, or a point with a radius.
      FencePoint centre;
      // The properties are tried first, so a circle written by WriteGeofences gets its exact
      // centre back and not a 72-sided polygon. If only center_x was readable, the point case
      // below overwrites both coordinates.
      if (hasRadius && fieldText(feature, "shape") == "circle" && fieldNumber(feature, "center_x", centre.x) &&
          fieldNumber(feature, "center_y", centre.y)) {
        fence.circle = true;
      } else if (hasRadius && kind == wkbPoint) {
        centre = {OGR_G_GetX(geometry, 0), OGR_G_GetY(geometry, 0)};
        fence.circle = true;
      }
      // The geometry belongs to the feature and goes with it, so whatever the fence needs has been
      // copied by now.
      OGR_F_Destroy(feature);
      if (!ok) {
        file.problems.push_back("The geofence " + fence.name + " has over " + std::to_string(kMaxFenceVertices) +
                                " vertices and is passed over");
        continue;
      }
      // A polygon that merely carries a radius property keeps radius 0 in the fence.
      if (fence.circle) {
        fence.centre = centre;
        fence.radius = radius;
      } else if (fence.parts.empty()) {
        file.problems.push_back("The geofence " + fence.name + " is neither a polygon nor a circle and is passed over");
        continue;
      }
      file.fences.push_back(std::move(fence));
    }
  }
  return file;
}

bool WriteGeofences(const std::string& path, const std::vector<Geofence>& fences, bool mapUnits,
                    std::string& error) {
  return WriteVectorFile(path, {"GeoJSON"}, ".part", [&](GDALDatasetH ds, OGRSpatialReferenceH wgs84, std::string&) {
    // RFC 7946 in WGS84; map units are in no system GDAL could name.
    const char* rfc7946[] = {"RFC7946=YES", nullptr};
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "geofences", mapUnits ? nullptr : wgs84, wkbUnknown,
                                             mapUnits ? nullptr : const_cast<char**>(rfc7946));
    if (!layer) return false;
    const std::pair<const char*, OGRFieldType> fields[] = {
        {"name", OFTString}, {"shape", OFTString}, {"radius", OFTReal}, {"center_x", OFTReal},
        {"center_y", OFTReal}, {"units", OFTString}};
    for (const auto& [name, type] : fields) {
      // The field exists only in map units; the feature loop sets it under the same condition.
      if (!mapUnits && std::string_view(name) == "units") continue;
      OGRFieldDefnH field = OGR_Fld_Create(name, type);
      OGR_L_CreateField(layer, field, TRUE);
      OGR_Fld_Destroy(field);
    }
    bool ok = true;
    for (const Geofence& fence : fences) {
      OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
      OGR_F_SetFieldString(feature, OGR_F_GetFieldIndex(feature, "name"), cp1252::toUtf8(fence.name).c_str());
      OGR_F_SetFieldString(feature, OGR_F_GetFieldIndex(feature, "shape"), fence.circle ? "circle" : "polygon");
      if (mapUnits) OGR_F_SetFieldString(feature, OGR_F_GetFieldIndex(feature, "units"), "map");
      std::vector<std::vector<FenceRing>> parts = fence.parts;
      if (fence.circle) {
        OGR_F_SetFieldDouble(feature, OGR_F_GetFieldIndex(feature, "radius"), fence.radius);
        OGR_F_SetFieldDouble(feature, OGR_F_GetFieldIndex(feature, "center_x"), fence.centre.x);
        OGR_F_SetFieldDouble(feature, OGR_F_GetFieldIndex(feature, "center_y"), fence.centre.y);
        // Replaces any stored outline, so what other tools draw matches the centre and radius just
        // written. The result is one part with a single ring of 73 points and no holes.
        parts = {{CircleRing(fence.centre, fence.radius, !mapUnits)}};
      }
      OGRGeometryH multi = OGR_G_CreateGeometry(wkbMultiPolygon);
      for (const auto& rings : parts) {
        OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
        for (const FenceRing& ring : rings) {
          OGRGeometryH r = OGR_G_CreateGeometry(wkbLinearRing);
          for (const FencePoint& p : ring) OGR_G_AddPoint_2D(r, p.x, p.y);
          // The "Directly" calls hand the geometry over to its new parent, so the ring and the
          // polygon must not be destroyed here.
          OGR_G_AddGeometryDirectly(polygon, r);
        }
        OGR_G_AddGeometryDirectly(multi, polygon);
      }
      OGRGeometryH geometry = multi;
      // A fence of one part is written as a plain Polygon. The part still belongs to multi, so it
      // is cloned before multi is destroyed.
      if (OGR_G_GetGeometryCount(multi) == 1) {
        geometry = OGR_G_Clone(OGR_G_GetGeometryRef(multi, 0));
        OGR_G_DestroyGeometry(multi);
      }
      OGR_F_SetGeometryDirectly(feature, geometry);
      // The call stands before "&& ok" so that the remaining fences are still attempted after a
      // failure, while the failure is remembered for the result.
      ok = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE && ok;
      OGR_F_Destroy(feature);
    }
    return ok;
  }, error);
}

}  // namespace orvanta
