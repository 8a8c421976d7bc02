// A paragraph text (MTEXT): lines of plain text one under another, hung on
// the insertion point by one of nine attachments (top, middle or bottom;
// left, centre or right), turned by its direction.
#pragma once

#include <string>
#include <vector>

#include "dxf/point_entities.h"

namespace orvanta::dxf {

class MText_ : public Text_ {
 public:
  // The lines are plain UTF-8 text. Attachment 1 to 9 (group 71), others
  // taken as 1; the rotation is the direction's angle in degrees; the line
  // spacing factor (group 44) scales the usual spacing of 5/3 of the height.
  MText_(const Coord3& extrusion, int32_t colour_number, double height, const Coord3& insertion,
         std::vector<std::string> lines, int32_t attachment, double rotation_degrees, double spacing_factor);
  const char* class_name() const override { return "MText_"; }
  std::string type_word() const override { return "MTEXT"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  // The insertion point and a box of its lines' heights above and below.
  void grow_extents(Coord3& max, Coord3& min) const override;

  int64_t paint_weight() const override { return static_cast<int64_t>(lines_.size()); }
  const std::vector<std::string>& lines() const { return lines_; }
  int32_t attachment() const { return attachment_; }
  double line_spacing() const { return spacing_; }

 private:
  // Where the first line's top lies above the insertion point.
  double first_top() const;

  std::vector<std::string> lines_;
  int32_t attachment_;
  double spacing_;
};

}  // namespace orvanta::dxf
