// Every tolerant reader of the control's text files, run over the same
// bytes: what a fuzzer feeds and what the replay of its finds runs again.
// Each reader must take any bytes without crashing, hanging or reading out
// of bounds; what they make of them is checked elsewhere.
#pragma once

#include <cpl_vsi.h>
#include <gdal.h>

#include <string>
#include <string_view>
#include <vector>

#include "component/type_library.h"
#include "settings/map_library.h"
#include "settings/object_types.h"
#include "georeference/geo_file.h"
#include "georeference/geo_raster.h"
#include "georeference/geofence_file.h"
#include "georeference/map_crs.h"
#include "georeference/vector_overlay.h"
#include "tracking/geofence_index.h"
#include "tracking/gpsd_reports.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "tracking/channel_table.h"
#include "tracking/object_file.h"
#include "tracking/session_reader.h"

namespace orvanta::test {

// The bytes as the world file of a small image, in GDAL's memory files.
inline void ReadAsWorldFile(std::string_view bytes) {
  static const bool made = [] {
    GDALAllRegister();
    GDALDatasetH image = GDALCreate(GDALGetDriverByName("MEM"), "", 4, 4, 1, GDT_Byte, nullptr);
    GDALDatasetH png = GDALCreateCopy(GDALGetDriverByName("PNG"), "/vsimem/text_readers/map.png", image, FALSE,
                                      nullptr, nullptr, nullptr);
    GDALClose(image);
    if (png) GDALClose(png);
    return png != nullptr;
  }();
  if (!made) return;
  VSILFILE* world = VSIFOpenL("/vsimem/text_readers/map.wld", "wb");
  if (!world) return;
  VSIFWriteL(bytes.data(), 1, bytes.size(), world);
  VSIFCloseL(world);
  std::string error;
  if (const auto raster = GeoRaster::Open("/vsimem/text_readers/map.png", error)) (void)raster->Extent();
}

// The bytes as a file of GDAL's memory files, read by `read`.
template <class Read>
void ReadAsMemoryFile(std::string_view bytes, const std::string& name, Read read) {
  const std::string path = "/vsimem/text_readers/" + name;
  VSILFILE* file = VSIFOpenL(path.c_str(), "wb");
  if (!file) return;
  VSIFWriteL(bytes.data(), 1, bytes.size(), file);
  VSIFCloseL(file);
  read(path);
  VSIUnlink(path.c_str());
}

// The bytes as the geofences (their polygons then built by GEOS), as
// overlays of each kind, and as gpsd's lines.
inline void ReadAsGeographicFiles(std::string_view bytes, const std::vector<std::string>& lines) {
  ReadAsMemoryFile(bytes, "geofences.geojson", [](const std::string& path) {
    GeofenceFile file = ReadGeofences(path);
    std::vector<MapFence> fences;
    for (Geofence& f : file.fences) fences.push_back({f.name, f.circle, f.centre, f.radius, std::move(f.parts)});
    GeofenceIndex index;
    std::vector<std::string> problems;
    index.Set(std::move(fences), false, problems);
    std::vector<std::uint32_t> inside;
    index.Containing(0, 0, inside);
  });
  for (const char* name : {"overlay.geojson", "overlay.gpx", "overlay.kml"})
    ReadAsMemoryFile(bytes, name, [](const std::string& path) { (void)ReadOverlay(path, ""); });
  GpsdReports reports(101, AisTypeTable());
  BuiltRecords records;
  for (const std::string& line : lines) reports.TakeLine(line, records);
}

inline void ReadAsEveryTextFile(std::string_view bytes) {
  const std::vector<std::string> lines = splitLines(bytes);

  // Session log, as the replay reads it.
  ReadSessionEntries(lines, [](const SessionEntry& e) {
    RecordBuffer out{};
    if (e.kind == SessionEntry::Kind::Data) encodeRecord(e.data, out);
    return true;
  });
  // Per-map object file.
  for (const ObjectFileEntry& e : ParseObjectLines(lines, "map.dxf", [](const std::string& name) {
         return name.size() % 7 == 0;
       }))
    ObjectLines(e.name, e.record);
  // Georeference: its first four lines.
  GeoTexts geo;
  for (std::size_t i = 0; i < geo.size() && i < lines.size(); ++i) geo[i] = lines[i];
  CheckGeoTexts(geo);
  // Channel tables, as the set-up and the dialog read them.
  for (ChannelKind kind : {ChannelKind::Tcp, ChannelKind::Udp}) {
    ChannelConfigsFrom(lines, kind);
    ChannelLinesFromRows(ChannelRowsFrom(lines, kind), kind);
  }
  // Settings file.
  IniFile ini;
  ini.loadFromText(std::string(bytes));
  ini.readString("ORVANTA", "DEFMAP", "");
  ini.readInteger("ORVANTA", "WIDTH", 800);
  ini.readBool("orvanta", "silent", false);
  ini.writeInteger("ORVANTA", "BKCOLOR", 0);
  // The per-user registry file, as registration edits it.
  ini.readString("CLSID\\{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}\\InprocServer32", "@", "");
  ini.writeString("CLSID\\{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}", "@", "ActiveFormX Control");
  ini.deleteKey("CLSID\\{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}", "@");
  // A control library's type library.
  com::TypeLibrary lib;
  std::string error;
  com::ReadTypeLibrary(bytes, lib, error);
  // User object types.
  ParseUserTypes(lines);
  // Map libraries.
  ParseMapLibrary(lines);
  // A map's .prj, as PROJ is handed it, and a world file.
  std::string crsError;
  if (const auto crs = MapCrs::Create(std::string(bytes.substr(0, 16384)), crsError)) crs->ToLonLat(1, 1);
  ReadAsWorldFile(bytes);
  ReadAsGeographicFiles(bytes, lines);
}

}  // namespace orvanta::test
