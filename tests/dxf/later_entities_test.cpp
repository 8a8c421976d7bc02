// The entities of DXF versions after R12, read from one small drawing each
// under tests/fixtures/dxf/, and what the reader builds of them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "dxf/block_entities.h"
#include "dxf/curve_entities.h"
#include "dxf/dxf_object.h"
#include "dxf/hatch.h"
#include "dxf/mtext.h"
#include "dxf/mtext_format.h"
#include "dxf/polyline_entities.h"
#include "dxf/text_decoding.h"
#include "dxf_text.h"
#include "recording_canvas.h"

namespace orvanta::dxf {
namespace {

using namespace testing;

const std::string kFixtures = std::string(ORVANTA_FIXTURES_DIR) + "/dxf/";

struct Read {
  std::unique_ptr<DXF_Object> drawing;
  std::vector<std::string> skipped;
  RecordingProgress progress;
};

std::unique_ptr<Read> read_file(const std::string& name, ReaderOptions options = {}) {
  auto r = std::make_unique<Read>();
  r->drawing = std::make_unique<DXF_Object>(kFixtures + name, &r->skipped, &r->progress, options);
  return r;
}

std::unique_ptr<Read> read_text(const std::string& text, ReaderOptions options = {}) {
  auto r = std::make_unique<Read>();
  r->drawing = DXF_Object::from_memory("t.dxf", text, &r->skipped, &r->progress, options);
  return r;
}

const Entity_List* list_of(const DXF_Object& d, const std::string& layer, const std::string& list) {
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    if (d.layer(i).name() == layer) return d.layer(i).find_list(list);
  }
  return nullptr;
}

template <typename T>
const T& entity(const DXF_Object& d, const std::string& layer, const std::string& list, int i) {
  const Entity_List* l = list_of(d, layer, list);
  if (l == nullptr || l->entity_count() <= i) throw std::runtime_error("no " + list + " on " + layer);
  return dynamic_cast<const T&>(l->entity(i));
}

// Every screen point painted by polylines and polygons, in order.
std::vector<ScreenPoint> painted_points(const RecordingCanvas& canvas) {
  std::vector<ScreenPoint> out;
  for (const std::string& call : canvas.calls) {
    if (call.rfind("polyline", 0) != 0 && call.rfind("polygon", 0) != 0 && call.rfind("rings", 0) != 0) continue;
    std::istringstream in(call.substr(call.find(' ') + 1));
    std::string token;
    while (in >> token) {
      const size_t comma = token.find(',');
      if (comma == std::string::npos) continue;
      out.push_back(ScreenPoint{std::stoi(token.substr(0, comma)), std::stoi(token.substr(comma + 1))});
    }
  }
  return out;
}

// Paints one entity at `scale` pixels per unit, the world origin at (0, 0)
// with y up.
PaintFixture paint_alone(const DXF_Entity& e, double scale, double dy = 0) {
  PaintFixture f;
  f.view.scale = scale;
  f.view.dy = dy;
  e.paint(f.ctx(), nullptr);
  return f;
}

TEST(LaterEntities, LwpolylineBulgesWidthsElevationAndMirror) {
  auto r = read_file("lwpolyline.dxf");
  ASSERT_FALSE(r->drawing->failed());
  const auto& square = entity<LWPolyline_>(*r->drawing, "ROADS", "LWPolyline_", 0);
  EXPECT_EQ(square.type_word(), "LWPOLYLINE");
  EXPECT_TRUE(square.closed());
  ASSERT_EQ(square.point_count(), 4);
  ASSERT_NE(square.shapes(), nullptr);
  EXPECT_EQ(square.shapes()[0].bulge, 1.0);
  EXPECT_EQ(square.colour(), aci_colour(1));  // by layer: ROADS is red

  // A bulge of 1 from (0, 0) to (10, 0) is the half circle about (5, 0)
  // through its middle (5, -5); every chord point lies on it.
  PaintFixture f = paint_alone(square, 10, 200);
  const std::vector<ScreenPoint> points = painted_points(f.canvas);
  bool through_middle = false;
  for (const ScreenPoint& p : points) {
    const double x = p.x / 10.0, y = (200 - p.y) / 10.0;
    if (y < -0.01) {
      EXPECT_NEAR(std::hypot(x - 5, y), 5.0, 0.1) << x << "," << y;
    }
    through_middle = through_middle || (std::abs(p.x - 50) <= 1 && std::abs(p.y - 250) <= 1);
  }
  EXPECT_TRUE(through_middle);

  const auto& wide = entity<LWPolyline_>(*r->drawing, "ROADS", "LWPolyline_", 1);
  ASSERT_NE(wide.shapes(), nullptr);
  EXPECT_EQ(wide.shapes()[1].start_width, 2.0);  // the constant width
  EXPECT_EQ(wide.points()[2].z, 5.0);            // the elevation
  EXPECT_EQ(wide.colour(), aci_colour(3));

  const auto& mirrored = entity<LWPolyline_>(*r->drawing, "0", "LWPolyline_", 0);
  ASSERT_NE(mirrored.ocs(), nullptr);
  EXPECT_NEAR(apply_transform(*mirrored.ocs(), Coord3{5, 0, 0}).x, -5.0, 1e-12);
  EXPECT_TRUE(mirrored.has_true_colour());
  EXPECT_EQ(mirrored.colour(), 0x996633u);  // 420 = 0x336699, red first
}

TEST(LaterEntities, EllipseParametersAndPointsOnTheCurve) {
  auto r = read_file("ellipse.dxf");
  ASSERT_FALSE(r->drawing->failed());
  const auto& full = entity<Ellipse_>(*r->drawing, "0", "Ellipse_", 0);
  EXPECT_NEAR(full.minor().y, 5.0, 1e-12);
  EXPECT_NEAR(full.sweep(), 2 * std::numbers::pi, 1e-12);
  const auto& quarter = entity<Ellipse_>(*r->drawing, "0", "Ellipse_", 1);
  EXPECT_NEAR(quarter.minor().x, -5.0, 1e-12);  // major up: minor to the left
  EXPECT_NEAR(quarter.sweep(), std::numbers::pi / 2, 1e-12);
  const auto& mirrored = entity<Ellipse_>(*r->drawing, "0", "Ellipse_", 2);
  EXPECT_NEAR(mirrored.minor().y, -5.0, 1e-12);  // clockwise seen from above
  EXPECT_NEAR(mirrored.point_at(std::numbers::pi / 2).y, -5.0, 1e-12);

  // Drawn large: every point within half a pixel (and the rounding to
  // whole pixels) of the ellipse.
  PaintFixture f = paint_alone(full, 20, 500);
  const std::vector<ScreenPoint> points = painted_points(f.canvas);
  ASSERT_GT(points.size(), 40u);
  for (const ScreenPoint& p : points) {
    const double x = p.x / 20.0, y = (500 - p.y) / 20.0;
    EXPECT_NEAR(std::hypot(x / 10, y / 5), 1.0, 0.01);
  }
  EXPECT_EQ(points.front().x, points.back().x);  // closed
}

TEST(LaterEntities, SplinePointsLieOnTheCurve) {
  auto r = read_file("spline.dxf");
  ASSERT_FALSE(r->drawing->failed());
  const auto& bezier = entity<Spline_>(*r->drawing, "0", "Spline_", 0).curve();
  // A clamped cubic with four points is a Bezier curve: its middle is
  // (P0 + 3 P1 + 3 P2 + P3) / 8.
  const Coord3 mid = bezier.at(0.5);
  EXPECT_NEAR(mid.x, 15.0, 1e-9);
  EXPECT_NEAR(mid.y, 15.0, 1e-9);
  const auto& arc = entity<Spline_>(*r->drawing, "0", "Spline_", 1);
  ASSERT_EQ(arc.curve().weights().size(), 3u);
  for (double u = 0; u <= 1.0; u += 0.125) {
    const Coord3 p = arc.curve().at(u);
    EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9) << u;  // a true quarter circle
  }
  PaintFixture f = paint_alone(arc, 30, 400);
  for (const ScreenPoint& p : painted_points(f.canvas)) {
    EXPECT_NEAR(std::hypot(p.x / 30.0, (400 - p.y) / 30.0), 10.0, 0.04);
  }
  // Only fit points: the curve runs through each of them.
  const SplineCurve& fitted = entity<Spline_>(*r->drawing, "0", "Spline_", 2).curve();
  const Coord3 fit[] = {{0, -10, 0}, {10, -5, 0}, {20, -10, 0}, {30, -5, 0}};
  for (int i = 0; i < 4; ++i) {
    const Coord3 p = fitted.at(fitted.first() + (fitted.last() - fitted.first()) * i / 3);
    EXPECT_NEAR(p.x, fit[i].x, 1e-9);
    EXPECT_NEAR(p.y, fit[i].y, 1e-9);
  }
}

