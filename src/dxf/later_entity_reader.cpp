/*
 * Turns the groups of one entity into a drawable object. read() chooses a reading by the entity's
 * word; each reading gathers values until code 0 and calls settle(), which hands that group back
 * and fixes layer, lane and extrusion. Only then is the entity built, so it is made while its lane
 * is open. finish() adds a true colour, and dropped() counts an entity with nothing to draw.
 * hatch() passes each boundary path to a sub-reader, which pushes back the first group it does not
 * know.
 */
#include "dxf/later_entity_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "dxf/block_entities.h"
#include "dxf/curve_entities.h"
#include "dxf/dxf_numbers.h"
#include "dxf/dxf_reader.h"
#include "dxf/mtext.h"
#include "dxf/mtext_format.h"

namespace orvanta::dxf {

namespace {

constexpr double deg_to_rad = std::numbers::pi / 180.0;
constexpr double full_turn = 2.0 * std::numbers::pi;
// More of a paragraph text than any map label holds; the rest is left out
// so that a runaway text cannot stall the painting.
constexpr size_t max_mtext_bytes = 64 * 1024;

// The turn from start to end degrees, counter-clockwise, a whole turn when
// they meet; clockwise pieces run the mirrored way, as hatch edges give them.
void edge_turn(double start_degrees, double end_degrees, bool ccw, double& start, double& sweep) {
  // From 350 to 10 degrees fmod gives -340, and the added turn makes it 20. Equal angles give 0
  // and so become 360.
  double span = std::fmod(end_degrees - start_degrees, 360.0);
  if (span <= 0) span += 360.0;
  // An infinite angle makes fmod return NaN, which fails the test above and would otherwise spread
  // into the sweep.
  if (!std::isfinite(span)) span = 360.0;
  // Clockwise negates both values: 30 to 90 degrees becomes a start of -30 and a sweep of -60,
  // ending at -90.
  start = (ccw ? start_degrees : -start_degrees) * deg_to_rad;
  sweep = (ccw ? span : -span) * deg_to_rad;
}

// An ellipse's angle from its major axis as the parameter of that point.
double angle_parameter(double radians, double ratio) {
  // Written as a negation so that a NaN ratio is caught too, along with zero and negative ones;
  // the angle then stands for the parameter.
  if (!(ratio > 0)) return radians;
  // At ratio 0.5 an angle of 45 degrees gives atan2(2, 1) in proportion, about 63.4 degrees. The
  // result lies within half a turn either side of zero, so callers must restore lost turns.
  return std::atan2(std::sin(radians) / ratio, std::cos(radians));
}

}  // namespace

// Ask this before read(), which takes a word it does not list for a LEADER.
bool LaterEntityReader::reads(std::string_view w) {
  return w == "LWPOLYLINE" || w == "ELLIPSE" || w == "SPLINE" || w == "MTEXT" || w == "HATCH" ||
         w == "DIMENSION" || w == "LEADER";
}

// A negative code ends the reading by exception, so the loops below need no test for it. The
// message uses word_, which read() sets first.
int32_t LaterEntityReader::next() {
  const int32_t code = reader_.next_group();
  if (code < 0) throw DXF_read_exception("Error reading " + word_ + " entity");
  return code;
}

double LaterEntityReader::real() const {
  // The common case here; anything else gets the reader's word on it.
  double v;
  return parse_dxf_real(reader_.current_, v) ? v : reader_.real_value();
}

int32_t LaterEntityReader::integer() const { return reader_.int_value(); }

// The readings call this from their default branch, so a code that an entity uses for itself never
// arrives here.
bool LaterEntityReader::common(int32_t code, Common& c) {
  switch (code) {
    // Only the name is kept here; settle() looks up its index once, after the last group.
    case 8: layer_name_.assign(reader_.current_); return true;
    case 62: c.colour = integer(); return true;
    case 420: c.true_colour = integer(); return true;
    case 67: c.space = integer(); return true;
    case 210: c.extrusion.x = real(); return true;
    case 220: c.extrusion.y = real(); return true;
    case 230: c.extrusion.z = real(); return true;
    default: return false;
  }
}

bool LaterEntityReader::settle(Common& c, int32_t& layer) {
  // The readings come here with code 0 in hand. It opens the next entity, so it goes back even
  // when this one is then skipped.
  reader_.push_back_group(0);
  layer = reader_.layer_index(layer_name_);
  // Opened before the entity is made and left open until read() returns.
  beside_.emplace(reader_.later_lane(layer, kind_));
  // Unit length matters to mtext(), whose dot product with this axis is the text's elevation; a
  // length of 2 would double it.
  if (!same_coord(c.extrusion, world_z_axis)) c.extrusion = unit_vector(c.extrusion);
  // Space 1 is paper space. The readings then return null without dropped(), so such an entity is
  // not counted as not drawn.
  return c.space != 1;
}

std::unique_ptr<DXF_Entity> LaterEntityReader::finish(std::unique_ptr<DXF_Entity> e, const Common& c) {
  // The default of -1 means no group 420 came; 0 is a valid colour and must pass.
  if (e && c.true_colour >= 0) e->assign_true_colour(true_colour_of(c.true_colour));
  return e;
}

std::unique_ptr<DXF_Entity> LaterEntityReader::dropped() {
  reader_.count_not_drawn(word_);
  return nullptr;
}

std::unique_ptr<DXF_Entity> LaterEntityReader::read(std::string_view word, int32_t& layer) {
  // Kept for the messages of next() and the count in dropped().
  word_.assign(word);
  // The reader object serves many entities: without this, one that has no group 8 would take the
  // layer of the one before.
  layer_name_.clear();
  // Closes the lane on every way out, exceptions included, and only after the returned entity has
  // been made.
  struct LeaveLane {
    std::optional<EntityArena::LaneScope>& lane;
    ~LeaveLane() { lane.reset(); }
  } leave{beside_};
  // A word's place here is its kind and must match the switch below and the lanes. LEADER is left
  // out: find() then gives the end, 6, which is the last of the seven kinds.
  static constexpr std::array<std::string_view, kinds - 1> words = {"LWPOLYLINE", "ELLIPSE", "SPLINE", "MTEXT",
                                                                    "HATCH", "DIMENSION"};
  kind_ = static_cast<size_t>(std::find(words.begin(), words.end(), word) - words.begin());  // else a leader
  switch (kind_) {
    case 0: return lwpolyline(layer);
    case 1: return ellipse(layer);
    case 2: return spline(layer);
    case 3: return mtext(layer);
    case 4: return hatch(layer);
    case 5: return dimension(layer);
    default: return leader(layer);
  }
}

// ---- LWPOLYLINE ----

std::unique_ptr<DXF_Entity> LaterEntityReader::lwpolyline(int32_t& layer) {
  Common c;
  // Storage borrowed from the reader and reused, hence the clearing. Points and shapes grow
  // together, so one index serves both.
  std::vector<Coord3>& points = reader_.vertices_;
  std::vector<SegmentShape>& shapes = reader_.shapes_;
  points.clear();
  shapes.clear();
  int32_t flags = 0;
  double constant_width = 0, elevation = 0;
  // Widths a vertex does not give take the constant width, known only
  // once the entity is read.
  const float unset = std::nanf("");
  for (;;) {
    const int32_t code = next();
    if (code == 0) break;
    switch (code) {
      // A 10 opens a vertex, and the 20, 40, 41 and 42 after it fill the last one opened. Those
      // that come before any 10 are ignored.
      case 10:
        points.push_back(Coord3{real(), 0, 0});
        shapes.push_back(SegmentShape{0, unset, unset});
        break;
      case 20: if (!points.empty()) points.back().y = real(); break;
      case 40: if (!shapes.empty()) shapes.back().start_width = SegmentShape::narrow(real()); break;
      case 41: if (!shapes.empty()) shapes.back().end_width = SegmentShape::narrow(real()); break;
      case 42: if (!shapes.empty()) shapes.back().bulge = SegmentShape::narrow(real()); break;
      case 43: constant_width = real(); break;
      case 38: elevation = real(); break;
      case 70: flags = integer(); break;
      default: common(code, c); break;
    }
  }
  if (!settle(c, layer)) return nullptr;
  // Stays false while every segment is straight and without width; the polyline is then built with
  // no shapes at all.
  bool shaped = false;
  for (size_t i = 0; i < points.size(); ++i) {
    // Group 38 holds one elevation for all vertices and may come after them, so it is applied at
    // the end.
    points[i].z = elevation;
    SegmentShape& s = shapes[i];
    // NaN marks a width not given, so a given 0 survives: with a constant width of 0.5, a vertex
    // whose 40 is 0 still starts at 0.
    if (std::isnan(s.start_width)) s.start_width = SegmentShape::narrow(constant_width);
    if (std::isnan(s.end_width)) s.end_width = SegmentShape::narrow(constant_width);
    shaped = shaped || s.bulge != 0 || s.start_width != 0 || s.end_width != 0;
  }
  if (points.empty()) return dropped();
  // Bit 1 of the flags marks a closed polyline.
  return finish(std::make_unique<LWPolyline_>(c.extrusion, (flags & 1) != 0, c.colour, points.data(),
                                              static_cast<int32_t>(points.size()), shaped ? shapes.data() : nullptr),
                c);
}

// ---- ELLIPSE ----

std::unique_ptr<DXF_Entity> LaterEntityReader::ellipse(int32_t& layer) {
  Common c;
  Coord3 centre, major;
  // Start and end are parameters in radians here, a whole ellipse unless given; hatch edges give
  // degrees instead.
  double ratio = 1, start = 0, end = full_turn;
  for (;;) {
    const int32_t code = next();
    if (code == 0) break;
    switch (code) {
      case 10: centre.x = real(); break;
      case 20: centre.y = real(); break;
      case 30: centre.z = real(); break;
      case 11: major.x = real(); break;
      case 21: major.y = real(); break;
      case 31: major.z = real(); break;
      case 40: ratio = real(); break;
      case 41: start = real(); break;
      case 42: end = real(); break;
      default: common(code, c); break;
    }
  }
  if (!settle(c, layer)) return nullptr;
  const double length = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
  // A major axis without length has no direction to draw along. The negated test refuses a NaN
  // length as well.
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(ratio)) return dropped();
  return finish(std::make_unique<Ellipse_>(c.colour, centre, major, c.extrusion, ratio, start, end), c);
}

