// Writes a generated R12 drawing of about the given size, for the scripts
// that need a large map: make_drawing FILE MEGABYTES
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/dxf_generator.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atof(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: make_drawing FILE MEGABYTES\n");
    return 2;
  }
  const auto bytes = static_cast<size_t>(std::atof(argv[2]) * 1024 * 1024);
  const std::string text = orvanta::bench::Generator(bytes).make();
  std::ofstream out(argv[1], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out.good() ? 0 : 1;
}