// Curves are cut into chords on the screen: at every zoom, the middle of
// each chord lies within half a pixel of the curve (and of the rounding of
// its ends to whole pixels), and a small curve costs few chords.
TEST(LaterEntities, ChordsStayWithinHalfAPixelAtEveryZoom) {
  // A circle of radius 10 about (10, 0) three ways: an ellipse of ratio 1,
  // a polyline of two half-circle bulges, a rational quadratic spline.
  const std::string text = dxf_text(section(
      "ENTITIES", Groups{{0, "ELLIPSE"}, {8, "0"}, {10, "10"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "1"}} +
                      Groups{{0, "LWPOLYLINE"}, {8, "0"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "20"}, {20, "0"},
                             {42, "1"}} +
                      Groups{{0, "SPLINE"}, {8, "0"}, {71, "2"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"},
                             {40, "1"}, {41, "1"}, {41, "0.7071067811865476"}, {41, "1"}, {10, "20"}, {20, "0"},
                             {10, "20"}, {20, "10"}, {10, "10"}, {20, "10"}}) +
      eof());
  auto r = read_text(text);
  ASSERT_FALSE(r->drawing->failed());
  const DXF_Entity* curves[] = {&list_of(*r->drawing, "0", "Ellipse_")->entity(0),
                                &list_of(*r->drawing, "0", "LWPolyline_")->entity(0),
                                &list_of(*r->drawing, "0", "Spline_")->entity(0)};
  for (double scale : {0.3, 3.0, 30.0, 300.0}) {
    for (const DXF_Entity* e : curves) {
      PaintFixture f = paint_alone(*e, scale, 0);
      const std::vector<ScreenPoint> points = painted_points(f.canvas);
      ASSERT_GE(points.size(), 2u) << e->type_word() << " " << scale;
      EXPECT_LE(points.size(), 4 + static_cast<size_t>(10 * scale * 2)) << e->type_word() << " " << scale;
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double mx = (points[i].x + points[i + 1].x) / 2.0, my = (points[i].y + points[i + 1].y) / 2.0;
        const double off = std::fabs(std::hypot(mx - 10 * scale, my) - 10 * scale);
        EXPECT_LE(off, 0.5 + 0.75) << e->type_word() << " at scale " << scale << ", chord " << i;
      }
    }
  }
}

