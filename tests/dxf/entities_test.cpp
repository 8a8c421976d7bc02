/*
 * Paints single entities and block references onto a recording canvas and compares the calls as
 * text. The calls list holds everything sent to the canvas, while drawn() leaves out pen, brush
 * and frame settings. The default view maps world (x, y) to screen (x, -y), which is why a world y
 * of -10 is expected as 10. One fixture remembers its canvas between paints, so tests clear the
 * calls before painting again. A block reference is bound to its block list before it is painted.
 * The remaining tests check colours, extents and transforms directly, without a canvas.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "dxf/block_entities.h"
#include "dxf/dxf_layer.h"
#include "dxf/polyline_entities.h"
#include "recording_canvas.h"

namespace orvanta::dxf {
namespace {

using testing::PaintFixture;
using Lines = std::vector<std::string>;

TEST(AciPalette, EntriesAndOutOfRangeNumbers) {
  struct Case {
    int32_t number;
    uint32_t colour;
  };
  // The sign is dropped and the number taken modulo 256: -7 gives entry 7 and 257 gives entry 1.
  // |INT_MIN| does not fit in 32 bits, so that row guards the way the sign is dropped. INT_MAX is
  // 2^31 - 1 and leaves 255. Colours hold blue in the high byte, so red is 0x0000FF.
  const Case cases[] = {
      {0, 0x000000},   {1, 0x0000FF},        {5, 0xFF0000},   {7, 0xFFFFFF},
      {8, 0x828282},   {255, 0xFFFFFF},      {256, 0x000000}, {257, 0x0000FF},
      {-1, 0x0000FF},  {-7, 0xFFFFFF},       {-256, 0x000000},
      {INT_MIN, aci_palette[0]},  // |INT_MIN| = 2^31, a multiple of 256
      {INT_MAX, aci_palette[255]},
  };
  for (const Case& c : cases) EXPECT_EQ(aci_colour(c.number), c.colour) << c.number;
}

TEST(PointEntity, DrawsASmallCrossLeavingOutEndPixels) {
  PaintFixture f;
  // World (10, -20) is pixel (10, 20). A line leaves out its last pixel, so 8,18 to 13,23 covers x
  // from 8 to 12, two pixels either side of the centre.
  Point_ p(world_z_axis, 1, make_coord(10, -20, 0));
  p.paint(f.ctx(), nullptr);
  EXPECT_EQ(f.canvas.calls, (Lines{"pen 0000FF", "move 8,18", "line 13,23", "move 8,22", "line 13,17"}));
  // The pen is written only when it changes.
  f.canvas.calls.clear();
  p.paint(f.ctx(), nullptr);
  EXPECT_EQ(f.canvas.calls.front(), "move 8,18");
}

TEST(PolylineEntity, ClosingRule) {
  // The closed flag is false, but the last point repeats the first. That alone closes the
  // polyline, and the repeat is dropped, leaving three points.
  const Coord3 square[] = {{0, 0, 0}, {10, 0, 0}, {10, -10, 0}, {0, 0, 0}};
  Polyline_ pl(world_z_axis, false, 3, square, 4);
  EXPECT_TRUE(pl.closed());
  EXPECT_EQ(pl.point_count(), 3);

  PaintFixture f;
  auto ctx = f.ctx();
  pl.paint(ctx, nullptr);
  EXPECT_EQ(f.canvas.calls, (Lines{"pen 00FF00", "brush clear", "polygon 0,0 10,0 10,10", "brush clear"}));

  f.canvas.calls.clear();
  // The setting is changed on this local context, so it also holds for the two polylines painted
  // further down.
  ctx.fill_closed = true;
  pl.paint(ctx, nullptr);
  // Filled in its colour, outlined one step off it.
  EXPECT_EQ(f.canvas.calls, (Lines{"brush 00FF00", "brush solid", "pen 00FF01",
                                   "polygon 0,0 10,0 10,10", "brush clear"}));

  // A single point is its own first and last point. It counts as closed, the repeat is dropped,
  // and no points remain to draw.
  const Coord3 one[] = {{5, 5, 0}};
  Polyline_ single(world_z_axis, false, 1, one, 1);
  EXPECT_TRUE(single.closed());
  EXPECT_EQ(single.point_count(), 0);
  f.canvas.calls.clear();
  single.paint(ctx, nullptr);
  EXPECT_TRUE(f.canvas.drawn().empty());

  // The two ends differ and the flag is false, so this stays an open polyline even with
  // fill_closed on.
  const Coord3 open[] = {{0, 0, 0}, {1, 0, 0}};
  Polyline_ line(world_z_axis, false, 1, open, 2);
  f.canvas.calls.clear();
  line.paint(ctx, nullptr);
  EXPECT_EQ(f.canvas.drawn(), (Lines{"polyline 0,0 1,0"}));
}

TEST(PolylineEntity, FacesInGroupOrderSolidsInCornerOrder1243) {
  // A square as CAD programs write a SOLID: third and fourth corners crosswise.
  const Coord3 corners[] = {{0, 0, 0}, {10, 0, 0}, {0, -10, 0}, {10, -10, 0}};
  // With four corners the last two are swapped, giving 0,0 10,0 10,10 0,10; in stored order the
  // outline would cross itself. With three corners there is nothing to swap, and the face keeps
  // its points as given.
  Solid_ solid(world_z_axis, 0, 1, corners, 4);
  Solid_ triangle(world_z_axis, 0, 1, corners, 3);
  Face3D_ face(3, 1, corners);
  PaintFixture f;
  solid.paint(f.ctx(), nullptr);
  triangle.paint(f.ctx(), nullptr);
  face.paint(f.ctx(), nullptr);
  EXPECT_EQ(f.canvas.drawn(),
            (Lines{"polygon 0,0 10,0 10,10 0,10", "polygon 0,0 10,0 0,10", "polygon 0,0 10,0 0,10"}));
  // Solids are filled in their colour, whatever the FillClosed setting.
  EXPECT_EQ(f.canvas.calls[0], "pen 0000FF");
  EXPECT_EQ(f.canvas.calls[1], "brush 0000FF");
  EXPECT_EQ(f.canvas.calls[2], "brush solid");
}

TEST(PolylineEntity, MeshRowsAndColumns) {
  const Coord3 grid[] = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}};
  // Points are stored row by row, so points 0 and 1 form the first row. Rows are drawn first, then
  // columns. Closing in M affects the columns only: the first one runs through points 0, 2 and
  // back to 0.
  Polygon_mesh_ mesh(4, 1, 1 /* closed in M */, grid, 2, 2);
  PaintFixture f;
  mesh.paint(f.ctx(), nullptr);
  EXPECT_EQ(f.canvas.drawn(), (Lines{"polyline 0,0 1,0", "polyline 0,1 1,1", "polyline 0,0 0,1 0,0",
                                     "polyline 1,0 1,1 1,0"}));
  // Sizes that do not match the points draw nothing rather than read past them.
  Polygon_mesh_ bad(4, 1, 0, grid, 3, 2);
  // A size of 3 by 2 asks for six points, but the grid holds four.
  f.canvas.calls.clear();
  bad.paint(f.ctx(), nullptr);
  EXPECT_TRUE(f.canvas.drawn().empty());
}

