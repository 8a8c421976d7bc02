// Builds small DXF texts for tests: groups as (code, value) pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvanta::dxf::testing {

using Groups = std::vector<std::pair<int, std::string>>;

// Writes each group as two lines, the code and then the value, so {0, "EOF"} becomes
// "0\r\nEOF\r\n". Values go out as they are, so a line break inside one would shift every pair
// after it.
inline std::string dxf_text(const Groups& groups, const std::string& eol = "\r\n") {
  std::string out;
  for (const auto& [code, value] : groups) {
    out += std::to_string(code) + eol + value + eol;
  }
  return out;
}

// Groups is an alias of a std type, so argument-dependent lookup does not find this operator, and
// code outside the namespace needs a using directive.
inline Groups operator+(Groups a, const Groups& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// b must not be a itself, because insert may not take iterators into its own vector.
inline void append(Groups& a, const Groups& b) { a.insert(a.end(), b.begin(), b.end()); }

inline Groups section(const std::string& name, const Groups& body) {
  return Groups{{0, "SECTION"}, {2, name}} + body + Groups{{0, "ENDSEC"}};
}

inline Groups line(const std::string& layer, double x1, double y1, double x2, double y2,
                   int colour = 256) {
  // std::to_string writes six decimals, so 0.5 becomes "0.500000" and finer digits are lost.
  return Groups{{0, "LINE"},
                {8, layer},
                {62, std::to_string(colour)},
                {10, std::to_string(x1)},
                {20, std::to_string(y1)},
                {30, "0.0"},
                {11, std::to_string(x2)},
                {21, std::to_string(y2)},
                {31, "0.0"}};
}

inline Groups vertex(const std::string& layer, double x, double y, int flags = 0) {
  return Groups{{0, "VERTEX"}, {8, layer}, {10, std::to_string(x)}, {20, std::to_string(y)},
                {30, "0.0"}, {70, std::to_string(flags)}};
}

inline Groups layer_table(const std::vector<std::pair<std::string, int>>& layers) {
  Groups g{{0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(layers.size())}};
  for (const auto& [name, colour] : layers) {
    g = g + Groups{{0, "LAYER"}, {2, name}, {70, "0"}, {62, std::to_string(colour)}, {6, "CONTINUOUS"}};
  }
  return g + Groups{{0, "ENDTAB"}};
}

inline Groups eof() { return Groups{{0, "EOF"}}; }

}  // namespace orvanta::dxf::testing
