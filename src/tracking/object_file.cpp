#include "tracking/object_file.h"

#include <unordered_set>

#include "base/data_folder.h"
#include "base/files.h"
#include "base/number_format.h"
#include "tracking/record_fields.h"
#include "tracking/scene_object.h"
#include "tracking/text_fields.h"

namespace orvanta {
namespace {

constexpr std::string_view kObjectPrefix = "OBJZEL_";

// Reads the lines of one group after its name line. A line past the end of
// the file reads as empty, as a text reader at its end gives.
class GroupReader {
 public:
  GroupReader(const std::vector<std::string>& lines, std::size_t& next) : lines_(lines), next_(next) {}

  std::string_view line() {
    if (next_ >= lines_.size()) return {};
    return lines_[next_++];
  }
 private:
  const std::vector<std::string>& lines_;
  std::size_t& next_;
};

// The lines of a group after its name line, in the file's order. The map is
// not written (the file belongs to one map) and the landmark line always
// says "1": everything in the file is a landmark.
constexpr DataField kGroupFields[] = {
    DataField::Id,       DataField::Type,     DataField::Status,    DataField::Description,
    DataField::Landmark, DataField::Distance, DataField::X,         DataField::Y,
    DataField::Z,        DataField::Velocity, DataField::UserInt1,  DataField::UserInt2,
    DataField::UserInt3, DataField::UserText1, DataField::UserText2, DataField::UserText3};

constexpr bool groupListsEveryFieldButMap() {
  bool seen[static_cast<int>(DataField::Count)] = {};
  for (DataField f : kGroupFields) {
    if (f == DataField::Map || seen[static_cast<int>(f)]) return false;
    seen[static_cast<int>(f)] = true;
  }
  return std::size(kGroupFields) + 1 == static_cast<std::size_t>(DataField::Count);
}
static_assert(groupListsEveryFieldButMap());

// Lines 2 to 17 into `r`; false as soon as an integer line does not convert,
// leaving the reading position just after that line.
bool readGroup(GroupReader& in, DataRecord& r) {
  for (DataField f : kGroupFields) {
    const std::string_view text = in.line();
    if (f == DataField::Landmark) continue;  // not interpreted
    if (!setDataFieldText(r, f, text)) return false;
  }
  r.landmark = true;
  return true;
}

}  // namespace

std::string ObjectNameFor(std::int32_t type, std::int32_t id) { return TObjetoEscena::ObjectName(type, id); }

std::string ObjectFileNameFor(const std::string& dataDir, std::string_view mapPath) {
  return SideFileName(dataDir, std::string(mapPath), ".UOB");
}

std::vector<ObjectFileEntry> ParseObjectLines(const std::vector<std::string>& lines, std::string_view mapPath,
                                              const std::function<bool(const std::string&)>& nameTaken) {
  std::vector<ObjectFileEntry> entries;
  std::unordered_set<std::string> readNames;
  auto taken = [&](const std::string& name) { return readNames.count(name) > 0 || (nameTaken && nameTaken(name)); };

  std::size_t next = 0;
  while (next < lines.size()) {
    const std::string& name = lines[next++];
    if (name.find(kObjectPrefix) == std::string::npos) continue;
    if (taken(name)) {
      entries.push_back({name, DataRecord{}, true});
      continue;
    }
    // A group that fails is abandoned and reading goes on after its name
    // line, so a group cut short does not take the next good one with it.
    const std::size_t afterName = next;
    DataRecord r;
    GroupReader in(lines, next);
    if (!readGroup(in, r)) {
      next = afterName;
      continue;
    }
    r.map = mapPath;
    // The object is created under the name its type and id give; a name
    // already in use would be refused, so the object is skipped.
    const std::string created = ObjectNameFor(r.type, r.id);
    if (created != name && taken(created)) {
      next = afterName;
      continue;
    }
    readNames.insert(name);
    readNames.insert(created);
    entries.push_back({name, r, false});
  }
  return entries;
}

std::vector<ObjectFileEntry> ReadObjectEntries(const std::string& path, std::string_view mapPath,
                                               const std::function<bool(const std::string&)>& nameTaken) {
  std::vector<std::string> lines;
  if (!readTextLines(path, lines)) return {};
  return ParseObjectLines(lines, mapPath, nameTaken);
}

std::vector<std::string> ObjectLines(const std::string& name, const DataRecord& r) {
  std::vector<std::string> lines;
  lines.reserve(1 + std::size(kGroupFields));
  lines.push_back(singleLine(name));
  for (DataField f : kGroupFields) lines.push_back(f == DataField::Landmark ? "1" : dataFieldText(r, f));
  return lines;
}

bool WriteObjectEntries(const std::string& path, const std::vector<ObjectFileEntry>& entries) {
  std::vector<std::string> lines;
  lines.reserve(entries.size() * 17);
  for (const ObjectFileEntry& e : entries) {
    std::vector<std::string> group = ObjectLines(e.name, e.record);
    lines.insert(lines.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
  }
  return writeTextLines(path, lines);
}

}  // namespace orvanta