TEST(PolylineEntity, PolyfaceSkipsFacesWithMissingVertices) {
  const Coord3 v[] = {{0, 0, 0}, {4, 0, 0}, {4, -4, 0}};
  // Indices count from 0, and the first -1 ends a face. The second face names vertex 7 of three
  // and is skipped whole. The third keeps only vertex 2, which closes on itself as 4,4 4,4. The
  // last ends before its first vertex and draws nothing.
  const PolyfaceFace faces[] = {{0, 1, 2, -1}, {0, 1, 7, -1}, {2, -1, 0, 1}, {-1, 0, 1, 2}};
  Polyface_mesh_ mesh(3, 1, faces, v, 4);
  PaintFixture f;
  mesh.paint(f.ctx(), nullptr);
  // Outlines, closed, never filled with whatever brush the canvas holds.
  EXPECT_EQ(f.canvas.drawn(), (Lines{"polyline 0,0 4,0 4,4 0,0", "polyline 4,4 4,4"}));
}

// The points of a polyline call ("polyline x,y x,y ...").
std::vector<std::pair<double, double>> points_of(const std::string& call) {
  std::vector<std::pair<double, double>> out;
  // Skips the word before the first space, then reads tokens split at white space, each an x and a
  // y joined by a comma.
  std::istringstream in(call.substr(call.find(' ') + 1));
  std::string p;
  while (in >> p) out.emplace_back(std::stod(p.substr(0, p.find(','))), std::stod(p.substr(p.find(',') + 1)));
  return out;
}

