// Feeds arbitrary bytes to every tolerant reader of the control's text
// files: session logs, object files, georeference files, channel tables,
// the settings file, the user object types, the per-user registry file, a
// control library's type library, a map's .prj, a raster's world file, the
// geofences, overlays (GeoJSON, GPX, KML) and gpsd's JSON reports.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/text_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanta::test::ReadAsEveryTextFile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