// ---- SPLINE ----

std::unique_ptr<DXF_Entity> LaterEntityReader::spline(int32_t& layer) {
  Common c;
  int32_t degree = 3;
  std::vector<double> knots, weights;
  std::vector<Coord3> controls, fit;
  for (;;) {
    const int32_t code = next();
    if (code == 0) break;
    // Knots are 40 and weights 41 here, whereas a hatch's spline edge has its weights in 42.
    switch (code) {
      case 71: degree = integer(); break;
      case 40: knots.push_back(real()); break;
      case 41: weights.push_back(real()); break;
      case 10: controls.push_back(Coord3{real(), 0, 0}); break;
      case 20: if (!controls.empty()) controls.back().y = real(); break;
      case 30: if (!controls.empty()) controls.back().z = real(); break;
      case 11: fit.push_back(Coord3{real(), 0, 0}); break;
      case 21: if (!fit.empty()) fit.back().y = real(); break;
      case 31: if (!fit.empty()) fit.back().z = real(); break;
      default: common(code, c); break;
    }
  }
  if (!settle(c, layer)) return nullptr;
  SplineCurve curve;
  // The lists are moved out and must not be used after this call. A curve that cannot be built
  // counts as not drawn.
  if (!curve.build(degree, std::move(knots), std::move(controls), std::move(weights), fit)) return dropped();
  return finish(std::make_unique<Spline_>(c.colour, std::move(curve)), c);
}