TEST(CircleEntity, OutlinesOfChordsOrOnePixel) {
  PaintFixture f;
  // At a radius of 0.5 the circle becomes one pixel in its own colour, without any pen being set.
  Circle_ small(world_z_axis, 1, 0.5, make_coord(10, -10, 0));
  small.paint(f.ctx(), nullptr);
  EXPECT_EQ(f.canvas.drawn(), (Lines{"pixel 10,10 0000FF"}));
  for (double radius : {3.0, 40.0, 1000.0}) {
    f.canvas.calls.clear();
    Circle_ big(world_z_axis, 1, radius, make_coord(10, -10, 0));
    big.paint(f.ctx(), nullptr);
    ASSERT_EQ(f.canvas.drawn().size(), 1u);
    const std::string call = f.canvas.drawn()[0];
    ASSERT_EQ(call.rfind("polyline", 0), 0u) << "an outline, never a filled shape";
    const auto pts = points_of(call);
    EXPECT_EQ(pts.front(), pts.back()) << "closed";
    // Rounding both coordinates moves a point by at most sqrt(0.5), about 0.71 pixels, hence the
    // limit of 0.75. The middle of a chord may lie another 0.5 off the circle, 1.21 in all, hence
    // 1.25. The first point is repeated at the end, so the loop also checks the closing chord.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      // Every point on the circle, every chord's middle within half a pixel
      // of it (and the points' rounding).
      EXPECT_NEAR(std::hypot(pts[i].first - 10, pts[i].second - 10), radius, 0.75) << radius;
      const double mx = (pts[i].first + pts[i + 1].first) / 2, my = (pts[i].second + pts[i + 1].second) / 2;
      EXPECT_NEAR(std::hypot(mx - 10, my - 10), radius, 1.25) << radius;
    }
  }
}

TEST(ArcEntity, DrawsCounterClockwiseFromStartToEnd) {
  PaintFixture f;
  Arc_ arc(world_z_axis, 1, 10.0, 0.0, 90.0, make_coord(0, 0, 0));
  arc.paint(f.ctx(), nullptr);
  ASSERT_EQ(f.canvas.drawn().size(), 1u);
  const auto pts = points_of(f.canvas.drawn()[0]);
  EXPECT_EQ(pts.front(), std::make_pair(10.0, 0.0));
  EXPECT_EQ(pts.back(), std::make_pair(0.0, -10.0));
  // Counter-clockwise in the world goes upwards, which is negative y on the screen. An arc drawn
  // the other way round would share both ends but pass through the other three quarters.
  for (const auto& [x, y] : pts) EXPECT_TRUE(x >= 0 && y <= 0) << "the first quarter only";
}

