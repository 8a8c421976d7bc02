/*
 * Builds the dialog's text from a fixed table of rows. ObjectDataLines walks the table in order,
 * fetches most values by field through dataFieldText, and handles the landmark flag, distance and
 * map itself. A change of layout is made in the table, which is checked at compile time against
 * the list of fields.
 */
#include "tracking/object_data_lines.h"

#include <cstdio>
#include <cstring>

#include "tracking/record_fields.h"

namespace orvanta {

namespace {

// One line of the dialog: a field after its label, a blank line or a heading.
struct Row {
  // Only a Value row uses `field`; the other kinds leave it at Count, which is no index into
  // `seen` below.
  enum Kind { Value, Blank, Heading } kind;
  DataField field = DataField::Count;
  const char* label = "";
};

constexpr Row value(DataField field, const char* label) { return {Row::Value, field, label}; }
constexpr Row blank() { return {Row::Blank}; }
constexpr Row heading(const char* text) { return {Row::Heading, DataField::Count, text}; }

// The labels of a group are equally wide, so the values line up.
constexpr Row kRows[] = {
    value(DataField::Description, "DESCRIPTION: "), value(DataField::Landmark, "LANDMARK:    "),
    value(DataField::Distance, "   Distance: "),    blank(),
    value(DataField::Map, "MAP:    "),              value(DataField::Type, "TYPE:   "),
    value(DataField::Id, "ID:     "),               value(DataField::Status, "STATUS: "),
    blank(),                                        heading("POSITION DATA:"),
    value(DataField::X, "   X =        "),          value(DataField::Y, "   Y =        "),
    value(DataField::Z, "   Z =        "),          value(DataField::Velocity, "   Velocity = "),
    blank(),                                        heading("USER DATA:"),
    value(DataField::UserInt1, "   "),              value(DataField::UserInt2, "   "),
    value(DataField::UserInt3, "   "),              value(DataField::UserText1, "   "),
    value(DataField::UserText2, "   "),             value(DataField::UserText3, "   "),
};

// Runs at compile time: a field added to DataField without a row here leaves its count at 0, and a
// field listed twice reaches 2; either stops the build.
constexpr bool showsEveryFieldOnce() {
  int seen[static_cast<int>(DataField::Count)] = {};
  for (const Row& row : kRows)
    if (row.kind == Row::Value) ++seen[static_cast<int>(row.field)];
  for (int n : seen)
    if (n != 1) return false;
  return true;
}
static_assert(showsEveryFieldOnce());

}  // namespace

std::vector<std::string> ObjectDataLines(const DataRecord& d, const std::string& mapName,
                                         std::optional<LonLat> where) {
  std::vector<std::string> lines;
  // Room for the title, the empty line under it and one line per row. The two coordinate lines may
  // go beyond this, and the vector then grows.
  lines.reserve(std::size(kRows) + 2);
  lines.push_back("Orvanta Object Data");
  lines.push_back("");
  for (const Row& row : kRows) {
    if (row.kind != Row::Value) {
      lines.push_back(row.label);
      continue;
    }
    std::string line = row.label;
    switch (row.field) {
      case DataField::Landmark: line += d.landmark ? "YES" : "NO"; break;
      case DataField::Distance:
        // This continues the row loop, not just the switch, so the label is left out along with
        // the value.
        if (!d.landmark) continue;  // only a landmark has a distance
        line += dataFieldText(d, row.field);
        break;
      // Taken from the argument and not from d.map, and not cut to the field's capacity.
      case DataField::Map: line += mapName; break;  // the object's resolved map
      // Integers report capacity 0 and are not cut. For a text of capacity 16 after the 14
      // characters of X's label, the line ends at 30 at the latest.
      default: {
        line += dataFieldText(d, row.field);
        // A text shows at most its capacity after its label.
        if (const std::size_t capacity = dataFieldCapacity(row.field); capacity > 0)
          line.resize(std::min(line.size(), std::strlen(row.label) + capacity));
      }
    }
    lines.push_back(std::move(line));
    if (row.field == DataField::Y && where) {
      char text[64];
      std::snprintf(text, sizeof text, "   Latitude = %.7f", where->lat);
      lines.push_back(text);
      std::snprintf(text, sizeof text, "   Longitude= %.7f", where->lon);
      lines.push_back(text);
    }
  }
  return lines;
}

}  // namespace orvanta