// ---- MTEXT ----

std::unique_ptr<DXF_Entity> LaterEntityReader::mtext(int32_t& layer) {
  Common c;
  Coord3 insertion, direction;
  double height = 0, rotation = 0, spacing = 1;
  int32_t attachment = 1;
  bool directed = false;
  std::string chunks, last;
  for (;;) {
    const int32_t code = next();
    if (code == 0) break;
    switch (code) {
      case 10: insertion.x = real(); break;
      case 20: insertion.y = real(); break;
      case 30: insertion.z = real(); break;
      case 11: direction.x = real(); directed = true; break;
      case 21: direction.y = real(); directed = true; break;
      case 31: direction.z = real(); break;
      case 40: height = real(); break;
      case 44: spacing = real(); break;
      case 50: rotation = real(); break;
      case 71: attachment = integer(); break;
      // The value comes in chunks (3) before its last part (1).
      case 3:
        // Tested before appending, so the last chunk taken may run past the limit; the cut after
        // the loop makes it exact.
        if (chunks.size() < max_mtext_bytes) chunks.append(reader_.current_);
        break;
      case 1: last.assign(reader_.current_); break;
      default: common(code, c); break;
    }
  }
  if (!settle(c, layer)) return nullptr;
  // Joined after the loop, so the last part ends the text wherever its group stood.
  chunks += last;
  if (chunks.size() > max_mtext_bytes) chunks.resize(max_mtext_bytes);
  // Decoded first, because the format codes are taken out of UTF-8 text.
  std::vector<std::string> lines = mtext_plain_lines(reader_.decoder_.decode(chunks));
  // The insertion point and direction are world coordinates: carried into
  // the object coordinates the text is drawn in.
  Coord3 ax{1, 0, 0}, ay{0, 1, 0};
  if (!same_coord(c.extrusion, world_z_axis)) ocs_axes(c.extrusion, ax, ay);
  auto dot = [](const Coord3& a, const Coord3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  // Dot products with the three unit axes give the object coordinates. For extrusion (0, 0, -1)
  // the DXF axes are (-1, 0, 0) and (0, 1, 0), so (5, 2, 0) becomes (-5, 2, 0).
  const Coord3 own{dot(insertion, ax), dot(insertion, ay), dot(insertion, c.extrusion)};
  // A direction other than zero replaces the rotation of group 50: (0, 1, 0) under the default
  // extrusion gives 90 degrees. A zero vector has no angle, so the rotation stands.
  if (directed && (direction.x != 0 || direction.y != 0 || direction.z != 0)) {
    rotation = std::atan2(dot(direction, ay), dot(direction, ax)) / deg_to_rad;
  }
  auto text = std::make_unique<MText_>(c.extrusion, c.colour, height, own, std::move(lines), attachment, rotation,
                                       spacing);
  // The lines were decoded to UTF-8 above, and the canvas is told so with each line placed.
  text->set_utf8(true);
  return finish(std::move(text), c);
}

// ---- HATCH ----

void LaterEntityReader::polyline_path(BoundaryLoop& loop) {
  for (;;) {
    const int32_t code = next();
    switch (code) {
      // Swallowed by name: an unlisted code would end the path.
      case 72: case 73: case 93: break;  // bulge and closed flags, vertex count
      case 10:
        loop.push_back(BoundaryPiece{});
        loop.back().point.x = real();
        break;
      case 20: if (!loop.empty()) loop.back().point.y = real(); break;
      case 42: if (!loop.empty()) loop.back().bulge = real(); break;
      default:
        // Code 0 goes back too, so that hatch() itself sees the end of the entity.
        reader_.push_back_group(code);
        return;
    }
  }
}

void LaterEntityReader::spline_edge(BoundaryLoop& loop) {
  int32_t degree = 3;
  std::vector<double> knots, weights;
  std::vector<Coord3> controls, fit;
  for (;;) {
    const int32_t code = next();
    switch (code) {
      case 94: degree = integer(); break;
      // Listed only so that they do not end the edge through the default branch.
      case 73: case 74: case 95: case 96: case 97: break;  // flags and counts
      case 40: knots.push_back(real()); break;
      case 42: weights.push_back(real()); break;
      case 10: controls.push_back(Coord3{real(), 0, 0}); break;
      case 20: if (!controls.empty()) controls.back().y = real(); break;
      case 11: fit.push_back(Coord3{real(), 0, 0}); break;
      case 21: if (!fit.empty()) fit.back().y = real(); break;
      case 12: case 22: case 13: case 23: break;  // end tangents
      // The first foreign group, such as the 72 of the next edge, completes the curve. If it
      // cannot be built, the loop simply gains no piece.
      default: {
        reader_.push_back_group(code);
        // Shared, so copying the pieces from pieces_ into the hatch's loop does not copy the
        // curve.
        auto curve = std::make_shared<SplineCurve>();
        if (curve->build(degree, std::move(knots), std::move(controls), std::move(weights), fit)) {
          BoundaryPiece piece;
          piece.kind = BoundaryPiece::Kind::spline;
          piece.spline = std::move(curve);
          loop.push_back(std::move(piece));
        }
        return;
      }
    }
  }
}

void LaterEntityReader::edge_path(BoundaryLoop& loop) {
  // Type 0 means no edge in hand, for which close_edge() adds nothing.
  int32_t type = 0;
  Coord3 a, b;
  double radius = 0, ratio = 1, start = 0, end = 360;
  bool ccw = true;
  // The edge in hand is complete when the next one starts or the path ends.
  auto close_edge = [&] {
    BoundaryPiece piece;
    if (type == 1) {
      // A line keeps only its start, since a loop runs on from each piece to the start of the
      // next.
      piece.point = a;
    } else if (type == 2 || type == 3) {
      piece.kind = BoundaryPiece::Kind::ellipse;
      piece.point = a;
      piece.major = type == 2 ? Coord3{radius, 0, 0} : b;
      const double k = type == 2 ? 1.0 : ratio;
      // The major axis turned a quarter counter-clockwise and scaled: (4, 0) at ratio 0.5 gives
      // (0, 2).
      piece.minor = Coord3{-piece.major.y * k, piece.major.x * k, 0};
      double s = 0, sweep = 0;
      edge_turn(start, end, ccw, s, sweep);
      // A whole turn is left as it is, since its two ends share one parameter.
      if (type == 3 && sweep > -full_turn && sweep < full_turn) {
        // Elliptic edges give angles; the curve runs by parameters.
        const double from = angle_parameter(s, ratio);
        double to = angle_parameter(s + sweep, ratio);
        double turn = to - from;
        // Both parameters come from atan2, so their difference can lose a turn. Counter-clockwise
        // from 90 to 270 degrees gives 90 and -90, a turn of -180, which this corrects to 180; the
        // next line mirrors it for clockwise.
        if (sweep > 0 && turn <= 0) turn += full_turn;
        if (sweep < 0 && turn >= 0) turn -= full_turn;
        s = from;
        sweep = turn;
      }
      piece.start = s;
      piece.sweep = sweep;
    } else {
      return;
    }
    loop.push_back(piece);
  };
  for (;;) {
    const int32_t code = next();
    switch (code) {
      case 72:
        // The finished edge must be stored before its values are reset below.
        close_edge();
        type = integer();
        a = b = Coord3{};
        // Without the reset, an edge that leaves a group out would inherit the value of the edge
        // before.
        radius = 0, ratio = 1, start = 0, end = 360, ccw = true;
        if (type == 4) {
          spline_edge(loop);
          // spline_edge() has already appended its piece, so the next close_edge() must find
          // nothing in hand.
          type = 0;
        }
        break;
      case 93: break;  // the edge count, never trusted
      case 10: a.x = real(); break;
      case 20: a.y = real(); break;
      case 11: b.x = real(); break;
      case 21: b.y = real(); break;
      // The same group is an arc's radius and an ellipse's ratio, so the 72 naming the type has to
      // come first.
      case 40: (type == 2 ? radius : ratio) = real(); break;
      case 50: start = real(); break;
      case 51: end = real(); break;
      case 73: ccw = integer() != 0; break;
      default:
        // The last edge has no 72 after it to complete it.
        close_edge();
        reader_.push_back_group(code);
        return;
    }
  }
}

std::unique_ptr<DXF_Entity> LaterEntityReader::hatch(int32_t& layer) {
  Common c;
  bool solid = false, paths_read = false;
  double elevation = 0;
  BoundaryLoops loops;
  for (;;) {
    const int32_t code = next();
    if (code == 0) break;
    switch (code) {
      // Only a 30 ahead of the first path is the elevation; later ones are passed over.
      case 30: if (!paths_read) elevation = real(); break;
      case 70: solid = integer() == 1; break;
      case 92: {
        // Gathered in reused storage, then kept in one allocation of the
        // right size.
        const int32_t kind = integer();
        pieces_.clear();
        // The bit of value 2 marks a polyline path: flags of 7 have it, flags of 1 mean separate
        // edges.
        if ((kind & 2) != 0) {
          polyline_path(pieces_);
        } else {
          edge_path(pieces_);
        }
        // A path that yielded no piece still adds a loop; Hatch_ leaves it out.
        loops.emplace_back(pieces_.begin(), pieces_.end());
        paths_read = true;
        break;
      }
      default: common(code, c); break;
    }
  }
  if (!settle(c, layer)) return nullptr;
  for (BoundaryLoop& loop : loops) {
    // Boundary groups give only x and y, so the elevation is set on each piece's point here.
    for (BoundaryPiece& p : loop) p.point.z = elevation;
  }
  if (loops.empty()) return dropped();
  return finish(std::make_unique<Hatch_>(c.extrusion, c.colour, solid, std::move(loops)), c);
}

// ---- DIMENSION, LEADER ----

std::unique_ptr<DXF_Entity> LaterEntityReader::dimension(int32_t& layer) {
  Common c;
  std::string block;
  for (;;) {
    const int32_t code = next();
    if (code == 0) break;
    // Just the block's name is kept, since that block holds the dimension's drawn form; measuring
    // points and text are ignored.
    if (code == 2) {
      block.assign(reader_.current_);
    } else {
      common(code, c);
    }
  }
  if (!settle(c, layer)) return nullptr;
  if (block.empty()) return dropped();
  return finish(std::make_unique<Dimension_>(c.colour, std::move(block)), c);
}

std::unique_ptr<DXF_Entity> LaterEntityReader::leader(int32_t& layer) {
  Common c;
  std::vector<Coord3>& points = reader_.vertices_;
  points.clear();
  for (;;) {
    const int32_t code = next();
    if (code == 0) break;
    switch (code) {
      // Unlike LWPOLYLINE, each point carries its own z.
      case 10: points.push_back(Coord3{real(), 0, 0}); break;
      case 20: if (!points.empty()) points.back().y = real(); break;
      case 30: if (!points.empty()) points.back().z = real(); break;
      default: common(code, c); break;
    }
  }
  if (!settle(c, layer)) return nullptr;
  // A single point makes no line.
  if (points.size() < 2) return dropped();
  return finish(std::make_unique<Leader_>(c.colour, points.data(), static_cast<int32_t>(points.size())), c);
}

}  // namespace orvanta::dxf