TEST(CircleEntity, KeepsItsShapeThroughEveryTransform) {
  // A circle of radius 10 at (20, 0) in a block, through references that
  // turn, mirror, stretch and extrude it: every point drawn lies on the
  // circle carried by the same transform.
  struct Case {
    const char* what;
    double rotation;
    Coord3 scale;
    Coord3 extrusion;
  };
  const std::vector<Case> cases{{"turned 45", 45, {1, 1, 1}, world_z_axis},
                                {"turned 90", 90, {1, 1, 1}, world_z_axis},
                                {"turned 180", 180, {1, 1, 1}, world_z_axis},
                                {"mirrored", 0, {-1, 1, 1}, world_z_axis},
                                {"stretched", 30, {3, 1, 1}, world_z_axis},
                                {"extruded down", 0, {1, 1, 1}, {0, 0, -1}}};
  for (const Case& c : cases) {
    Entity_List list("Block_");
    auto block = std::make_unique<Block_>("B", world_origin);
    block->add(std::make_unique<Circle_>(world_z_axis, 1, 10.0, make_coord(20, 0, 0)));
    list.add(std::move(block));
    Insert_ insert(c.extrusion, 1, c.rotation, c.scale, make_coord(100, -100, 0), "B", {});
    // The reference finds block "B" by name in this list. That has to happen before painting, or
    // there would be no contents to draw.
    insert.bind_block_list(&list);
    PaintFixture f;
    insert.paint(f.ctx(), nullptr);
    ASSERT_EQ(f.canvas.drawn().size(), 1u) << c.what;
    const auto pts = points_of(f.canvas.drawn()[0]);
    // The distance check below would also pass for a few points bunched together, so the number of
    // points is checked on its own.
    EXPECT_GE(pts.size(), 12u) << c.what << ": round, not shrunk to a sliver";
    // Back through the reference's matrix to block coordinates.
    const Matrix44 m = insert.transform();
    for (const auto& [sx, sy] : pts) {
      // screen (x, -y) is world; solve the 2x2 part of the matrix.
      const double wx = sx - m.at(3, 0), wy = -sy - m.at(3, 1);
      // Points are row vectors: wx = bx * m(0,0) + by * m(1,0) and wy = bx * m(0,1) + by * m(1,1),
      // once the translation in row 3 is taken off. Cramer's rule gives bx and by. The circle lies
      // at z = 0, so the third row adds nothing, and no case has a zero scale that would make det
      // zero. A mirrored case has a negative det, which the division handles.
      const double det = m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0);
      const double bx = (wx * m.at(1, 1) - wy * m.at(1, 0)) / det;
      const double by = (wy * m.at(0, 0) - wx * m.at(0, 1)) / det;
      // The tolerance is in block units. Rounding moves a point by at most 0.71 pixels, and no
      // case shrinks the circle, so 1.0 covers it.
      EXPECT_NEAR(std::hypot(bx - 20, by), 10, 1.0) << c.what;
    }
  }
}

TEST(ArcEntity, ExtentsWalkQuarterPoints) {
  struct Case {
    double start, end;
    Coord3 max, min;
  };
  const double r = 10;
  // The extremes come from the two end points and from each multiple of 90 degrees passed between
  // them. From 45 to 135 the arc passes 90, so the largest y is 10, while the smallest is that of
  // the ends, 7.07. An end below the start wraps through 360.
  const Case cases[] = {
      // 350 to 10 passes 0 degrees only.
      {350, 10, {10, r * std::sin(10 * M_PI / 180), 0}, {r * std::cos(10 * M_PI / 180), -r * std::sin(10 * M_PI / 180), 0}},
      {0, 360, {10, 10, 0}, {-10, -10, 0}},
      {45, 135, {r * std::cos(M_PI / 4), 10, 0}, {-r * std::cos(M_PI / 4), r * std::sin(M_PI / 4), 0}},
      // Outside 0..360 the walk still ends.
      {-10, 10, {10, r * std::sin(10 * M_PI / 180), 0}, {r * std::cos(10 * M_PI / 180), -r * std::sin(10 * M_PI / 180), 0}},
      {725, 1e300, {}, {}},
      {NAN, INFINITY, {}, {}},
  };
  for (const Case& c : cases) {
    Arc_ arc(world_z_axis, 1, r, c.start, c.end, world_origin);
    // The start values are inverted, the maximum far below and the minimum far above, so the first
    // point replaces both.
    Coord3 mx{-1e9, -1e9, -1e9}, mn{1e9, 1e9, 1e9};
    arc.grow_extents(mx, mn);
    // Near 1e300 neighbouring doubles lie much further apart than 90, so a walk in steps of 90
    // would never advance. For these rows, getting here is the test.
    if (!std::isfinite(c.end) || c.end > 1e6) continue;  // only that it returned
    EXPECT_NEAR(mx.x, c.max.x, 1e-9) << c.start;
    EXPECT_NEAR(mx.y, c.max.y, 1e-9) << c.start;
    EXPECT_NEAR(mn.x, c.min.x, 1e-9) << c.start;
    EXPECT_NEAR(mn.y, c.min.y, 1e-9) << c.start;
  }
}

