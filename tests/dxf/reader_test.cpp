/*
 * Builds small DXF texts from lists of group code and value, loads them from memory with the R12
 * options and checks what comes out: layers, entity lists, colours, extents, skipped names and
 * progress messages. Most tests go through load() and look entities up with list_of(); some also
 * paint the drawing onto a recording canvas and compare the calls. A few drive DXF_Reader
 * directly, to vary its buffer size or step through groups, or open a DXF_Object from a file. The
 * last tests hold down the cost of deeply nested and doubling blocks and replay inputs that once
 * crashed the reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "dxf/block_entities.h"
#include "dxf/dxf_object.h"
#include "dxf/dxf_reader.h"
#include "dxf/polyline_entities.h"
#include "dxf_text.h"
#include "support/crash_inputs.h"
#include "recording_canvas.h"

namespace orvanta::dxf {
namespace {

using namespace testing;

// What one load leaves behind. The test reads the messages and skipped names next to the drawing,
// also when the load failed.
struct Loaded {
  std::unique_ptr<DXF_Object> drawing;
  std::vector<std::string> skipped;
  RecordingProgress progress;
};

// These tests hold the R12 reader to what it always did; the later reader
// has tests of its own.
const ReaderOptions r12 = ReaderOptions::r12_reader();

// The Loaded is created on the heap before reading starts, because from_memory is given pointers
// to its skipped and progress members. Returning the unique_ptr does not move them, so those
// addresses hold for as long as the caller keeps the result.
std::unique_ptr<Loaded> load(const std::string& text) {
  auto l = std::make_unique<Loaded>();
  l->drawing = DXF_Object::from_memory("plan.dxf", text, &l->skipped, &l->progress, r12);
  return l;
}

// Searches the first layer of that name and no further, which matters where the table names a
// layer twice. Null means either that no such layer exists or that the layer has no such list;
// tests for dropped entities rely on the second.
const Entity_List* list_of(const DXF_Object& d, const std::string& layer, const std::string& list) {
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    if (d.layer(i).name() == layer) return d.layer(i).find_list(list);
  }
  return nullptr;
}

// Paints every list of every layer, as one picture.
void paint_drawing(DXF_Object& d, const PaintContext& ctx, int32_t map_tag = 1) {
  // Goes by layer, then by list, in stored order, so the recorded calls follow that order and not
  // the order of the entities in the file.
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    DXF_Layer& layer = d.layer(i);
    for (int32_t j = 0; j < layer.list_count(); ++j) layer.list(j).paint_all(map_tag, ctx, nullptr);
  }
}

Groups minimal_header() {
  return section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}});
}

Groups blocks_with(const Groups& body) { return section("BLOCKS", body); }

// Wraps the contents between the block's header groups and ENDBLK. The base point is (bx, by), the
// origin unless given.
Groups block(const std::string& name, const Groups& contents, double bx = 0, double by = 0) {
  return Groups{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, std::to_string(bx)},
                {20, std::to_string(by)}, {30, "0.0"}} +
         contents + Groups{{0, "ENDBLK"}, {8, "0"}};
}

Groups insert(const std::string& layer, const std::string& name, double x, double y,
              const Groups& attributes = {}) {
  // With attributes, group 66 announces them and SEQEND closes them. Without any, neither is
  // written and the result ends in the insert's own groups, so a test can add further groups, such
  // as a rotation, simply by appending them.
  Groups g{{0, "INSERT"}, {8, layer}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0.0"}};
  if (!attributes.empty()) g = g + Groups{{66, "1"}} + attributes + Groups{{0, "SEQEND"}, {8, layer}};
  return g;
}

Groups attrib(const std::string& layer, const std::string& tag, const std::string& value) {
  return Groups{{0, "ATTRIB"}, {8, layer}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"},
                {40, "2.5"},   {1, value},  {2, tag},    {70, "0"}};
}

TEST(DxfReader, ClassesAndObjectsSectionsAreSteppedOver) {
  const std::string text = dxf_text(
      minimal_header() + section("CLASSES", {{0, "CLASS"}, {1, "ACDBDICTIONARYWDFLT"}, {0, "CLASS"}, {1, "X"}}) +
      section("TABLES", layer_table({{"ROADS", 3}})) + blocks_with({}) +
      section("ENTITIES", line("ROADS", 0, 0, 10, 10)) + section("OBJECTS", {{0, "DICTIONARY"}}) + eof());
  auto l = load(text);
  ASSERT_FALSE(l->drawing->failed());
  const Entity_List* lines = list_of(*l->drawing, "ROADS", "Line_");
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->entity(0).colour(), 0x00FF00u);  // the layer table's colour
  // OBJECTS is stepped over as well but is not listed: it comes after ENTITIES, while CLASSES
  // stands in front of the sections that are read.
  EXPECT_EQ(l->skipped, (std::vector<std::string>{"CLASSES"}));
  EXPECT_TRUE(l->progress.closed);
}

TEST(DxfReader, OnlyAnEntitiesSectionLoadsAfterThreeMessages) {
  auto l = load(dxf_text(section("ENTITIES", line("0", 1, 2, 3, 4)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  EXPECT_EQ(l->progress.texts,
            (std::vector<std::string>{"Loading map...", "Error reading HEADER section in DXF file",
                                      "Error reading LAYER/TABLES section in DXF file",
                                      "Error reading BLOCKS section in DXF file", "Loading map..."}));
  // Three missing sections, each reported with a pause of 1500 ms.
  EXPECT_EQ(l->progress.paused_ms, 4500);
  // No extents in the header: the entities' box, so a fit shows them.
  EXPECT_TRUE(same_coord(l->drawing->extent_max(), make_coord(3, 4, 0)));
  EXPECT_TRUE(same_coord(l->drawing->extent_min(), make_coord(1, 2, 0)));
}

TEST(DxfReader, HeaderExtentsTakeXAndYOnly) {
  // The third coordinates, 9 and -3, must be dropped, so both corners are expected with z = 0. The
  // line from 100 to 200 lies outside the header's box and must not widen it.
  auto l = load(dxf_text(section("HEADER", {{9, "$EXTMAX"}, {10, "5"}, {20, "7"}, {30, "9"},
                                            {9, "$EXTMIN"}, {10, "-1"}, {20, "-2"}, {30, "-3"}}) +
                         section("ENTITIES", line("0", 100, 100, 200, 200)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  EXPECT_TRUE(same_coord(l->drawing->extent_max(), make_coord(5, 7, 0)));
  EXPECT_TRUE(same_coord(l->drawing->extent_min(), make_coord(-1, -2, 0)));
}

TEST(DxfReader, LineEndsAndBufferBoundariesReadTheSame) {
  const Groups g = minimal_header() + section("ENTITIES", line("0", 1, 2, 3, 4) + line("A", 5, 6, 7, 8)) + eof();
  // Line ends, and blank lines between groups.
  const std::pair<std::string, std::string> styles[] = {
      {"\r\n", ""}, {"\n", ""}, {"\r", ""}, {"\r\n", "\r\n"}, {"\n", "\n\n"}, {"\r", "\r\n"}};
  for (const auto& [eol, between] : styles) {
    std::string text;
    // Every code and every value gets the line end under test; the blank lines come only after a
    // whole group, where the reader is looking for the next code.
    for (const auto& [code, value] : g) text += std::to_string(code) + eol + value + eol + between;
    // A buffer size of 1 parts each "\r\n" pair, and the other small sizes cut codes and values at
    // shifting places. None of this may add or lose a line.
    for (size_t buffer : {1, 2, 3, 5, 7, 64, 4096}) {
      DXF_Reader reader(DXF_Reader::memory_t{}, text, nullptr, buffer, r12);
      ASSERT_TRUE(reader.load_all()) << buffer;
      auto layers = reader.hand_over_layers();
      ASSERT_EQ(layers.size(), 2u);
      EXPECT_EQ(layers[1]->name(), "A");
      const auto& l = static_cast<const Line_&>(layers[1]->list(0).entity(0));
      // This is the last entity's end point. One line too many or too few earlier in the text
      // would have put codes and values out of step before it.
      EXPECT_TRUE(same_coord(l.end(), make_coord(7, 8, 0)));
    }
  }
}

TEST(DxfReader, GroupCodeLines) {
  struct Case {
    std::string text;
    int32_t code;
  };
  // A code may have blanks before it but not after it, the same rule parse_dxf_int keeps. The
  // result -2 stands for a failed read, be it a bad code, one too large for 32 bits or a value
  // line that just stops.
  const Case cases[] = {
      {"  0\nLINE\n", 0}, {"0\nLINE\n", 0}, {"0 \nLINE\n", -2}, {"x\nLINE\n", -2},
      {"\n\n 10\n1.5\n", 10}, {"0\nLAST", -2},  // a last line without an end fails
      {"99999999999\nX\n", -2},
  };
  for (const Case& c : cases) {
    DXF_Reader reader(DXF_Reader::memory_t{}, c.text, nullptr, 256 * 1024, r12);
    EXPECT_EQ(reader.next_group(), c.code) << c.text;
  }
  // Lines keep 255 characters; the rest is consumed.
  const std::string long_value(300, 'x');
  const std::string text = "1\n" + long_value + "\n2\nNEXT\n";
  DXF_Reader reader(DXF_Reader::memory_t{}, text, nullptr, 7, r12);
  EXPECT_EQ(reader.next_group(), 1);
  // Of the 300 characters 45 are thrown away. That the next group is read as code 2 shows they
  // were consumed and not taken for a line of their own.
  EXPECT_EQ(reader.current_line().size(), 255u);
  EXPECT_EQ(reader.next_group(), 2);
  EXPECT_EQ(reader.current_line(), "NEXT");
}

TEST(DxfReader, ValueConversionErrorsFailTheLoad) {
  // "nan" and "inf" cost only their entity (ANotANumberCostsOnlyItsEntity).
  for (const std::string bad : {"1,5", "abc", "1e999", ""}) {
    // The bad value sits in a single coordinate, yet the whole load fails: text that is no number
    // means that codes and values can no longer be trusted to be in step.
    auto l = load(dxf_text(section("ENTITIES", Groups{{0, "POINT"}, {8, "0"}, {10, bad}}) + eof()));
    EXPECT_TRUE(l->drawing->failed()) << bad;
    EXPECT_EQ(l->progress.texts.back(), "Error reading ENTITIES section in DXF file");
  }
  auto ok = load(dxf_text(section("ENTITIES", Groups{{0, "POINT"}, {8, "0"}, {10, " -1.5E+2 "}, {20, ".5"}}) + eof()));
  ASSERT_FALSE(ok->drawing->failed());
  const auto& p = static_cast<const Point_&>(list_of(*ok->drawing, "0", "Point_")->entity(0));
  EXPECT_EQ(p.position().x, -150.0);
  EXPECT_EQ(p.position().y, 0.5);
}

TEST(DxfReader, FacesWithThreeOrFourCorners) {
  // The fourth corner repeats the third, (1, 1), which is how a 3DFACE writes a triangle; it must
  // come out with 3 points. In face4 the fourth corner is (0, 1), distinct from the third, so it
  // keeps 4.
  const Groups face3{{0, "3DFACE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                     {12, "1"},     {22, "1"}, {13, "1"}, {23, "1"}};
  const Groups face4{{0, "3DFACE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                     {12, "1"},     {22, "1"}, {13, "0"}, {23, "1"}};
  auto l = load(dxf_text(section("ENTITIES", face3 + face4) + eof()));
  const Entity_List* faces = list_of(*l->drawing, "0", "Face3D_");
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(static_cast<const Face3D_&>(faces->entity(0)).point_count(), 3);
  EXPECT_EQ(static_cast<const Face3D_&>(faces->entity(1)).point_count(), 4);
}

Groups polyline_of(int vertices) {
  Groups g{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}};
  // Uses append on g because g = g + ... would build a new list at every vertex, and the limit
  // test asks for more than 32,000 of them. Zero vertices give a POLYLINE followed directly by
  // SEQEND.
  for (int i = 0; i < vertices; ++i) append(g, {{0, "VERTEX"}, {8, "0"}, {10, std::to_string(i)}, {20, "1"}});
  append(g, {{0, "SEQEND"}, {8, "0"}});
  return g;
}

TEST(DxfReader, PolylineVertexLimit) {
  // 32767 vertices, the largest signed 16-bit number, still load. One more fails the whole drawing
  // instead of costing just the polyline.
  auto ok = load(dxf_text(section("ENTITIES", polyline_of(32767)) + eof()));
  ASSERT_FALSE(ok->drawing->failed());
  EXPECT_EQ(static_cast<const Polyline_&>(list_of(*ok->drawing, "0", "Polyline_")->entity(0)).point_count(), 32767);
  auto over = load(dxf_text(section("ENTITIES", polyline_of(32768)) + eof()));
  EXPECT_TRUE(over->drawing->failed());
}

TEST(DxfReader, PolylineWithoutVerticesDoesNotSwallowTheNextEntity) {
  // SEQEND comes where the first VERTEX would be. The reader must stop there, so that the LINE
  // behind it is still read as an entity.
  auto l = load(dxf_text(section("ENTITIES", polyline_of(0) + line("0", 0, 0, 1, 1)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  EXPECT_NE(list_of(*l->drawing, "0", "Line_"), nullptr);
}

TEST(DxfReader, PolyfaceFacesAndLimits) {
  // Flag 64 makes this a polyface mesh. The header announces 3 vertices and 1 face, but 4 and 5002
  // follow: the mesh must be built from the records, not from the announced counts.
  Groups g{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "3"}, {72, "1"}};
  g = g + vertex("0", 0, 0, 192) + vertex("0", 1, 0, 192) + vertex("0", 1, 1, 192) + vertex("0", 0, 1, 192);
  // File indices start at 1 and a minus sign marks a hidden edge, so 1, -2, 3, 4 must be stored as
  // 0, 1, 2, 3.
  g = g + Groups{{0, "VERTEX"}, {8, "0"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"}, {74, "4"}};
  g = g + Groups{{0, "VERTEX"}, {8, "0"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}};
  // With the two faces above this makes 5002. Those past max_faces are dropped and the load goes
  // on. Index 99 names no vertex of this mesh, and that must not fail the load either.
  for (int i = 0; i < 5000; ++i) append(g, {{0, "VERTEX"}, {8, "0"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "99"}});
  g = g + Groups{{0, "SEQEND"}};
  auto l = load(dxf_text(section("ENTITIES", g) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  const auto& mesh = static_cast<const Polyface_mesh_&>(list_of(*l->drawing, "0", "Polyface_mesh_")->entity(0));
  EXPECT_EQ(mesh.point_count(), 4);
  EXPECT_EQ(mesh.face_count(), DXF_Reader::max_faces);
  EXPECT_EQ(mesh.faces()[0], (PolyfaceFace{0, 1, 2, 3}));
  // Without group 74 the fourth corner must be -1. A value carried over from the quad before it
  // would be 3 and turn the triangle into a quad.
  EXPECT_EQ(mesh.faces()[1], (PolyfaceFace{0, 1, 2, -1}));  // a triangle after a quad
}

TEST(DxfReader, PolygonMeshNeedsMatchingSizes) {
  Groups ok{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "16"}, {71, "2"}, {72, "2"}};
  for (int i = 0; i < 4; ++i) ok = ok + vertex("0", i, i, 64);
  ok = ok + Groups{{0, "SEQEND"}};
  // 65536 times 65536 is 2 to the 32nd, which is 0 in 32-bit arithmetic. This mesh has no
  // vertices, so a product that wrapped would seem to match; the mesh must still be refused.
  Groups wrong{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "16"}, {71, "65536"}, {72, "65536"}};
  wrong = wrong + Groups{{0, "SEQEND"}};
  auto l = load(dxf_text(section("ENTITIES", ok + wrong) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  // Just the 2 by 2 mesh with its 4 vertices remains; the mismatched one is dropped without
  // failing the load.
  EXPECT_EQ(list_of(*l->drawing, "0", "Polygon_mesh_")->entity_count(), 1);
}

TEST(DxfReader, UndefinedBlockFailsTheLoad) {
  auto l = load(dxf_text(blocks_with(block("B", line("0", 0, 0, 1, 1))) +
                         section("ENTITIES", insert("0", "C", 0, 0)) + eof()));
  EXPECT_TRUE(l->drawing->failed());
  // A failed load hands over nothing of what it had read: no layers, not even for block B, and
  // extents at the origin.
  EXPECT_EQ(l->drawing->layer_count(), 0);
  EXPECT_TRUE(same_coord(l->drawing->extent_max(), world_origin));
}

TEST(DxfReader, BlocksMayNameBlocksDefinedLater) {
  // A dimension's block inserting its arrow block, written after it.
  auto l = load(dxf_text(blocks_with(block("DIM", line("0", 0, 0, 10, 0) + insert("0", "ARROW", 10, 0)) +
                                     block("ARROW", line("0", 0, 0, -1, 1))) +
                         section("ENTITIES", insert("0", "DIM", 0, 0)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  const auto& dim = static_cast<const Insert_&>(list_of(*l->drawing, "0", "Insert_")->entity(0));
  ASSERT_NE(dim.block(), nullptr);
  // The arrow's reference was written after the line in DIM, so it is the last of the block's
  // entities.
  const auto& arrow = static_cast<const Insert_&>(*dim.block()->entities().back());
  ASSERT_NE(arrow.block(), nullptr);
  EXPECT_EQ(arrow.block()->name(), "ARROW");
  // DIM inserts ARROW and ARROW inserts nothing, which makes one level of nesting.
  EXPECT_EQ(dim.block()->nesting(), 1);
}

TEST(DxfReader, ABlockNamedNowhereInsideTheBlocksFailsTheLoad) {
  auto l = load(dxf_text(blocks_with(block("DIM", insert("0", "MISSING", 10, 0))) +
                         section("ENTITIES", line("0", 0, 0, 1, 1)) + eof()));
  EXPECT_TRUE(l->drawing->failed());
  // The bad reference stands in BLOCKS, yet the error names ENTITIES. A block may be defined
  // further on, so a missing name cannot be judged while the blocks are still being read.
  EXPECT_EQ(l->progress.texts.back(), "Error reading ENTITIES section in DXF file");
}

TEST(DxfReader, ExtentsFromTheEntitiesWhenTheHeaderHasNone) {
  struct Case {
    const char* what;
    Groups header;
    Coord3 min, max;
  };
  auto ext = [](const char* name, const std::string& x, const std::string& y) {
    return Groups{{9, name}, {10, x}, {20, y}, {30, "0"}};
  };
  // A line from (10, 20) to (30, 40) and a block reference whose block
  // reaches 5 units right of it at (100, 0).
  const Coord3 entities_min{10, 0, 0}, entities_max{105, 40, 0};
  // The header's box counts only when both corners are given, are numbers and lie in the right
  // order. In the "huge" row each corner is finite, but the width, 1e308 + 1e308, overflows to
  // infinity. A "nan" here costs the box and not the load. In all these rows the box is measured
  // from the entities instead.
  const std::vector<Case> cases{
      {"missing", {}, entities_min, entities_max},
      {"unset", ext("$EXTMIN", "1e20", "1e20") + ext("$EXTMAX", "-1e20", "-1e20"), entities_min, entities_max},
      {"inverted", ext("$EXTMIN", "50", "50") + ext("$EXTMAX", "0", "0"), entities_min, entities_max},
      {"huge", ext("$EXTMIN", "-1e308", "-1e308") + ext("$EXTMAX", "1e308", "1e308"), entities_min, entities_max},
      {"not a number", ext("$EXTMIN", "nan", "0") + ext("$EXTMAX", "1", "1"), entities_min, entities_max},
      {"only one", ext("$EXTMAX", "1", "1"), entities_min, entities_max},
      {"valid", ext("$EXTMIN", "-1", "-2") + ext("$EXTMAX", "3", "4"), {-1, -2, 0}, {3, 4, 0}},
  };
  for (const Case& c : cases) {
    auto l = load(dxf_text(section("HEADER", c.header) + blocks_with(block("B", line("0", 0, 0, 5, 0))) +
                           section("ENTITIES", line("0", 10, 20, 30, 40) + insert("0", "B", 100, 0)) + eof()));
    ASSERT_FALSE(l->drawing->failed()) << c.what;
    EXPECT_TRUE(same_coord(l->drawing->extent_min(), c.min)) << c.what << " " << coord_text(l->drawing->extent_min());
    EXPECT_TRUE(same_coord(l->drawing->extent_max(), c.max)) << c.what << " " << coord_text(l->drawing->extent_max());
  }
}

TEST(DxfReader, PaperSpaceAndHiddenLayersAreNotInTheMap) {
  // Two ways to hide a layer: OFF has a negative colour number, FROZEN has bit 1 set in group 70.
  Groups table{{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "OFF"}, {70, "0"}, {62, "-3"},
               {0, "LAYER"}, {2, "FROZEN"}, {70, "1"}, {62, "3"}, {0, "ENDTAB"}};
  Groups paper = line("0", 500, 500, 600, 600);
  // Group 67 with value 1 marks paper space. It goes in after the first two groups, among the
  // entity's own data.
  paper.insert(paper.begin() + 2, {67, "1"});
  auto l = load(dxf_text(section("TABLES", table) +
                         section("ENTITIES", line("0", 0, 0, 1, 1) + paper + line("OFF", 0, 0, 90, 90) +
                                                 line("FROZEN", 0, 0, 80, 80)) +
                         eof()));
  ASSERT_FALSE(l->drawing->failed());
  // The paper space line is not stored at all, unlike those of the hidden layers, which are kept.
  EXPECT_EQ(list_of(*l->drawing, "0", "Line_")->entity_count(), 1);
  // The hidden layers' entities are kept but neither drawn nor measured.
  EXPECT_TRUE(same_coord(l->drawing->extent_max(), make_coord(1, 1, 0)));
  PaintFixture f;
  paint_drawing(*l->drawing, f.ctx());
  // The view turns y over, so the world point (1, 1) is drawn at (1, -1).
  EXPECT_EQ(f.canvas.drawn(), (std::vector<std::string>{"move 0,0", "line 1,-1"}));
}

TEST(DxfReader, AttributesOfInserts) {
  Groups many;
  // Seventeen attributes, one past the limit of 16. The 2000 below show that the reader also finds
  // its way to the SEQEND after a long run of surplus ones.
  for (int i = 0; i < 17; ++i) many = many + attrib("0", "T" + std::to_string(i), "v");
  Groups lots;
  for (int i = 0; i < 2000; ++i) append(lots, attrib("0", "T", "v"));
  auto l = load(dxf_text(
      blocks_with(block("B", line("0", 0, 0, 1, 1))) +
      section("ENTITIES", insert("SIGNS", "B", 5, 5, attrib("TEXTS", "NAME", "Main St")) +
                              insert("0", "B", 0, 0, many) + insert("0", "B", 0, 0, lots) +
                              line("0", 0, 0, 2, 2)) +
      eof()));
  ASSERT_FALSE(l->drawing->failed());
  // The insert goes to its own layer; its attribute's layer exists but is empty.
  const Entity_List* signs = list_of(*l->drawing, "SIGNS", "Insert_");
  ASSERT_NE(signs, nullptr);
  const auto& ins = static_cast<const Insert_&>(signs->entity(0));
  ASSERT_EQ(ins.attribute_count(), 1);
  EXPECT_EQ(ins.attribute(0).value(), "Main St");
  // The attribute is held by its insert, not by the layer it names.
  EXPECT_EQ(list_of(*l->drawing, "TEXTS", "Attrib_"), nullptr);
  // The inserts with 17 and 2000 attributes are dropped; the rest loads.
  EXPECT_EQ(list_of(*l->drawing, "0", "Insert_"), nullptr);
  EXPECT_NE(list_of(*l->drawing, "0", "Line_"), nullptr);
  // One message for each insert over the limit. Reporting every surplus attribute would give 1 +
  // 1984 of them.
  EXPECT_EQ(std::count(l->progress.texts.begin(), l->progress.texts.end(),
                       "This version only handles 16 ATTRIBs"), 2);
}

TEST(DxfReader, LayersFromTableAndFromEntities) {
  // "A" is in the table twice with different colours, "B" has a negative colour and "NEW" is used
  // by an entity without being in the table.
  auto l = load(dxf_text(section("TABLES", layer_table({{"A", 1}, {"A", 2}, {"B", -4}})) +
                         section("ENTITIES", line("A", 0, 0, 1, 1) + line("B", 0, 0, 1, 1) +
                                                 line("NEW", 0, 0, 1, 1)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  // Must come before fill_tree, or the empty second "A" would show up in the tree. The tree is a
  // flat list of texts whose leading blanks give the depth.
  l->drawing->purge_empty();
  std::vector<TreeLine> tree;
  l->drawing->fill_tree(tree);
  std::vector<std::string> texts;
  for (const auto& t : tree) texts.push_back(t.text);
  // The second "A" holds nothing and is purged; NEW comes last.
  EXPECT_EQ(texts, (std::vector<std::string>{"plan.dxf", "  A", "    Line_", "  B", "    Line_", "  NEW", "    Line_"}));
  // Colour 1 is red, written 0x0000FF because red is the lowest byte. It shows that the line went
  // to the first "A"; the second has colour 2.
  EXPECT_EQ(list_of(*l->drawing, "A", "Line_")->entity(0).colour(), 0x0000FFu);
  // A layer switched off (negative colour) still draws in its colour.
  EXPECT_EQ(list_of(*l->drawing, "B", "Line_")->entity(0).colour(), 0xFFFF00u);
  // A layer made for an entity has no colour from a table and draws in black.
  EXPECT_EQ(list_of(*l->drawing, "NEW", "Line_")->entity(0).colour(), 0u);
}

TEST(DxfReader, ViewportTableWithoutActiveEntryStillEnds) {
  // The table's one entry is not the active viewport. The reader must notice ENDTAB while looking
  // for it; if it read on, it would swallow the LAYER table and line A would lose its red.
  const Groups vports{{0, "TABLE"}, {2, "VPORT"}, {0, "VPORT"}, {2, "OTHER"}, {0, "ENDTAB"}};
  auto l = load(dxf_text(section("TABLES", vports + layer_table({{"A", 1}})) +
                         section("ENTITIES", line("A", 0, 0, 1, 1)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  EXPECT_EQ(list_of(*l->drawing, "A", "Line_")->entity(0).colour(), 0x0000FFu);
  // Entry names that are passed over are recorded in the same list as skipped sections.
  EXPECT_EQ(l->skipped, (std::vector<std::string>{"OTHER"}));
}

TEST(DxfReader, ModernLayerEntriesNameTheirLayerLater) {
  // The entry opens with a handle (5) and subclass markers (100), so its name is not the first
  // group after LAYER. Taking the first group for the name would leave ROADS without its colour,
  // 5, which is blue.
  const Groups table{{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {100, "AcDbSymbolTable"},
                     {0, "LAYER"}, {5, "10"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
                     {2, "ROADS"}, {70, "0"}, {62, "5"}, {0, "ENDTAB"}};
  auto l = load(dxf_text(section("TABLES", table) + section("ENTITIES", line("ROADS", 0, 0, 1, 1)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  EXPECT_EQ(list_of(*l->drawing, "ROADS", "Line_")->entity(0).colour(), 0xFF0000u);
}

TEST(DxfReader, BadExtrusionDropsOnlyThatEntity) {
  // An extrusion of (0, 0, 0) has no direction, so the circle cannot be placed.
  const Groups bad{{0, "CIRCLE"}, {8, "0"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "0"}};
  auto l = load(dxf_text(section("ENTITIES", bad + line("0", 0, 0, 1, 1)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  EXPECT_EQ(list_of(*l->drawing, "0", "Circle_"), nullptr);
  EXPECT_NE(list_of(*l->drawing, "0", "Line_"), nullptr);
  // Three pauses for the missing sections and one for the dropped circle.
  EXPECT_EQ(l->progress.paused_ms, 3 * 1500 + 1500);
}

TEST(DxfReader, ANotANumberCostsOnlyItsEntity) {
  // The spellings C runtimes print for values that are not finite, including the "#" forms of the
  // Microsoft one.
  for (const std::string value : {"nan", "-nan", "NaN", "inf", "-1.#QNAN", "1.#INF"}) {
    // The bad value is the first vertex's bulge (42). It costs the whole polyline, and the reader
    // must still step over the remaining vertex and SEQEND to reach the line.
    Groups bulged{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {42, value},
                  {0, "VERTEX"}, {8, "0"}, {10, "5"}, {20, "0"}, {0, "SEQEND"}};
    auto l = load(dxf_text(section("ENTITIES", bulged + line("0", 0, 0, 1, 1)) + eof()));
    ASSERT_FALSE(l->drawing->failed()) << value;
    EXPECT_EQ(list_of(*l->drawing, "0", "Line_")->entity_count(), 1) << value;
    EXPECT_EQ(list_of(*l->drawing, "0", "Polyline_"), nullptr) << value;
  }
  // Anything else that is no number still means a broken file.
  auto l = load(dxf_text(section("ENTITIES", line("0", 0, 0, 1, 1) + Groups{{0, "LINE"}, {10, "abc"}}) + eof()));
  EXPECT_TRUE(l->drawing->failed());
}

TEST(DxfReader, AReferenceTurnedPastAllMeasureTurnsByTheRemainder) {
  auto l = load(dxf_text(blocks_with(block("B", line("0", 0, 0, 1, 1))) +
                         section("ENTITIES", insert("0", "B", 5, 5) + Groups{{50, "1e20"}}) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  const auto& ins = static_cast<const Insert_&>(list_of(*l->drawing, "0", "Insert_")->entity(0));
  // 1e20 is exact as a double and leaves 280 when divided by 360, so the reference is turned by
  // 280 degrees, about 4.887 radians.
  EXPECT_NEAR(ins.rotation(), std::fmod(1e20, 360.0) * M_PI / 180, 1e-12);
  EXPECT_EQ(ins.scale().x, 1);  // none given
}

TEST(DxfReader, SelfReferencingBlocksLoadAndPaint) {
  auto l = load(dxf_text(
      blocks_with(block("A", line("0", 0, 0, 1, 0) + insert("0", "A", 0, 5))) +
      section("ENTITIES", insert("0", "A", 0, 0)) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  PaintFixture f;
  paint_drawing(*l->drawing, f.ctx(), 7);
  // Once through the insert; the definition is not drawn where it stands,
  // nor again inside itself.
  EXPECT_EQ(f.canvas.drawn(), (std::vector<std::string>{"move 0,0", "line 1,0"}));
  EXPECT_EQ(std::count(l->progress.texts.begin(), l->progress.texts.end(),
                       "Blocks nested deeper than 64 levels, or inserting themselves, are drawn to that depth only"),
            1);
  // The tag given to paint_all stays on the entities it paints, where it can be asked for
  // afterwards.
  EXPECT_EQ(list_of(*l->drawing, "0", "Insert_")->entity(0).map_tag(), 7);
}

TEST(DxfReader, EveryPrefixIsHandled) {
  const std::string text = dxf_text(
      section("TABLES", layer_table({{"A", 1}})) +
      blocks_with(block("B", line("0", 0, 0, 1, 0), 1, 1)) +
      section("ENTITIES", line("A", 0, 0, 1, 1) + insert("A", "B", 0, 0, attrib("A", "T", "V")) +
                              polyline_of(3)) +
      eof());
  // Cuts the text at every length, from empty to complete, so the end falls inside codes, values,
  // tables, blocks and attributes. Whether a prefix loads is left open; it must return, and the
  // progress display must be closed even on failure.
  for (size_t n = 0; n <= text.size(); ++n) {
    const std::string prefix = text.substr(0, n);
    auto l = load(prefix);
    EXPECT_TRUE(l->progress.closed);
  }
}

TEST(DxfObject, OpenFailureThrowsAndFilesLoad) {
  // A file that cannot be opened throws, whereas one that opens but holds no drawing gives a
  // failed drawing (FailedLoadIsAnEmptyErrorDrawing).
  EXPECT_THROW(DXF_Object("/nonexistent/plan.dxf"), std::system_error);
  const auto path = std::filesystem::temp_directory_path() / "orvanta_reader_test_plan.dxf";
  {
    // The stream lives in its own scope so that it is flushed and closed before the drawing opens
    // the file. Binary mode keeps the line ends as dxf_text made them.
    std::ofstream out(path, std::ios::binary);
    out << dxf_text(section("ENTITIES", line("0", 0, 0, 1, 1)) + eof());
  }
  std::vector<std::string> skipped;
  DXF_Object drawing(path.string(), &skipped, nullptr, r12);
  EXPECT_EQ(drawing.name(), "orvanta_reader_test_plan.dxf");
  EXPECT_EQ(drawing.layer_count(), 1);
  std::filesystem::remove(path);
}

TEST(DxfObject, FailedLoadIsAnEmptyErrorDrawing) {
  auto l = load("this is not a drawing\n");
  EXPECT_EQ(l->drawing->name(), "#ERROR#");
  EXPECT_EQ(l->drawing->layer_count(), 0);
  // Purging a drawing without layers must be harmless.
  l->drawing->purge_empty();
  EXPECT_EQ(l->drawing->layer_count(), 0);
}

TEST(DxfObject, BlocksOnlyDrawingKeepsItsBlockList) {
  auto l = load(dxf_text(blocks_with(block("B", line("0", 0, 0, 1, 1))) + section("ENTITIES", {}) + eof()));
  ASSERT_FALSE(l->drawing->failed());
  // The blocks are kept as a list of layer "0", so the layer is not empty and survives the purge
  // even with no entities.
  l->drawing->purge_empty();
  ASSERT_EQ(l->drawing->layer_count(), 1);
  EXPECT_EQ(l->drawing->layer(0).list_name(0), "Block_");
}

TEST(DxfObject, NewLayerAndAbsorb) {
  auto held = load(dxf_text(blocks_with(block("B", line("0", 0, 0, 1, 1))) +
                            section("ENTITIES", line("0", 0, 0, 1, 1)) + eof()));
  auto other = load(dxf_text(blocks_with(block("C", line("0", 0, 0, 1, 1))) +
                             section("ENTITIES", line("0", 5, 5, 6, 6) + line("0", 7, 7, 8, 8) +
                                                     insert("X", "C", 1, 1)) + eof()));
  DXF_Object& d = *held->drawing;
  // With false an existing name is an error; with true the existing layer is returned.
  EXPECT_THROW(d.new_layer("0", false), DXF_exception);
  EXPECT_EQ(&d.new_layer("0", true), &d.layer(0));
  // Layers are matched by name: the other drawing's "0" is merged into this one's, and "X",
  // unknown here, is added behind it.
  d.absorb(*other->drawing);
  ASSERT_EQ(d.layer_count(), 2);
  EXPECT_EQ(d.layer(1).name(), "X");
  EXPECT_EQ(d.layer(1).colour_number(), 0);
  const Entity_List* lines = list_of(d, "0", "Line_");
  // One line of its own and two taken over, in the order 0, 7, 5 by their starting x.
  ASSERT_EQ(lines->entity_count(), 3);
  // Moved last first: the other drawing's lines arrive reversed.
  EXPECT_EQ(static_cast<const Line_&>(lines->entity(1)).position().x, 7);
  EXPECT_EQ(list_of(d, "0", "Block_")->entity_count(), 2);
  const auto& ins = static_cast<const Insert_&>(list_of(d, "X", "Insert_")->entity(0));
  // The reference came with the other drawing's block list. Block C has moved, so the reference
  // must now look in this drawing's list, or it would depend on a drawing that may be gone.
  EXPECT_EQ(ins.block_list(), list_of(d, "0", "Block_"));
  EXPECT_EQ(ins.block()->name(), "C");
  // Absorbing moves entities: the source keeps its layer and list, but the list is empty.
  EXPECT_EQ(other->drawing->layer(0).list(0).entity_count(), 0);
}

// Reads the drawing, then paints it whole at the view a fit would show.
void read_and_paint(const std::string& path, ReaderOptions options) {
  std::vector<std::string> skipped;
  DXF_Object drawing(path, &skipped, nullptr, options);
  const Coord3 lo = drawing.extent_min(), hi = drawing.extent_max();
  PaintFixture f;
  const double span = std::max(hi.x - lo.x, hi.y - lo.y);
  // Scales the longer side of the box to 800 units: 200 by 100 gives a scale of 4. A failed load
  // has both corners at the origin, a span of 0, and falls back to 1, as does a span that is not
  // finite.
  f.view.scale = std::isfinite(span) && span > 0 && 800 / span > 0 ? 800 / span : 1;
  // Shifts the left edge to 0: with lo.x = 10 and a scale of 4, dx is -40. The top edge is shifted
  // from hi.y because y is turned over on the screen.
  f.view.dx = std::isfinite(lo.x) ? -lo.x * f.view.scale : 0;
  f.view.dy = std::isfinite(hi.y) ? hi.y * f.view.scale : 0;
  const WorldBox visible{lo.x, lo.y, hi.x, hi.y};
  PaintContext ctx = f.ctx();
  ctx.visible = &visible;
  BlockBudget blocks;  // one picture, as the control paints it
  ctx.block_budget = &blocks;
  paint_drawing(drawing, ctx);
}

// Each block inserts the one before it; the entities section inserts the
// last one, or nothing.
std::string block_chain(int blocks, bool inserted) {
  // Written as plain text, since a million blocks are asked for. No entity names a layer, so all
  // of them land on layer "0", where the tests look for them.
  std::string out = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC0\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n0\n21\n1\n0\nENDBLK\n";
  // C0 is already written, so this starts at 1. For 3 blocks, C2 inserts C1 and C1 inserts C0,
  // each one unit to the right.
  for (int i = 1; i < blocks; ++i) {
    const std::string n = std::to_string(i);
    out += "0\nBLOCK\n2\nC" + n + "\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n0\n21\n1\n0\nINSERT\n2\nC" +
           std::to_string(i - 1) + "\n10\n1\n20\n0\n0\nENDBLK\n";
  }
  out += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n5\n";
  if (inserted) out += "0\nINSERT\n2\nC" + std::to_string(blocks - 1) + "\n10\n0\n20\n0\n";
  return out + "0\nENDSEC\n0\nEOF\n";
}

TEST(DxfReader, AMillionBlockChainReadsAndPaintsWithinTheNestingLimit) {
#if defined(__SANITIZE_ADDRESS__)
  const int blocks = 100000;  // the same path, at the sanitizer's pace
#else
  // A walk along the references that called itself for each block would go a million calls deep,
  // so neither reading nor measuring nor freeing the chain may rely on that.
  const int blocks = 1000000;
#endif
  for (bool inserted : {false, true}) {
    auto l = load(block_chain(blocks, inserted));
    ASSERT_FALSE(l->drawing->failed());
    EXPECT_EQ(list_of(*l->drawing, "0", "Block_")->entity_count(), blocks);
    PaintFixture f;
    // Each line is recorded as two calls, a move and a line: 2 calls without the reference and 2 *
    // (1 + 64) = 130 with it.
    paint_drawing(*l->drawing, f.ctx());
    // The entities' line, and through the reference one line for each of
    // the 64 levels drawn.
    EXPECT_EQ(f.canvas.drawn().size(), 2u * (1 + (inserted ? 64 : 0))) << inserted;
    const std::string reported = "Blocks nested deeper than 64 levels, or inserting themselves, are drawn to that depth only";
    // Expected once in both rounds, even where the entities insert nothing: it is reported for the
    // definitions and not repeated for every block that is too deep.
    EXPECT_EQ(std::count(l->progress.texts.begin(), l->progress.texts.end(), reported), 1);
  }
}

// Counts the lines drawn and keeps nothing: millions of them are asked for.
class LineCounter : public RecordingCanvas {
 public:
  // Overridden as well, because the recording version would keep an entry for every line's start.
  void move_to(int32_t, int32_t) override {}
  void line_to(int32_t, int32_t) override { ++lines; }
  int64_t lines = 0;
};

TEST(DxfReader, BlocksThatDoubleAtEveryLevelCostABoundedPicture) {
  // D0 is a line; each next block inserts the one before twice, sixteen
  // levels: one reference to D16 draws 65,536 lines, and the entities
  // section holds a hundred of them.
  Groups blocks = block("D0", line("0", 0, 0, 1, 1));
  // Every level doubles the lines: D1 draws 2, D2 draws 4, D16 draws 65,536. The file itself grows
  // by just two inserts a level.
  for (int i = 1; i <= 16; ++i) {
    const std::string inner = "D" + std::to_string(i - 1);
    append(blocks, block("D" + std::to_string(i), insert("0", inner, 0, 0) + insert("0", inner, 0, 0)));
  }
  Groups references;
  for (int i = 0; i < 100; ++i) append(references, insert("0", "D16", i, 0));
  auto l = load(dxf_text(blocks_with(blocks) + section("ENTITIES", references) + eof()));
  ASSERT_FALSE(l->drawing->failed());

  LineCounter canvas;
  SimpleView view;
  // Filled in by hand, as the lines must go to the counter and not to a fixture's recording
  // canvas.
  PaintContext ctx;
  ctx.canvas = &canvas;
  ctx.mapper = simple_mapper;
  ctx.user_data = &view;
  // One budget for the whole picture, shared through the context by all hundred references. A
  // budget for each reference would let every one of them draw its 65,536 lines.
  BlockBudget picture;
  ctx.block_budget = &picture;
  paint_drawing(*l->drawing, ctx);
  // The first references are drawn whole, then the picture's budget is
  // spent: far from the 6.5 million lines asked for.
  EXPECT_GE(canvas.lines, 2 * 65536);
  EXPECT_LE(canvas.lines, BlockBudget::per_picture);
  // Spent down to exactly 0 and not below, which shows that the drawing stopped because of the
  // budget.
  EXPECT_EQ(picture.left, 0);
}

TEST(DxfReader, ReplaysEveryInputThatOnceCrashedIt) {
  // Nothing about the results is checked: an input may load or fail, and the test passes if
  // reading and painting come to an end. A failed load is painted too, as a drawing without
  // layers.
  for (const std::filesystem::path& path : orvanta::test::CrashInputs("dxf")) {
    // Both readers: the later one reads more of every file.
    read_and_paint(path.string(), r12);
    read_and_paint(path.string(), ReaderOptions{});
    SUCCEED() << path;
  }
}

}  // namespace
}  // namespace orvanta::dxf
