// The per-map object file (.UOB): the user objects of one map, 17 lines
// each, no header. Reading is tolerant: a bad object is skipped and the
// good ones kept, whatever the file holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/wire_records.h"

namespace orvanta {

// One object group of the file. `alreadyPresent` marks a name that was
// taken before this group was read (by the control's components or by an
// earlier group of the file): such a group carries only its name, which
// still belongs in the list of placed landmarks; the lines after it are
// passed over one by one like any other line without "OBJZEL_".
struct ObjectFileEntry {
  std::string name;
  DataRecord record;
  bool alreadyPresent = false;
};

// DataDir + base + "_" + extension + ".UOB": base is the map's file name up
// to its first ".", extension the part after its last "." (city.dxf gives
// city_dxf.UOB). `dataDir` ends with a separator.
std::string ObjectFileNameFor(const std::string& dataDir, std::string_view mapPath);

// "OBJZEL_" + type + "_e" + id.
std::string ObjectNameFor(std::int32_t type, std::int32_t id);

// Parses the lines of an object file. Every record gets `mapPath` (cut to
// 128 characters) as its map and the landmark flag set. `nameTaken` tells
// whether the control already has a component of that name.
std::vector<ObjectFileEntry> ParseObjectLines(const std::vector<std::string>& lines, std::string_view mapPath,
                                              const std::function<bool(const std::string&)>& nameTaken = {});

// Reads the file; a missing or unreadable file gives no entries.
std::vector<ObjectFileEntry> ReadObjectEntries(const std::string& path, std::string_view mapPath,
                                               const std::function<bool(const std::string&)>& nameTaken = {});

// The 17 lines of one object. Line breaks inside texts become blanks so a
// group always keeps its 17 lines.
std::vector<std::string> ObjectLines(const std::string& name, const DataRecord& record);

// Writes the file anew (also with no objects), atomically, CR LF.
bool WriteObjectEntries(const std::string& path, const std::vector<ObjectFileEntry>& entries);

}  // namespace orvanta