TEST(TextEntity, PlacedAsCadProgramsPlaceIt) {
  // Scale 2: a height of 5 is a cap height of 10 pixels.
  struct Case {
    const char* what;
    int justification, vertical;
    // A width or oblique of 0 means unchanged: the width rows give 10,0 for 0 and 20,0 for 2.
    double rotation, width, oblique;
    Coord3 second;
    Lines expected;  // the frame and the text
  };
  const Coord3 first{3, 0, 0};
  // A frame holds the direction of the writing and then the direction up the glyphs, in pixels,
  // both of cap height length when nothing is stretched or slanted. Leaning 45 degrees shifts the
  // top sideways by 10 * tan 45 = 10. In these rows, left text stands on the first point, 3,0, at
  // pixel 6,0; centred, right and middle text on the second, 1,1, at 2,-2. The aligned row spans
  // 20 units upwards, so its direction is vertical and its span 40 pixels.
  const std::vector<Case> cases{
      {"left on the first point", 0, 0, 0, 0, 0, {9, 9, 0}, {"frame 10,0 0,-10 align 0,0 span 0", "text 6,0 T"}},
      {"centred on the second", 1, 0, 0, 0, 0, {1, 1, 0}, {"frame 10,0 0,-10 align 1,0 span 0", "text 2,-2 T"}},
      {"top right", 2, 3, 0, 0, 0, {1, 1, 0}, {"frame 10,0 0,-10 align 2,3 span 0", "text 2,-2 T"}},
      {"middle", 4, 0, 0, 0, 0, {1, 1, 0}, {"frame 10,0 0,-10 align 4,0 span 0", "text 2,-2 T"}},
      {"turned 90", 0, 0, 90, 0, 0, {}, {"frame 0,-10 -10,0 align 0,0 span 0", "text 6,0 T"}},
      {"twice as wide", 0, 0, 0, 2, 0, {}, {"frame 20,0 0,-10 align 0,0 span 0", "text 6,0 T"}},
      {"leaning 45", 0, 0, 0, 0, 45, {}, {"frame 10,0 10,-10 align 0,0 span 0", "text 6,0 T"}},
      // Aligned and fit run from the first point to the second, whatever
      // the rotation says.
      {"aligned", 3, 0, 30, 0, 0, {3, 20, 0}, {"frame 0,-10 -10,0 align 3,0 span 40", "text 6,0 T"}},
      {"fit", 5, 0, 0, 0, 0, {13, 0, 0}, {"frame 10,0 0,-10 align 5,0 span 20", "text 6,0 T"}},
  };
  for (const Case& c : cases) {
    PaintFixture f;
    f.view.scale = 2;
    Text_ text(world_z_axis, c.justification, 7, 5.0, "T", c.second, first);
    text.set_shape(c.rotation, c.width, c.oblique, c.vertical);
    text.paint(f.ctx(), nullptr);
    Lines expected{"fontcolour 000000"};  // colour 7 on the default white background
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(f.canvas.calls, expected) << c.what;
  }
  // Heights of nothing, below nothing and past all measure draw nothing.
  for (double height : {0.0, -5.0, HUGE_VAL, std::nan("")}) {
    // The full list of calls is checked, so not even the font colour may be set for such a height.
    PaintFixture f;
    Text_(world_z_axis, 0, 7, height, "T", world_origin, first).paint(f.ctx(), nullptr);
    EXPECT_TRUE(f.canvas.calls.empty()) << height;
  }
}

