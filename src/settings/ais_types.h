// Which object type an AIS vessel takes: a small table in the data folder
// ("aistypes.cfg") from the ship type a vessel broadcasts (0 to 99) to an
// object type, one line per range:
//     ; ship type(s) = object type
//     60-69=109
// Lines that don't read are passed over; a ship type no line names takes
// the table's default ("DEFAULT=109").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta {

class AisTypeTable {
 public:
  // Every vessel a ship (the built-in table when the file is missing).
  AisTypeTable() = default;

  // Reads the table; a missing file leaves the built-in one. False when
  // the file exists and can't be read.
  bool Read(const std::string& path);
  // Writes the built-in table, with its comments, when there is no file
  // yet, so the operator has one to edit.
  static bool WriteDefaultIfMissing(const std::string& path);

  std::int32_t TypeFor(int shipType) const;
  std::int32_t DefaultType() const { return default_; }

  static constexpr const char* kFileName = "aistypes.cfg";

 private:
  struct Range {
    int first, last;
    std::int32_t type;
  };
  std::vector<Range> ranges_;
  std::int32_t default_ = 109;  // the predefined SHIP
};

}  // namespace orvanta
