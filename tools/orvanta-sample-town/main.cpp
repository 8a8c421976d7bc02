// orvanta-sample-town [--streets] [--check] [--data-folder DIR] [FILE]
// Writes the sample town map, an R12 ASCII DXF drawing, to FILE (default
// sample_town.dxf) with its .prj beside it. --data-folder writes the demo's data folder instead:
// the town, the settings that open it, a UDP channel and the view options,
// each file only when it is missing. --streets prints the street centre lines, one street a
// line ("name<TAB>x,y x,y ..."), for feeds that drive vehicles along them.
// --check reads the drawing back with the control's reader and fails when
// anything was stepped over or the read failed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dxf/dxf_object.h"
#include "base/files.h"
#include "georeference/map_crs.h"
#include "sample_folder.h"
#include "town.h"

using namespace orvanta;

namespace {

int check(const std::string& text) {
  std::vector<std::string> skipped;
  auto drawing = dxf::DXF_Object::from_memory("sample_town.dxf", text, &skipped);
  if (!drawing || drawing->failed()) {
    std::fprintf(stderr, "orvanta-sample-town: the drawing does not read back\n");
    return 1;
  }
  int entities = 0;
  for (int32_t l = 0; l < drawing->layer_count(); ++l) {
    for (int32_t i = 0; i < drawing->layer(l).list_count(); ++i) {
      entities += static_cast<int>(drawing->layer(l).list(i).entities().size());
    }
  }
  for (const auto& name : skipped) std::fprintf(stderr, "stepped over: %s\n", name.c_str());
  std::printf("%d layers, %d entities, extents (%g, %g) to (%g, %g)\n", drawing->layer_count(), entities,
              drawing->extent_min().x, drawing->extent_min().y, drawing->extent_max().x, drawing->extent_max().y);
  return skipped.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file = "sample_town.dxf";
  std::string folder;
  bool streets = false, verify = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--data-folder") && i + 1 < argc) {
      folder = argv[++i];
    } else if (!std::strcmp(argv[i], "--streets")) {
      streets = true;
    } else if (!std::strcmp(argv[i], "--check")) {
      verify = true;
    } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h") || argv[i][0] == '-') {
      std::fprintf(argv[i][1] == 'h' || argv[i][2] == 'h' ? stdout : stderr,
                   "usage: orvanta-sample-town [--streets] [--check] [--data-folder DIR] [FILE]\n");
      return argv[i][1] == 'h' || argv[i][2] == 'h' ? 0 : 2;
    } else {
      file = argv[i];
    }
  }

  if (!folder.empty()) {
    std::string error;
    if (town::WriteSampleFolder(folder, error)) return 0;
    std::fprintf(stderr, "orvanta-sample-town: %s\n", error.c_str());
    return 1;
  }
  std::string text = town::DrawTown();
  if (verify) return check(text);
  const std::string prj = file.substr(0, file.rfind('.')) + ".prj";
  if (!writeFileAtomic(file, text) || !writeFileAtomic(prj, CrsAsWkt(town::kTownCrs, town::kTownCrsName) + "\n")) {
    std::fprintf(stderr, "orvanta-sample-town: cannot write %s or its .prj\n", file.c_str());
    return 1;
  }
  if (streets) {
    for (const auto& s : town::Streets()) {
      std::string line = s.name + "\t";
      for (size_t i = 0; i < s.centre.size(); ++i) {
        line += (i ? " " : "") + town::realText(s.centre[i].x + town::kTownOrigin.x) + "," +
                town::realText(s.centre[i].y + town::kTownOrigin.y);
      }
      std::printf("%s\n", line.c_str());
    }
  }
  return 0;
}