TEST(BlockEntities, InsertPlacesBlockContents) {
  auto list = std::make_unique<Entity_List>("Block_");
  // The base point (1, 0) is taken off every position first. The line's end (2, 0) becomes (1, 0),
  // doubled (2, 0), turned (0, 2), moved (10, 2), and so pixel 10,-2. The text at (5, 5) goes
  // through (4, 5), (8, 10) and (-10, 8) to (0, 8), pixel 0,-8.
  auto block = std::make_unique<Block_>("B", make_coord(1, 0, 0));
  block->add(std::make_unique<Line_>(make_coord(1, 0, 0), 1, make_coord(2, 0, 0)));
  // A text in a block moves, turns and scales with the reference.
  block->add(std::make_unique<Text_>(world_z_axis, 0, 1, 10.0, "T", world_origin, make_coord(5, 5, 0)));
  list->add(std::move(block));

  std::vector<std::unique_ptr<Attrib_>> attributes;
  // Attributes carry world positions and are not moved by the reference: (7, -7) is drawn at 7,7,
  // before the block's contents. The second attribute differs in its flag of 1, which hides it.
  attributes.push_back(std::make_unique<Attrib_>(world_z_axis, 1, 10.0, 0, 0, "v", "tag",
                                                 world_origin, make_coord(7, -7, 0)));
  attributes.push_back(std::make_unique<Attrib_>(world_z_axis, 1, 10.0, 0, 1, "hidden", "tag",
                                                 world_origin, make_coord(7, -7, 0)));
  // Turned 90 degrees, twice as large, at (10, 0).
  Insert_ insert(world_z_axis, 1, 90, make_coord(2, 2, 2), make_coord(10, 0, 0), "B",
                 std::move(attributes));
  // The reference gets a plain pointer and the test keeps ownership, so the list has to outlive
  // the painting.
  insert.bind_block_list(list.get());
  ASSERT_NE(insert.block(), nullptr);

  PaintFixture f;
  insert.paint(f.ctx(), nullptr);
  EXPECT_EQ(f.canvas.drawn(), (Lines{"text 7,7 v", "move 10,0", "line 10,-2", "text 0,-8 T"}));
  // Turned a quarter and twice as high: up the glyphs is to the left.
  EXPECT_EQ(f.canvas.calls[f.canvas.calls.size() - 2], "frame 0,-20 -20,0 align 0,0 span 0");
}

TEST(BlockEntities, AReferenceTurnsScalesThenMoves) {
  // The plain extrusion's shortcut and the general composition agree.
  for (const Coord3& extrusion : {world_z_axis, Coord3{0, 0.6, 0.8}}) {
    Insert_ insert(extrusion, 1, 30, make_coord(2, -3, 4), make_coord(10, 20, 30), "", {});
    Coord3 ax, ay;
    ocs_axes(extrusion, ax, ay);
    // rotation_z turns clockwise for a positive angle, so -30 gives the reference's
    // counter-clockwise 30. The products below write into their own left operand, which
    // matrix_product allows.
    Matrix44 expected = rotation_z(std::cos(-30 * M_PI / 180), std::sin(-30 * M_PI / 180));
    matrix_product(expected, scaling_matrix(make_coord(2, -3, 4)), expected);
    matrix_product(expected, translation_matrix(make_coord(10, 20, 30)), expected);
    matrix_product(expected, axes_matrix(ax, ay, extrusion), expected);
    const Matrix44 m = insert.transform();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.e[static_cast<size_t>(i)], expected.e[static_cast<size_t>(i)], 1e-12) << i;
  }
}

TEST(BlockEntities, UnknownBlockAndTooManyAttributes) {
  Entity_List list("Block_");
  // The list is empty, so the name cannot be found. Catching by hand instead of using EXPECT_THROW
  // lets the message be compared; FAIL reports the case where nothing is thrown.
  Insert_ lost(world_z_axis, 1, 0, make_coord(1, 1, 1), world_origin, "NOPE", {});
  try {
    lost.bind_block_list(&list);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Block reference NOPE not found");
  }

  // Builds a reference with n attributes. The limit is inclusive: 16 are accepted and 17 throw
  // while the reference is being made.
  auto make = [](int n) {
    std::vector<std::unique_ptr<Attrib_>> a;
    for (int i = 0; i < n; ++i) {
      a.push_back(std::make_unique<Attrib_>(world_z_axis, 1, 1.0, 0, 0, "v", "t", world_origin, world_origin));
    }
    return Insert_(world_z_axis, 1, 0, make_coord(1, 1, 1), world_origin, "", std::move(a));
  };
  EXPECT_EQ(make(16).attribute_count(), 16);
  try {
    make(17);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "This version only handles 16 ATTRIBs");
  }
}

