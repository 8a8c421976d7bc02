/*
 * Turns the counts gathered while reading into lines of text for the user: a refusal first, then
 * the entity types not drawn, then the missing blocks. A part with nothing to tell adds no line.
 */
#include "dxf/read_options.h"

#include <algorithm>

namespace orvanta::dxf {

namespace {

// "12 IMAGE, 3 3DSOLID": most first, then by name.
std::string tally(const std::map<std::string, int64_t>& counts) {
  std::vector<std::pair<std::string, int64_t>> rows(counts.begin(), counts.end());
  // The map hands its rows over in name order, and the stable sort keeps that order among equal
  // counts.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string out;
  for (const auto& [name, n] : rows) out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + name;
  return out;
}

}  // namespace

std::vector<std::string> ReadReport::summary_lines() const {
  std::vector<std::string> lines;
  if (!refused.empty()) lines.push_back(refused);
  if (!not_drawn.empty()) lines.push_back("Not drawn: " + tally(not_drawn));
  if (!missing_blocks.empty()) {
    // Counts references, not names: A missing three times and B once give "A, B (4 references not
    // drawn)".
    int64_t references = 0;
    for (const auto& [name, n] : missing_blocks) references += n;
    std::string names;
    for (const auto& [name, n] : missing_blocks) names += (names.empty() ? "" : ", ") + name;
    lines.push_back("Blocks missing from the drawing: " + names + " (" + std::to_string(references) +
                    (references == 1 ? " reference" : " references") + " not drawn)");
  }
  return lines;
}

}  // namespace orvanta::dxf