TEST(LaterEntities, MtextLinesWithTheCodesTakenOut) {
  auto r = read_file("mtext.dxf");
  ASSERT_FALSE(r->drawing->failed());
  const auto& text = entity<MText_>(*r->drawing, "0", "MText_", 0);
  EXPECT_EQ(text.lines(), (std::vector<std::string>{"Main Street", "No. 1/2\u00A0\u00B0red", "Under \u00E9t\\e"}));
  EXPECT_TRUE(text.utf8());
  EXPECT_EQ(text.height(), 2.5);
  // Attachment 5 (middle centre), turned a quarter by its direction.
  const auto& centred = entity<MText_>(*r->drawing, "ROADS", "MText_", 0);
  EXPECT_EQ(centred.attachment(), 5);
  EXPECT_EQ(centred.justification(), 1);
  PaintFixture f = paint_alone(centred, 1, 0);
  const std::vector<std::string> drawn = f.canvas.drawn();
  ASSERT_EQ(drawn.size(), 2u);
  // Two lines of 5 units and 5/3 spacing: the block is 5 + 25/3 high, its
  // middle on (50, 50). Turned a quarter counter-clockwise, the glyphs'
  // tops point left: the first line's top 20/3 left of it, the second's
  // 5/3 right.
  EXPECT_EQ(drawn[0], "text 43,-50 Centre");
  EXPECT_EQ(drawn[1], "text 52,-50 line");
}

TEST(LaterEntities, MtextCodesTable) {
  struct Case {
    const char* raw;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"plain", {"plain"}},
      {"a\\Pb\\Pc", {"a", "b", "c"}},
      {"{\\C3;green} and {\\fTimes|b1;bold}", {"green and bold"}},
      {"\\H3.5x;big\\W0.8;narrow\\T1.1;\\Q10;\\A1;x", {"bignarrowx"}},
      {"\\S3/4;\\S1#8;\\S2^ 3;", {"3/41/82/3"}},
      {"50%%d %%p0.1 %%c10 100%%%", {"50\u00B0 \u00B10.1 \u230010 100%"}},
      {"\\\\ \\{ \\}", {"\\ { }"}},
      {"{{{unbalanced}", {"unbalanced"}},
      {"end\\", {"end"}},
      {"\\Lunder\\l\\Oover\\o\\Kstrike\\k", {"underoverstrike"}},
  };
  for (const Case& c : cases) EXPECT_EQ(mtext_plain_lines(c.raw), c.lines) << c.raw;
}

