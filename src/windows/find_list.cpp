/*
 * Copies the scene objects that belong on one map into fixed rows, then lets two index vectors
 * decide how they appear. Sorting rewrites order_, filtering copies the matching part of it into
 * shown_, and readers reach a row through shown_. The rows do not move after construction, so an
 * index into them stays good across both operations.
 */
#include "windows/find_list.h"

#include <algorithm>
#include <numeric>

#include "base/number_format.h"

namespace orvanta {

namespace {

// Both capital ranges sit 0x20 below their small letters: A, 0x41, becomes 0x61. 0xD7 lies inside
// the second range but is the multiplication sign, so it is left alone.
char foldChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 0x20);
  switch (u) {
    case 0x8A: return static_cast<char>(0x9A);  // S caron
    case 0x8C: return static_cast<char>(0x9C);  // OE
    case 0x8E: return static_cast<char>(0x9E);  // Z caron
    case 0x9F: return static_cast<char>(0xFF);  // Y diaeresis
    default: return c;
  }
}

FindRow makeRow(const DataRecord& data) {
  FindRow row;
  row.description = data.description.str();
  row.type = data.type;
  row.id = data.id;
  row.typeText = intToStr(data.type);
  row.idText = intToStr(data.id);
  row.folded = FindList::Fold(row.description);
  return row;
}

}  // namespace

std::string FindList::Fold(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = foldChar(c);
  return out;
}

FindList::FindList(const ComponentRegistry<TObjetoEscena>& objects, const std::string& mapOnShow) {
  std::vector<FindRow> rows;
  rows.reserve(objects.size());
  for (const auto& object : objects) {
    // The prefix is looked for anywhere in the name, not just at its start.
    if (object->componentName().find(TObjetoEscena::kReplayPrefix) != std::string::npos) continue;
    if (object->MapName != TObjetoEscena::kAllMaps && object->MapName != mapOnShow) continue;
    rows.push_back(makeRow(object->Data.Full()));
  }
  *this = FindList(std::move(rows));
}

FindList::FindList(std::vector<FindRow> rows) : rows_(std::move(rows)) {
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  shown_ = order_;
}

void FindList::SetFilter(std::string_view text) {
  std::string folded = Fold(text);
  // Typing on only narrows what is shown: the rows already out stay out.
  const bool narrowing = folded.find(filter_) != std::string::npos;
  // The old filter has to be compared before it is replaced here. Going from "ab" to "abc"
  // narrows, since a row with "abc" also has "ab"; going from "ab" to "b" must search every row
  // again.
  filter_ = std::move(folded);
  Refilter(narrowing);
}

void FindList::Refilter(bool narrowing) {
  if (filter_.empty()) {
    shown_ = order_;
    return;
  }
  std::vector<std::uint32_t> next;
  const std::vector<std::uint32_t>& from = narrowing ? shown_ : order_;
  next.reserve(from.size());
  for (std::uint32_t i : from) {
    const FindRow& r = rows_[i];
    if (r.folded.find(filter_) != std::string::npos || r.typeText.find(filter_) != std::string::npos ||
        r.idText.find(filter_) != std::string::npos)
      next.push_back(i);
  }
  shown_ = std::move(next);
}

void FindList::Sort(int column, bool ascending) {
  // Starting again from component order lets the stable sort keep that order among ties, whatever
  // column was sorted before.
  std::iota(order_.begin(), order_.end(), 0u);
  auto by = [&](auto key) {
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      // Descending swaps the operands instead of reversing the result, so ties still stay in
      // component order.
      return ascending ? key(rows_[a]) < key(rows_[b]) : key(rows_[b]) < key(rows_[a]);
    });
  };
  switch (column) {
    case 0: by([](const FindRow& r) -> const std::string& { return r.folded; }); break;
    case 1: by([](const FindRow& r) { return r.type; }); break;
    case 2: by([](const FindRow& r) { return r.id; }); break;
    default: break;
  }
  Refilter(false);
}

std::string FindList::ObjectNameOf(const FindRow& row) {
  return std::string(TObjetoEscena::kLivePrefix) + row.typeText + "_e" + row.idText;
}

}  // namespace orvanta
