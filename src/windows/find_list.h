// The rows of the find dialog: which scene objects it lists, and the
// operator's filter and sort over them. Kept apart from the grid so that
// ten thousand objects cost one pass, not one widget each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/component_registry.h"
#include "tracking/scene_object.h"

namespace orvanta {

struct FindRow {
  std::string description;
  std::string typeText;
  std::string idText;
  std::int32_t type = 0;
  std::int32_t id = 0;
  std::string folded;  // the description in lower case, for the filter
};

class FindList {
 public:
  // The objects of the map on show in the control's component order:
  // those of map "ALL" or of that map, a replay's objects left out.
  FindList(const ComponentRegistry<TObjetoEscena>& objects, const std::string& mapOnShow);
  explicit FindList(std::vector<FindRow> rows);

  // Rows shown, after the filter, in the order chosen.
  std::size_t size() const { return shown_.size(); }
  const FindRow& row(std::size_t shownIndex) const { return rows_[shown_[shownIndex]]; }
  std::size_t total() const { return rows_.size(); }

  // Shows only the rows whose description, type or identifier contains
  // `text`, without regard to case; an empty text shows every row.
  void SetFilter(std::string_view text);
  // Column 0 description, 1 type, 2 identifier; any other column goes back
  // to the component order. Rows that compare equal keep that order.
  void Sort(int column, bool ascending);

  // The component name the dialog hands back: "OBJZEL_" + type + "_e" + id.
  static std::string ObjectNameOf(const FindRow& row);
  // Lower case for the letters of code page 1252.
  static std::string Fold(std::string_view text);

 private:
  void Refilter(bool narrowing);

  std::vector<FindRow> rows_;
  std::vector<std::uint32_t> order_;  // every row, in the order chosen
  std::vector<std::uint32_t> shown_;  // the rows the filter lets through, in that order
  std::string filter_;                // folded
};

}  // namespace orvanta
