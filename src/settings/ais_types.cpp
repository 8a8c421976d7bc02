/*
 * Turns a vessel's ship type into an object type through a list of ranges held in file order. Read
 * fills the list from text, and TypeFor returns the type of the first range that matches, or the
 * default. WriteDefaultIfMissing only puts a starter file on disk; it does not load it.
 */
#include "settings/ais_types.h"

#include <charconv>
#include <fstream>

#include "base/files.h"

namespace orvanta {

namespace {

constexpr const char* kDefaultTable =
    "; AIS ship types (first-last, 0 to 99) = object type shown for the vessel\r\n"
    "; Lines are read top down; the first range that holds the ship type wins.\r\n"
    "DEFAULT=109\r\n"
    "; 30 fishing, 31-32 towing, 35 military, 36 sailing, 37 pleasure craft\r\n"
    "30-37=109\r\n"
    "; 40-49 high speed craft, 50-59 pilot, search and rescue, tugs, port tenders\r\n"
    "40-59=109\r\n"
    "; 60-69 passenger, 70-79 cargo, 80-89 tanker\r\n"
    "60-89=109\r\n";

bool readInt(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  // from_chars takes no leading spaces and stops at the first character that doesn't fit, so the
  // end is checked too: "109 " reads after trimming, "109x" and an empty text do not.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool AisTypeTable::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The ranges are cleared only after the file has opened, so a failed open leaves the table in
  // use as it was.
  if (!in) return !fileExists(path);
  ranges_.clear();
  std::string line;
  while (std::getline(in, line)) {
    // Comments are cut before the search for '=', so an equals sign inside one is never taken for
    // an entry.
    if (const auto comment = line.find(';'); comment != std::string::npos) line.resize(comment);
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string_view key(line.data(), eq);
    int type = 0;
    if (!readInt(std::string_view(line).substr(eq + 1), type)) continue;
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    if (key.starts_with("DEFAULT") || key.starts_with("default")) {
      default_ = type;
      continue;
    }
    int first = 0, last = 0;
    const auto dash = key.find('-');
    if (dash == std::string_view::npos ? !readInt(key, first)
                                       : !readInt(key.substr(0, dash), first) || !readInt(key.substr(dash + 1), last))
      continue;
    // A single number becomes a range of one: "35=109" is stored as 35 to 35, since TypeFor
    // includes both ends.
    if (dash == std::string_view::npos) last = first;
    ranges_.push_back({first, last, type});
  }
  return true;
}

bool AisTypeTable::WriteDefaultIfMissing(const std::string& path) {
  if (fileExists(path)) return true;
  std::ofstream out(path, std::ios::binary);
  out << kDefaultTable;
  // Flushing first brings out errors of the buffered write, which the stream's state would not
  // show yet.
  return static_cast<bool>(out.flush());
}

std::int32_t AisTypeTable::TypeFor(int shipType) const {
  for (const Range& r : ranges_)
    if (shipType >= r.first && shipType <= r.last) return r.type;
  return default_;
}

}  // namespace orvanta
