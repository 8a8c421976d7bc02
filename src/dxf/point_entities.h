// Entities placed by one point: points, texts and attributes, lines,
// circles and arcs.
#pragma once

#include <string>
#include <string_view>

#include "dxf/entity.h"

namespace orvanta::dxf {

class Point_ : public DXF_Entity {
 public:
  Point_(const Coord3& extrusion, int32_t colour_number, const Coord3& position);
  const char* class_name() const override { return "Point_"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3& max, Coord3& min) const override;
  const Coord3& position() const { return position_; }

 protected:
  Point_() = default;
  bool own_bounds(Coord3& min, Coord3& max) const override;
  Coord3 position_;
};

class Text_ : public Point_ {
 public:
  Text_(const Coord3& extrusion, int32_t justification, int32_t colour_number, double height,
        std::string text, const Coord3& alignment, const Coord3& insertion);
  const char* class_name() const override { return "Text_"; }
  std::string type_word() const override { return "TEXT"; }
  // Inside a block the text moves, turns and scales with the reference.
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  // The insertion point and a cap height above it.
  void grow_extents(Coord3& max, Coord3& min) const override;
  // Rotation (50), width factor (41, 0 for none given), oblique angle (51)
  // and vertical alignment (73): upright, as wide as high, on the base line
  // until set.
  void set_shape(double rotation_degrees, double width_factor, double oblique_degrees, int32_t vertical);

  double height() const { return height_; }
  const std::string& text() const { return text_; }
  const Coord3& alignment() const { return alignment_; }
  int32_t justification() const { return justification_; }
  int32_t vertical_alignment() const { return vertical_; }
  // Texts of the later reader are UTF-8; others code page 1252.
  void set_utf8(bool utf8) { utf8_ = utf8; }
  bool utf8() const { return utf8_; }

 protected:
  // Glyphs reach far beyond the defining point: a text judges whether it
  // can be seen when it paints, knowing its size.
  bool own_bounds(Coord3&, Coord3&) const override { return false; }
  // The height is that of a capital letter, as in CAD programs.
  void paint_text(const PaintContext& ctx, const std::string& text, const Matrix44* parent) const;
  // Draws the text with its alignment point at p, the base line along
  // `along` and the glyphs up `up` (one cap height each, own coordinates);
  // aligned and fit texts fill `span`. Nothing under a pixel high.
  void place(const PaintContext& ctx, const Matrix44* m, const Coord3& p, const Coord3& along, const Coord3& up,
             const Coord3& span, std::string_view text) const;

  double height_;
  std::string text_;
  Coord3 alignment_;
  int32_t justification_;
  int32_t vertical_ = 0;
  bool utf8_ = false;
  double rotation_ = 0;
  double width_factor_ = 1;
  double oblique_ = 0;
};

// The inherited text holds the tag; the value is what is drawn. Attributes
// stand where the file puts them, in the drawing's coordinates, not in the
// block's.
class Attrib_ : public Text_ {
 public:
  Attrib_(const Coord3& extrusion, int32_t colour_number, double height, int32_t justification,
          int32_t flags, std::string value, std::string tag, const Coord3& alignment,
          const Coord3& insertion);
  const char* class_name() const override { return "Attrib_"; }
  std::string type_word() const override { return "ATTRIB"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  const std::string& value() const { return value_; }
  const std::string& tag() const { return text_; }
  bool visible() const { return visible_; }

 protected:
  std::string value_;
  bool visible_;
};

class Attdef_ : public Attrib_ {
 public:
  Attdef_(const Coord3& extrusion, int32_t colour_number, double height, int32_t justification,
          int32_t flags, std::string value, std::string tag, const Coord3& alignment,
          const Coord3& insertion, std::string prompt);
  const char* class_name() const override { return "Attdef_"; }
  std::string type_word() const override { return "ATTDEF"; }
  void paint(const PaintContext&, const Matrix44*) const override {}  // definitions are not drawn
  const std::string& prompt() const { return prompt_; }

 private:
  std::string prompt_;
};

class Line_ : public Point_ {
 public:
  Line_(const Coord3& start, int32_t colour_number, const Coord3& end);
  const char* class_name() const override { return "Line_"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3& max, Coord3& min) const override;
  const Coord3& end() const { return end_; }

 protected:
  bool own_bounds(Coord3& min, Coord3& max) const override;

 private:
  Coord3 end_;
};

class Circle_ : public Point_ {
 public:
  Circle_(const Coord3& extrusion, int32_t colour_number, double radius, const Coord3& centre);
  const char* class_name() const override { return "Circle_"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3& max, Coord3& min) const override;
  double radius() const { return radius_; }

 protected:
  bool own_bounds(Coord3& min, Coord3& max) const override;
  // The outline from angle `start` turning by `sweep` radians.
  void paint_curve(const PaintContext& ctx, const Matrix44* parent, double start, double sweep) const;
  double radius_;
};

class Arc_ : public Circle_ {
 public:
  // Angles in degrees, kept in radians.
  Arc_(const Coord3& extrusion, int32_t colour_number, double radius, double start_angle,
       double end_angle, const Coord3& centre);
  const char* class_name() const override { return "Arc_"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3& max, Coord3& min) const override;
  double start_angle() const { return start_; }
  double end_angle() const { return end_; }

 private:
  double start_;
  double end_;
  // The degrees as read: the quarter-point walk of the extents works on
  // whole degrees, and a round trip through radians can lose 90 to 89.99.
  double start_degrees_;
  double end_degrees_;
};

}  // namespace orvanta::dxf
