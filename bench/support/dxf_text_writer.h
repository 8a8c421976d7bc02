// The text of a generated DXF drawing as CAD programs write it: groups of a
// right-aligned code and a value, CR LF line ends, reals with six decimals,
// and a fixed sequence of pseudo-random numbers, so every run writes the
// same drawing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvanta::bench {

class DxfTextWriter {
 protected:
  double next(double lo, double hi) {
    seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(seed_ >> 11) / 9007199254740992.0;
  }
  int pick(int n) { return static_cast<int>(next(0, n)) % n; }

  void group(int code, const std::string& value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d\r\n", code);
    out_ += buf;
    out_ += value;
    out_ += "\r\n";
  }
  void real(int code, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    group(code, buf);
  }
  void section(const char* name) { group(0, "SECTION"); group(2, name); }
  void endsec() { group(0, "ENDSEC"); }

  std::string out_;
  uint64_t seed_ = 12345;
};

// A generated drawing kept in the temporary folder under `name`, made by
// `make` the first time only.
template <class Make>
std::string cached_drawing(const std::string& name, Make make) {
  const auto path = std::filesystem::temp_directory_path() / name;
  if (!std::filesystem::exists(path)) {
    const std::string text = make();
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  return path.string();
}

}  // namespace orvanta::bench
