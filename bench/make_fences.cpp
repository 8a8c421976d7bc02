// Writes geofences for the scripts that run the control with them:
// make_fences FILE COUNT VERTICES WIDTH HEIGHT (map units).
#include <cstdio>
#include <cstdlib>

#include "support/fence_generator.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: make_fences FILE COUNT VERTICES WIDTH HEIGHT\n");
    return 2;
  }
  const auto fences = orvanta::bench::MakeFences(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]),
                                                 std::atof(argv[5]));
  std::string error;
  if (!orvanta::WriteGeofences(argv[1], fences, true, error)) {
    std::fprintf(stderr, "make_fences: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
