#include "tracking/object_file.h"

#include <unordered_set>

#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/number_format.h"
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
  bool integer(std::int32_t& out) { return parseInt32(line(), out); }
  // User integers: an empty line is 0.
  bool optionalInteger(std::int32_t& out) {
    const std::string_view text = line();
    if (text.empty()) {
      out = 0;
      return true;
    }
    return parseInt32(text, out);
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t& next_;
};

// Lines 2 to 17 into `r`; false as soon as an integer line does not convert,
// leaving the reading position just after that line.
bool readGroup(GroupReader& in, DataRecord& r) {
  if (!in.integer(r.id) || !in.integer(r.type) || !in.integer(r.status)) return false;
  r.description = in.line();
  in.line();  // the landmark line is not interpreted
  r.landmark = true;
  if (!in.integer(r.distance)) return false;
  r.x = in.line();
  r.y = in.line();
  r.z = in.line();
  r.velocity = in.line();
  if (!in.optionalInteger(r.userInt1) || !in.optionalInteger(r.userInt2) || !in.optionalInteger(r.userInt3))
    return false;
  r.userText1 = in.line();
  r.userText2 = in.line();
  r.userText3 = in.line();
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
  return {
      singleLine(name),
      intToStr(r.id),
      intToStr(r.type),
      intToStr(r.status),
      singleLine(r.description.view()),
      "1",
      intToStr(r.distance),
      singleLine(r.x.view()),
      singleLine(r.y.view()),
      singleLine(r.z.view()),
      singleLine(r.velocity.view()),
      intToStr(r.userInt1),
      intToStr(r.userInt2),
      intToStr(r.userInt3),
      singleLine(r.userText1.view()),
      singleLine(r.userText2.view()),
      singleLine(r.userText3.view()),
  };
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
