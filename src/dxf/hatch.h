// A filled area (HATCH): boundary loops of straight and bulged segments,
// ellipse arcs and splines, in the entity's own coordinates. A solid fill
// is drawn filled by the even-odd rule, so islands inside the outer loop
// stay open; a pattern fill is drawn as its boundary.
#pragma once

#include <memory>
#include <vector>

#include "dxf/entity.h"
#include "dxf/spline_curve.h"

namespace orvanta::dxf {

// One piece of a boundary loop; a loop runs from each piece to the start of
// the next, and from the last back to the first.
struct BoundaryPiece {
  enum class Kind : uint8_t { vertex, ellipse, spline };
  Kind kind = Kind::vertex;
  // vertex: the point, and the bulge of the segment that leaves it
  Coord3 point;
  double bulge = 0;
  // ellipse: centre `point`, half axes, start parameter and sweep (radians,
  // negative for clockwise)
  Coord3 major;
  Coord3 minor;
  double start = 0;
  double sweep = 0;
  std::shared_ptr<const SplineCurve> spline;

  // Where the piece starts, in own coordinates.
  Coord3 first_point() const;
};

// In the entity memory: a drawing holds many small hatches.
using BoundaryLoop = std::vector<BoundaryPiece, ArenaAllocator<BoundaryPiece>>;
using BoundaryLoops = std::vector<BoundaryLoop, ArenaAllocator<BoundaryLoop>>;

class Hatch_ : public DXF_Entity {
 public:
  // Loops without pieces are left out.
  Hatch_(const Coord3& extrusion, int32_t colour_number, bool solid, BoundaryLoops loops);
  const char* class_name() const override { return "Hatch_"; }
  std::string type_word() const override { return "HATCH"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3& max, Coord3& min) const override;

  int64_t paint_weight() const override;

  bool solid() const { return solid_; }
  const BoundaryLoops& loops() const { return loops_; }
  // The screen points of every loop one after the other, with the number
  // of each loop's points; loops of fewer than three points are dropped.
  void map_loops(const PaintContext& ctx, const Matrix44* m, std::vector<ScreenPoint>& points,
                 std::vector<int>& counts) const;

 protected:
  bool own_bounds(Coord3& min, Coord3& max) const override;

 private:
  bool solid_;
  BoundaryLoops loops_;
};

}  // namespace orvanta::dxf