TEST(LaterEntities, HatchFillsWithIslandsAndPatternsAsOutlines) {
  auto r = read_file("hatch.dxf");
  ASSERT_FALSE(r->drawing->failed());
  const auto& solid = entity<Hatch_>(*r->drawing, "0", "Hatch_", 0);
  EXPECT_TRUE(solid.solid());
  ASSERT_EQ(solid.loops().size(), 2u);
  EXPECT_EQ(solid.loops()[0].size(), 4u);
  EXPECT_EQ(solid.loops()[1][0].kind, BoundaryPiece::Kind::ellipse);
  PaintFixture f = paint_alone(solid, 10, 300);
  std::vector<ScreenPoint> points;
  std::vector<int> counts;
  PaintFixture g;
  g.view.scale = 10;
  g.view.dy = 300;
  solid.map_loops(g.ctx(), nullptr, points, counts);
  ASSERT_EQ(counts.size(), 2u);
  // Even-odd: the centre (10, 10) lies inside both rings, so in the hole;
  // (2, 2) inside the outer ring only, so filled.
  auto crossings = [&](double x, double y) {
    int inside = 0;
    const ScreenPoint* ring = points.data();
    for (int n : counts) {
      for (int i = 0, j = n - 1; i < n; j = i++) {
        const ScreenPoint a = ring[i], b = ring[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / static_cast<double>(b.y - a.y) + a.x) inside ^= 1;
      }
      ring += n;
    }
    return inside;
  };
  EXPECT_EQ(crossings(100, 200), 0);
  EXPECT_EQ(crossings(20, 280), 1);
  // The fill is one call of two rings, in the hatch's colour, no outline.
  ASSERT_EQ(f.canvas.drawn().size(), 1u);
  EXPECT_EQ(f.canvas.drawn()[0].rfind("rings", 0), 0u);
  EXPECT_NE(std::find(f.canvas.calls.begin(), f.canvas.calls.end(), "brush 0000FF"), f.canvas.calls.end());

  const auto& pattern = entity<Hatch_>(*r->drawing, "0", "Hatch_", 1);
  EXPECT_FALSE(pattern.solid());
  PaintFixture p = paint_alone(pattern, 1, 0);
  EXPECT_EQ(p.canvas.drawn(), (std::vector<std::string>{"polyline 40,0 60,0 60,-20 40,-20 40,0"}));
}

TEST(LaterEntities, DimensionsDrawTheirBlockAndLeadersTheirVertices) {
  auto r = read_file("dimension.dxf");
  ASSERT_FALSE(r->drawing->failed());
  const auto& dim = entity<Dimension_>(*r->drawing, "0", "Dimension_", 0);
  ASSERT_NE(dim.block(), nullptr);
  EXPECT_EQ(dim.block()->name(), "*D1");
  PaintFixture f = paint_alone(dim, 1);
  EXPECT_EQ(f.canvas.drawn().size(), 6u);  // three lines, each a move and a line
  // The second names a block that is nowhere: dropped and counted.
  EXPECT_EQ(list_of(*r->drawing, "0", "Dimension_")->entity_count(), 1);
  EXPECT_EQ(r->drawing->report().missing_blocks, (std::map<std::string, int64_t>{{"*D9", 1}}));

  auto l = read_file("leader.dxf");
  const auto& leader = entity<Leader_>(*l->drawing, "0", "Leader_", 0);
  ASSERT_EQ(leader.point_count(), 3);
  EXPECT_EQ(leader.points()[2].x, 20);
  EXPECT_FALSE(leader.closed());
}

