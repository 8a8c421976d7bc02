// What the reader does beyond the R12 reader: it tells a binary DXF or a
// DWG from a DXF, tallies what it does not draw, colours block contents by
// their reference and passes over references to missing blocks.
#include <algorithm>
#include <cctype>

#include "dxf/dxf_numbers.h"

#include "dxf/block_entities.h"
#include "dxf/dxf_reader.h"

namespace orvanta::dxf {

bool DXF_Reader::ascii_dxf() {
  const std::string start = lines_.first_bytes(32);
  if (start.rfind("AutoCAD Binary DXF", 0) == 0) {
    report_.refused = "This is a binary DXF file: only ASCII DXF drawings can be read";
    return false;
  }
  // A DWG file opens with its version: "AC1015", "AC1032", ... A DXF opens
  // with a group code or a comment, never with letters.
  if (start.size() >= 6 && start.rfind("AC", 0) == 0 && std::isdigit(static_cast<unsigned char>(start[2])) &&
      std::isdigit(static_cast<unsigned char>(start[5]))) {
    report_.refused = "This is a DWG drawing, not a DXF file: save it as DXF to show it";
    return false;
  }
  return true;
}

void DXF_Reader::count_not_drawn(const std::string& word) {
  if (!word.empty()) ++report_.not_drawn[word];
}

void DXF_Reader::pass_over(std::string_view word) {
  // Markers that end or continue something, and the sheet's viewports, are
  // no entities a map would show.
  if (word == "SEQEND" || word == "VERTEX" || word == "ENDBLK" || word == "ENDSEC" || word == "EOF" ||
      word == "VIEWPORT" || word == "SECTION" || word == "BLOCK" || word == "TABLE" || word == "ENDTAB") {
    return;
  }
  const std::string name(word);
  bool paper = false;
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return;
    if (code == 0) {
      push_back_group(code);
      break;
    }
    if (code == 67) {
      int32_t space = 0;
      paper = parse_dxf_int(current_, space) && space == 1;
    }
  }
  if (!paper) count_not_drawn(name);
}

void DXF_Reader::settle_block_colour(DXF_Entity& e, int32_t layer) {
  if (e.has_true_colour()) return;
  const int32_t n = e.colour_number();
  const DXF_Layer& l = *layers_[static_cast<size_t>(layer)];
  if (n == 0 || (n == 256 && l.name() == "0")) {
    e.take_block_colour();
  } else if (n == 256 && (l.colour_number() != 0 || l.true_colour() >= 0)) {
    e.assign_colour_number(l.colour_number());
    if (l.true_colour() >= 0) e.assign_true_colour(static_cast<uint32_t>(l.true_colour()));
  }
}

void DXF_Reader::missing_block(const std::string& name) {
  ++report_.missing_blocks[name];
}

void DXF_Reader::drop_missing_references(Entity_List& blocks) {
  for (const auto& e : blocks.entities()) {
    auto* block = dynamic_cast<Block_*>(e.get());
    if (block == nullptr) continue;
    block->remove_if([&](const DXF_Entity& inner) {
      const auto* reference = dynamic_cast<const Insert_*>(&inner);
      if (reference == nullptr || reference->block_name().empty()) return false;
      if (blocks.find_block(reference->block_name()) != nullptr) return false;
      missing_block(reference->block_name());
      return true;
    });
  }
}

}  // namespace orvanta::dxf
