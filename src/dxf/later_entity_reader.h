// Reads the entities that DXF versions after R12 brought, which the
// drawings of today's CAD programs are made of: LWPOLYLINE, ELLIPSE,
// SPLINE, MTEXT, HATCH, DIMENSION and LEADER. Their groups repeat (one 10
// per vertex, one 40 per knot) and nest (hatch boundaries), so each has a
// reading of its own over the reader's groups. Counts the file declares
// (vertices, knots, edges) are never trusted: only the groups present count.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/entity_arena.h"
#include "dxf/hatch.h"

namespace orvanta::dxf {

class DXF_Reader;

class LaterEntityReader {
 public:
  explicit LaterEntityReader(DXF_Reader& reader) : reader_(reader) {}

  static bool reads(std::string_view word);

  // Reads the entity whose code-0 group is in hand, up to the next code-0
  // group. Null for an entity in paper space, or one with nothing to draw
  // (counted as not drawn). Throws DXF_read_exception when its groups cannot
  // be read; std::runtime_error for a value that is not a number.
  std::unique_ptr<DXF_Entity> read(std::string_view word, int32_t& layer);
  // The kinds read here, one lane of the reader's each.
  static constexpr size_t kinds = 7;

 private:
  // What every entity may carry.
  struct Common {
    int32_t colour = 256;
    int64_t true_colour = -1;
    int32_t space = 0;
    Coord3 extrusion{0, 0, 1};
  };

  int32_t next();
  double real() const;
  int32_t integer() const;
  // Takes the group in hand when it is one every entity has.
  bool common(int32_t code, Common& c);
  // The common part settled: layer, unit extrusion; false for paper space.
  bool settle(Common& c, int32_t& layer);
  std::unique_ptr<DXF_Entity> finish(std::unique_ptr<DXF_Entity> e, const Common& c);
  std::unique_ptr<DXF_Entity> dropped();

  std::unique_ptr<DXF_Entity> lwpolyline(int32_t& layer);
  std::unique_ptr<DXF_Entity> ellipse(int32_t& layer);
  std::unique_ptr<DXF_Entity> spline(int32_t& layer);
  std::unique_ptr<DXF_Entity> mtext(int32_t& layer);
  std::unique_ptr<DXF_Entity> hatch(int32_t& layer);
  std::unique_ptr<DXF_Entity> dimension(int32_t& layer);
  std::unique_ptr<DXF_Entity> leader(int32_t& layer);

  // One boundary path, its 92 in hand; pieces appended to the loop.
  void polyline_path(BoundaryLoop& loop);
  void edge_path(BoundaryLoop& loop);
  void spline_edge(BoundaryLoop& loop);

  DXF_Reader& reader_;
  std::string word_;
  std::string layer_name_;
  // The kind being read, and once its layer is known, the lane it is made in.
  size_t kind_ = 0;
  std::optional<EntityArena::LaneScope> beside_;
  BoundaryLoop pieces_;
};

}  // namespace orvanta::dxf