TEST(LaterEntities, TextsReadInTheFilesEncoding) {
  auto cp = read_file("text-cp1250.dxf");
  EXPECT_EQ(cp->drawing->report().code_page, "ANSI_1250");
  const auto& czech = entity<Text_>(*cp->drawing, "0", "Text_", 0);
  EXPECT_EQ(czech.text(), "\u0161koda \u010Desk\u00E1 \u20AC \u00B0");
  EXPECT_TRUE(czech.utf8());
  auto u8 = read_file("text-utf8.dxf");
  EXPECT_EQ(u8->drawing->report().code_page, "UTF-8");
  EXPECT_EQ(entity<Text_>(*u8->drawing, "0", "Text_", 0).text(), "\u0395\u03BB\u03BB\u03AC\u03B4\u03B1 \uFFFD ok");
  // The R12 reader keeps the bytes, code page 1252 as ever.
  auto raw = read_file("text-cp1250.dxf", ReaderOptions::r12_reader());
  const auto& bytes = entity<Text_>(*raw->drawing, "0", "Text_", 0);
  EXPECT_EQ(bytes.text(), "\x9Akoda \xE8" "esk\xE1 \\U+20AC %%d");
  EXPECT_FALSE(bytes.utf8());
}

TEST(LaterEntities, DecoderTable) {
  struct Case {
    const char* version;
    const char* page;
    std::string raw;
    std::string decoded;
  };
  const Case cases[] = {
      {"AC1015", "", "caf\xE9", "caf\u00E9"},                      // 1252 when none is named
      {"AC1015", "ANSI_1251", "\xCC\xEE\xF1\xEA\xE2\xE0", "\u041C\u043E\u0441\u043A\u0432\u0430"},
      {"AC1015", "ANSI_1253", "\xC1", "\u0391"},
      {"AC1015", "ansi_1255", "\xE0", "\u05D0"},
      {"AC1015", "ANSI_932", "\xE9", "\u00E9"},                  // unknown: 1252
      {"AC1015", "ANSI_1252", "x\\U+263Ay \\U+12", "x\u263Ay \\U+12"},
      {"AC1021", "ANSI_1252", "\xC3\xA9 \xFF \xE2\x82", "\u00E9 \uFFFD \uFFFD\uFFFD"},
      {"AC1027", "ANSI_1252", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // no surrogates
  };
  for (const Case& c : cases) {
    TextDecoder d;
    d.set_version(c.version);
    d.set_code_page(c.page);
    EXPECT_EQ(d.decode(c.raw), c.decoded) << c.version << " " << c.page;
  }
}

TEST(LaterEntities, ColoursByBlockAndTrueColoursInsideBlocks) {
  auto r = read_file("render/later-entities.dxf");
  ASSERT_FALSE(r->drawing->failed());
  // The block BYBLOCK holds a line by block, one by layer on layer 0 and
  // one by layer on ROADS (red). One reference stands on ROADS, by layer;
  // the other on 0 in colour 6.
  const auto& on_roads = entity<Insert_>(*r->drawing, "ROADS", "Insert_", 0);
  const auto& magenta = entity<Insert_>(*r->drawing, "0", "Insert_", 0);
  auto pens = [](const Insert_& ref) {
    PaintFixture f = paint_alone(ref, 1);
    std::vector<std::string> out;
    for (const std::string& c : f.canvas.calls)
      if (c.rfind("pen", 0) == 0) out.push_back(c);
    return out;
  };
  EXPECT_EQ(pens(on_roads), (std::vector<std::string>{"pen 0000FF"}));  // all red
  EXPECT_EQ(pens(magenta), (std::vector<std::string>{"pen FF00FF", "pen 0000FF"}));
  const auto& orange = entity<Line_>(*r->drawing, "0", "Line_", 0);
  EXPECT_TRUE(orange.has_true_colour());
  EXPECT_EQ(orange.colour(), 0xFFA000u);
}

// Writers give colour 7 as 420 = white too; it stays colour 7, drawn in the
// foreground colour, while a true colour of its own wins.
TEST(LaterEntities, ATrueColourRepeatingItsNumberLeavesTheNumber) {
  const Groups table{{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "WHITE"}, {70, "0"}, {62, "7"}, {420, "16777215"},
                     {0, "LAYER"}, {2, "TEAL"}, {70, "0"}, {62, "7"}, {420, "32896"}, {0, "ENDTAB"}};
  auto r = read_text(dxf_text(section("TABLES", table) +
                              section("ENTITIES", line("WHITE", 0, 0, 1, 1) + line("TEAL", 0, 0, 1, 1) +
                                                      line("0", 0, 0, 1, 1, 1) + Groups{{420, "16711680"}}) +
                              eof()));
  ASSERT_FALSE(r->drawing->failed());
  const auto& white = entity<Line_>(*r->drawing, "WHITE", "Line_", 0);
  EXPECT_FALSE(white.has_true_colour());
  EXPECT_EQ(white.colour_number(), 7);
  EXPECT_EQ(entity<Line_>(*r->drawing, "TEAL", "Line_", 0).colour(), 0x808000u);
  // Colour 1 is red, and 420 = 0xFF0000 is red too: the number stands.
  EXPECT_FALSE(entity<Line_>(*r->drawing, "0", "Line_", 0).has_true_colour());
}

TEST(LaterEntities, EveryKindIsListedAndTheR12ReaderStepsOverThem) {
  auto later = read_file("render/later-entities.dxf");
  auto r12 = read_file("render/later-entities.dxf", ReaderOptions::r12_reader());
  ASSERT_FALSE(later->drawing->failed());
  ASSERT_FALSE(r12->drawing->failed());
  for (const char* list : {"LWPolyline_", "Ellipse_", "Spline_", "Hatch_", "MText_", "Dimension_", "Leader_"}) {
    bool found = false;
    for (int32_t i = 0; i < later->drawing->layer_count(); ++i) found = found || later->drawing->layer(i).find_list(list);
    EXPECT_TRUE(found) << list;
  }
  EXPECT_TRUE(later->drawing->report().not_drawn.empty());
  // The R12 reader lists them among the names it stepped over, and only it.
  for (const char* word : {"LWPOLYLINE", "ELLIPSE", "SPLINE", "HATCH", "MTEXT", "DIMENSION", "LEADER"}) {
    EXPECT_NE(std::find(r12->skipped.begin(), r12->skipped.end(), word), r12->skipped.end()) << word;
    EXPECT_EQ(std::find(later->skipped.begin(), later->skipped.end(), word), later->skipped.end()) << word;
  }
  EXPECT_EQ(list_of(*r12->drawing, "0", "Hatch_"), nullptr);
}

// The drawings kept for the first reader: the R12 option steps over what it
// always stepped over; the later reader reads the hatch and counts it, as
// it has no boundary to draw.
TEST(LaterEntities, TheR12OptionKeepsTheSkipListsOfTheFixtures) {
  struct Case {
    const char* file;
    std::vector<std::string> r12_skipped, later_skipped;
    std::map<std::string, int64_t> later_not_drawn;
  };
  const Case cases[] = {
      {"plan.dxf", {"HATCH"}, {}, {{"HATCH", 1}}},
      {"modern.dxf", {"CLASSES"}, {"CLASSES"}, {}},
      {"r2018.dxf", {"LWPOLYLINE", "MTEXT", "IMAGE", "3DSOLID"}, {"IMAGE", "3DSOLID"}, {{"3DSOLID", 1}, {"IMAGE", 2}}},
  };
  for (const Case& c : cases) {
    auto r12 = read_file(c.file, ReaderOptions::r12_reader());
    auto later = read_file(c.file);
    EXPECT_EQ(r12->skipped, c.r12_skipped) << c.file;
    EXPECT_TRUE(r12->drawing->report().not_drawn.empty()) << c.file;
    EXPECT_EQ(later->skipped, c.later_skipped) << c.file;
    EXPECT_EQ(later->drawing->report().not_drawn, c.later_not_drawn) << c.file;
  }
}

TEST(LaterEntities, TypesNotDrawnAreCountedOutsidePaperSpace) {
  const std::string text = dxf_text(
      section("ENTITIES", Groups{{0, "IMAGE"}, {8, "0"}, {10, "0"}, {0, "IMAGE"}, {8, "0"}, {0, "3DSOLID"}, {8, "0"},
                                 {0, "IMAGE"}, {8, "0"}, {67, "1"}, {0, "VIEWPORT"}, {8, "0"}} +
                              line("0", 0, 0, 1, 1)) +
      eof());
  auto r = read_text(text);
  ASSERT_FALSE(r->drawing->failed());
  EXPECT_EQ(r->drawing->report().summary_lines(), (std::vector<std::string>{"Not drawn: 2 IMAGE, 1 3DSOLID"}));
  auto r12 = read_text(text, ReaderOptions::r12_reader());
  EXPECT_TRUE(r12->drawing->report().not_drawn.empty());
}

TEST(LaterEntities, AMissingBlockCostsOnlyItsReferences) {
  auto r = read_file("crashes/insert-missing-block.dxf");
  ASSERT_FALSE(r->drawing->failed());
  EXPECT_EQ(r->drawing->report().missing_blocks,
            (std::map<std::string, int64_t>{{"ALSO_NOWHERE", 1}, {"NOWHERE", 1}}));
  EXPECT_EQ(r->drawing->report().summary_lines(),
            (std::vector<std::string>{"Blocks missing from the drawing: ALSO_NOWHERE, NOWHERE (2 references not drawn)"}));
  EXPECT_NE(list_of(*r->drawing, "0", "Line_"), nullptr);
  EXPECT_TRUE(read_file("crashes/insert-missing-block.dxf", ReaderOptions::r12_reader())->drawing->failed());
}

TEST(LaterEntities, BinaryDxfAndDwgAreRefusedWithALine) {
  struct Case {
    const char* file;
    const char* line;
  };
  const Case cases[] = {
      {"crashes/binary-dxf.dxf", "This is a binary DXF file: only ASCII DXF drawings can be read"},
      {"crashes/dwg-file.dxf", "This is a DWG drawing, not a DXF file: save it as DXF to show it"},
  };
  for (const Case& c : cases) {
    auto r = read_file(c.file);
    EXPECT_TRUE(r->drawing->failed()) << c.file;
    EXPECT_EQ(r->drawing->report().refused, c.line);
    EXPECT_NE(std::find(r->progress.texts.begin(), r->progress.texts.end(), c.line), r->progress.texts.end());
    EXPECT_EQ(r->drawing->report().summary_lines(), (std::vector<std::string>{c.line}));
  }
}

TEST(LaterEntities, BadInputsDrawWhatTheyCanOrAreCounted) {
  struct Case {
    const char* file;
    const char* list;  // what is kept, or "" for nothing
    std::map<std::string, int64_t> not_drawn;
  };
  const std::vector<Case> cases{
      {"lwpolyline-bulge-1e300.dxf", "LWPolyline_", {}},
      {"lwpolyline-bulge-nan.dxf", "Line_", {{"LWPOLYLINE", 1}}},
      {"lwpolyline-count-1e9.dxf", "LWPolyline_", {}},
      {"spline-few-knots.dxf", "Spline_", {}},
      {"spline-zero-weights.dxf", "Spline_", {}},
      {"spline-degree-huge.dxf", "", {{"SPLINE", 1}}},
      {"mtext-unbalanced.dxf", "MText_", {}},
      {"mtext-large.dxf", "MText_", {}},
      {"hatch-edge-count-lies.dxf", "Hatch_", {}},
      {"hatch-polyline-count-lies.dxf", "Hatch_", {}},
      {"ellipse-ratio-0.dxf", "Ellipse_", {}},
      {"ellipse-ratio-2.dxf", "Ellipse_", {}},
      {"ellipse-zero-axis.dxf", "Line_", {{"ELLIPSE", 1}}},
      {"dimension-missing-block.dxf", "Line_", {}},
      {"utf8-invalid-r2007.dxf", "Text_", {}},
  };
  for (const Case& c : cases) {
    auto r = read_file(std::string("crashes/") + c.file);
    ASSERT_FALSE(r->drawing->failed()) << c.file;
    if (*c.list) {
      EXPECT_NE(list_of(*r->drawing, "0", c.list), nullptr) << c.file;
    }
    EXPECT_EQ(r->drawing->report().not_drawn, c.not_drawn) << c.file;
  }
  auto few = read_file("crashes/spline-few-knots.dxf");
  const SplineCurve& curve = entity<Spline_>(*few->drawing, "0", "Spline_", 0).curve();
  EXPECT_EQ(curve.knots().size(), 9u);  // even knots for five points
  EXPECT_NEAR(curve.at(curve.last()).x, 40.0, 1e-12);
}

TEST(LaterEntities, TenMegabytesOfMtextAreCut) {
  std::string text = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n40\n1\n";
  const std::string chunk(250, 'x');
  while (text.size() < (10u << 20)) text += "3\n" + chunk + "\n";
  text += "1\n{\\\n0\nENDSEC\n0\nEOF\n";
  auto r = read_text(text);
  ASSERT_FALSE(r->drawing->failed());
  const auto& m = entity<MText_>(*r->drawing, "0", "MText_", 0);
  ASSERT_EQ(m.lines().size(), 1u);
  EXPECT_LE(m.lines()[0].size(), 64u * 1024);
}

}  // namespace
}  // namespace orvanta::dxf
