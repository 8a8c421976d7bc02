// The root of the drawing's entity classes: colour, own transform, map tag,
// and the painting context every entity draws through.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dxf/entity_arena.h"
#include "dxf/geometry.h"
#include "base/canvas.h"

namespace orvanta::dxf {

using orvanta::Canvas;
using orvanta::ScreenPoint;

class Entity_List;

// Point to screen: the control's world-to-screen transform. When a matrix is
// given the point is carried by it (apply_transform) before the view applies.
using ScreenMapper = ScreenPoint (*)(void* user_data, const Coord3& p, const Matrix44* m);

// A box in world x and y.
struct WorldBox {
  double min_x, min_y, max_x, max_y;

  // True when the bounds (min x, min y, max x, max y) lie wholly outside.
  bool misses(const float* b) const { return b[2] < min_x || b[0] > max_x || b[3] < min_y || b[1] > max_y; }
};

// What block references may still draw in one picture, in units of paint
// work (an entity, or a vertex of a long one). A few blocks that each insert
// the next twice ask for 2^64 copies through 64 levels; past the budget the
// rest of the references draw nothing, so a hostile drawing costs a bounded
// time per picture. A picture's painter gives one budget to everything it
// paints; without one each top-level reference has its own.
struct BlockBudget {
  static constexpr int64_t per_picture = int64_t{1} << 20;
  int64_t left = per_picture;
};

struct PaintContext {
  Canvas* canvas = nullptr;
  ScreenMapper mapper = nullptr;
  void* user_data = nullptr;
  // Closed shapes are filled in their colour (the FillClosed setting).
  bool fill_closed = false;
  // When given: the world x/y box beyond which nothing the mapper maps can
  // touch the picture, widened by a few pixels for marks and line ends. An
  // entity wholly outside it is not drawn, only its effect on the canvas
  // state is kept, so the picture is the same as drawing everything.
  const WorldBox* visible = nullptr;
  // What colour number 7 draws in: the colour that stands out from the
  // background (black on light, white on dark), as CAD programs draw it.
  // Black stands out from the control's own white background.
  uint32_t foreground = 0x000000;
  // Inside a block reference: what the contents coloured by block draw in
  // (the reference's own colour); none at the top level.
  static constexpr uint32_t no_block_ink = 0xFFFFFFFF;
  uint32_t block_ink = no_block_ink;
  BlockBudget* block_budget = nullptr;