TEST(BlockEntities, SelfReferenceStopsInsteadOfRecursing) {
  // A contains B, B contains A: binding and painting both end.
  Entity_List list("Block_");
  auto a = std::make_unique<Block_>("A", world_origin);
  auto b = std::make_unique<Block_>("B", world_origin);
  // Moving a unique_ptr leaves the block at its address, so these pointers stay valid as long as
  // the list owns the blocks. They are needed because the cycle can only be built once both blocks
  // exist.
  Block_* pa = a.get();
  Block_* pb = b.get();
  list.add(std::move(a));
  list.add(std::move(b));
  pa->add(std::make_unique<Line_>(world_origin, 1, make_coord(1, 0, 0)));
  pa->add(std::make_unique<Insert_>(world_z_axis, 1, 0, make_coord(1, 1, 1), make_coord(0, -5, 0), "B",
                                    std::vector<std::unique_ptr<Attrib_>>{}));
  // Without a stop, A inside B inside A would draw the line again two steps of -5 lower, at pixel
  // y 10, and so on without end.
  pb->add(std::make_unique<Insert_>(world_z_axis, 1, 0, make_coord(1, 1, 1), make_coord(0, -5, 0), "A",
                                    std::vector<std::unique_ptr<Attrib_>>{}));
  // A also refers to itself directly, the shortest cycle.
  pa->add(std::make_unique<Insert_>(world_z_axis, 1, 0, make_coord(1, 1, 1), world_origin, "A",
                                    std::vector<std::unique_ptr<Attrib_>>{}));
  Insert_ top(world_z_axis, 1, 0, make_coord(1, 1, 1), world_origin, "A", {});
  top.bind_block_list(&list);

  PaintFixture f;
  top.paint(f.ctx(), nullptr);
  // A's own line once; the A reached again inside itself draws nothing.
  EXPECT_EQ(f.canvas.drawn(), (Lines{"move 0,0", "line 1,0"}));
}

TEST(LayerColours, ByLayerAndByBlockTakeTheLayerColour) {
  DXF_Layer coloured("ROADS");
  coloured.set_colour_number(5);
  DXF_Layer plain("0");
  for (DXF_Layer* layer : {&coloured, &plain}) {
    // 256 means by layer and 0 by block; outside any block both resolve to the layer's colour. A
    // number of its own, such as 7, stands.
    layer->add_entity(std::make_unique<Point_>(world_z_axis, 256, world_origin));
    layer->add_entity(std::make_unique<Point_>(world_z_axis, 0, world_origin));
    layer->add_entity(std::make_unique<Point_>(world_z_axis, 7, world_origin));
  }
  // Points added to one layer share a list and keep the order in which they were added, so indices
  // 0 to 2 match the calls above.
  const Entity_List& roads = coloured.list(0);
  EXPECT_EQ(roads.entity(0).colour(), 0xFF0000u);
  EXPECT_EQ(roads.entity(1).colour(), 0xFF0000u);
  EXPECT_EQ(roads.entity(2).colour(), 0xFFFFFFu);
  EXPECT_EQ(plain.list(0).entity(0).colour(), 0u);  // no layer colour: black
}

TEST(OcsEntities, ExtrusionBuildsArbitraryAxes) {
  // Extrusion (0, 0, -1) mirrors x.
  Point_ p(make_coord(0, 0, -1), 1, make_coord(3, 4, 0));
  // Stops the test here if there is no matrix, since the next line dereferences it. An entity
  // extruded along the world z axis has none, as its coordinates are already world coordinates.
  ASSERT_NE(p.ocs(), nullptr);
  // The x axis is world y cross the extrusion: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0). The y axis
  // stays (0, 1, 0), so (3, 4) lands on (-3, 4).
  const Coord3 w = apply_transform(*p.ocs(), p.position());
  EXPECT_NEAR(w.x, -3, 1e-12);
  EXPECT_NEAR(w.y, 4, 1e-12);
  EXPECT_EQ(Point_(world_z_axis, 1, world_origin).ocs(), nullptr);
  EXPECT_NEAR(p.extrusion().z, -1, 1e-12);
}

}  // namespace
}  // namespace orvanta::dxf
