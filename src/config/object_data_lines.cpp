/*
 * Lays out one data record as a fixed sequence of text lines: heading, description, landmark
 * state, identity, position and user data. Numbers are written in decimal, and most free text
 * passes through cut, which bounds the whole line, label included.
 */
#include "config/object_data_lines.h"

namespace orvanta {

namespace {
// The limit counts the string's chars; shorter text is returned unpadded.
std::string cut(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}
}  // namespace

std::vector<std::string> ObjectDataLines(const DataRecord& d, const std::string& mapName) {
  std::vector<std::string> lines;
  // A landmark fills all 24 places; other records give 23 lines, as they have no distance line.
  lines.reserve(24);
  lines.push_back("Orvanta Object Data");
  lines.push_back("");
  // The label takes 13 chars, which leaves 64 for the description.
  lines.push_back(cut("DESCRIPTION: " + d.description.str(), 77));
  lines.push_back(d.landmark ? "LANDMARK:    YES" : "LANDMARK:    NO");
  if (d.landmark) lines.push_back("   Distance: " + std::to_string(d.distance));
  lines.push_back("");
  lines.push_back("MAP:    " + mapName);
  lines.push_back("TYPE:   " + std::to_string(d.type));
  lines.push_back("ID:     " + std::to_string(d.id));
  lines.push_back("STATUS: " + std::to_string(d.status));
  lines.push_back("");
  lines.push_back("POSITION DATA:");
  // The labels are 14 characters wide, so the values line up.
  lines.push_back(cut("   X =        " + d.x.str(), 30));
  // 14 chars of label leave 16 for the value.
  lines.push_back(cut("   Y =        " + d.y.str(), 30));
  lines.push_back(cut("   Z =        " + d.z.str(), 30));
  lines.push_back(cut("   Velocity = " + d.velocity.str(), 30));
  lines.push_back("");
  lines.push_back("USER DATA:");
  lines.push_back("   " + std::to_string(d.userInt1));
  lines.push_back("   " + std::to_string(d.userInt2));
  lines.push_back("   " + std::to_string(d.userInt3));
  lines.push_back(cut("   " + d.userText1.str(), 67));
  lines.push_back(cut("   " + d.userText2.str(), 131));
  lines.push_back("   " + d.userText3.str());
  return lines;
}

}  // namespace orvanta