  ScreenPoint map(const Coord3& p, const Matrix44* m) const { return mapper(user_data, p, m); }
};

// DXF colour index to 0x00BBGGRR.
extern const std::array<uint32_t, 256> aci_palette;

// The palette entry of a colour number. Numbers past 255 wrap modulo 256. A
// negative number marks a layer switched off in the file; the layer's own
// colour is its absolute value, and that is what is drawn, so an off layer
// still shows in its colour rather than vanishing or turning black.
uint32_t aci_colour(int32_t number);

// A true colour as group 420 gives it (0x00RRGGBB) in the canvas's order.
inline uint32_t true_colour_of(int64_t rgb) {
  const auto v = static_cast<uint32_t>(rgb);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// A true colour that only repeats the palette colour of its colour number
// (writers give colour 7 as 420 = white as well) adds nothing: the number,
// with its foreground rule, stands.
inline bool repeats_palette(int32_t number, uint32_t colour) {
  return number >= 1 && number <= 255 && aci_colour(number) == colour;
}

// Black on a light background, white on a dark one.
uint32_t contrasting_colour(uint32_t background);

class DXF_Entity {
 public:
  DXF_Entity() = default;
  DXF_Entity(const DXF_Entity&) = delete;
  DXF_Entity& operator=(const DXF_Entity&) = delete;
  virtual ~DXF_Entity() = default;

  // Entities come from the entity arena; the destructor is virtual, so the
  // size handed back is the whole object's.
  static void* operator new(size_t size) { return EntityArena::allocate(size); }
  static void operator delete(void* p, size_t size) noexcept { EntityArena::release(p, size); }

  // Also the name of the entity list that holds the entity in a layer.
  virtual const char* class_name() const = 0;
  // The DXF entity word ("POINT", "3DFACE", "POLYLINE", ...).
  virtual std::string type_word() const;

  // Keeps the extrusion and builds the object coordinate system's matrix by
  // the arbitrary-axis rule; none for (0, 0, 1).
  virtual void build_ocs(const Coord3& extrusion);
  // Only blocks and block references care.
  virtual void bind_block_list(Entity_List* list);
  virtual void paint(const PaintContext& ctx, const Matrix44* parent) const = 0;
  virtual void assign_colour_number(int32_t number);
  // A true colour (group 420, given here as 0x00BBGGRR) wins over the
  // colour number and over the layer's colour.
  void assign_true_colour(uint32_t colour);
  bool has_true_colour() const { return colour_kind_ == ColourKind::true_colour; }
  // Inside a block: drawn in the colour of the reference that shows it.
  void take_block_colour() { colour_kind_ = ColourKind::by_block; }
  bool takes_block_colour() const { return colour_kind_ == ColourKind::by_block; }
  // Widens the accumulators with the defining points, in own coordinates.
  virtual void grow_extents(Coord3& max, Coord3& min) const = 0;

  uint32_t colour() const { return colour_; }
  int32_t colour_number() const { return colour_number_; }
  const Matrix44* ocs() const { return ocs_.get(); }
  virtual Coord3 extrusion() const;
  int32_t map_tag() const { return map_tag_; }
  void set_map_tag(int32_t tag) { map_tag_ = tag; }

  // World min x, min y, max x, max y of the defining points, rounded
  // outwards; infinite when there is nothing to judge by (never culled).
  const float* world_bounds() const {
    if (bounds_[0] != bounds_[0]) cache_bounds();  // not worked out yet
    return bounds_;
  }
  // What is left to do for an entity whose bounds lie out of sight.
  enum class WhenCulled : uint8_t {
    nothing,
    // A closed shape leaves the brush clear for the entities after it (the
    // brush colour is always set again before a fill).
    clear_brush,
    // Asked to paint all the same: it draws parts its bounds do not cover.
    paint,
  };
  virtual WhenCulled when_culled() const { return WhenCulled::nothing; }
  // What painting the entity costs, in the units of the block budget.
  virtual int64_t paint_weight() const { return 1; }

 protected:
  // The colour the entity draws in: its own, or the foreground for colour 7
  // and for colours by block or by layer left unresolved (0, 256), which CAD
  // programs draw in the foreground colour too.
  uint32_t ink(const PaintContext& ctx) const {
    if (colour_kind_ == ColourKind::true_colour) return colour_;
    if (colour_kind_ == ColourKind::by_block && ctx.block_ink != PaintContext::no_block_ink) return ctx.block_ink;
    const int32_t n = colour_number_ < 0 ? -(colour_number_ % 256) : colour_number_ % 256;
    return n == 7 || n == 0 ? ctx.foreground : colour_;
  }
  // The pen is written only when it changes.
  static void use_pen(Canvas& canvas, uint32_t colour) {
    if (canvas.pen_colour() != colour) canvas.set_pen_colour(colour);
  }

  // For entities drawn from their own points: true when the entity lies
  // wholly outside the visible box (only at the top level, where its
  // coordinates and the box's are both world).
  bool culled(const PaintContext& ctx, const Matrix44* parent) const {
    return ctx.visible != nullptr && parent == nullptr && ctx.visible->misses(world_bounds());
  }
  // At the top level of a culled painting: whether the entity's bounds fall
  // on one pixel, where it shows as that pixel at most.
  bool on_one_pixel(const PaintContext& ctx, const Matrix44* parent, ScreenPoint& pixel) const;
  // The box of the defining points in own coordinates; false when there is
  // none to cull by.
  virtual bool own_bounds(Coord3& min, Coord3& max) const;
  // What carries own coordinates to the parent's: the stored matrix, or one
  // worked out into `scratch` by an entity that keeps none; null for none.
  virtual const Matrix44* own_matrix(Matrix44& scratch) const { return ocs_.get(); }

  enum class ColourKind : uint8_t { indexed, true_colour, by_block };

  uint32_t colour_ = 0;
  int32_t colour_number_ = 0;
  int32_t map_tag_ = 0;
  ColourKind colour_kind_ = ColourKind::indexed;
  // The extrusion is not stored apart: it is row 2 of this matrix, or (0, 0, 1)
  // when there is none. Keeps the millions of plain entities small.
  MatrixPtr ocs_;

 private:
  void cache_bounds() const;
  // World min x, min y, max x, max y, rounded outwards; NaN until painted.
  mutable float bounds_[4] = {__builtin_nanf(""), 0, 0, 0};
};

// Axes of the object coordinate system for an extrusion (arbitrary-axis rule).
void ocs_axes(const Coord3& n, Coord3& ax, Coord3& ay);

}  // namespace orvanta::dxf
