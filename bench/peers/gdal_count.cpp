// Reads a DXF drawing with GDAL's DXF driver and counts its features, in
// all and by geometry type, for bench/dxf_peers.sh: gdal_count FILE
// GDAL's defaults are kept: DXF_INLINE_BLOCKS is on, so each INSERT comes
// out as one feature holding the block's geometry placed in the drawing,
// and each of its ATTRIBs as a text feature of its own. The counts are
// therefore not the drawing's entity counts, but the work is what a GDAL
// user gets.
#include <cstdio>
#include <map>
#include <string>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

namespace {

// GDAL warns once a ring that is not closed (and more); counted, not printed.
long warnings = 0;
void count_warning(CPLErr level, CPLErrorNum, const char* message) {
  if (level == CE_Warning) {
    ++warnings;
  } else {
    std::fprintf(stderr, "gdal: %s\n", message);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gdal_count FILE\n");
    return 2;
  }
  CPLSetErrorHandler(count_warning);
  GDALAllRegister();
  const char* const drivers[] = {"DXF", nullptr};
  GDALDatasetH ds = GDALOpenEx(argv[1], GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!ds) {
    std::fprintf(stderr, "gdal: cannot read %s\n", argv[1]);
    return 1;
  }
  std::map<std::string, long> counts;
  long features = 0;
  for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
    OGRLayerH layer = GDALDatasetGetLayer(ds, i);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      ++features;
      OGRGeometryH g = OGR_F_GetGeometryRef(f);
      ++counts[g ? OGR_G_GetGeometryName(g) : "(none)"];
      OGR_F_Destroy(f);
    }
  }
  GDALClose(ds);
  std::printf("gdal: %ld features, %ld warnings\n", features, warnings);
  for (const auto& [name, n] : counts) std::printf("  %-18s %ld\n", name.c_str(), n);
  return 0;
}
