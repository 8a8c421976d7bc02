// Reads an ASCII DXF drawing into layers, entity lists and block
// definitions: the extents of the HEADER, the layer table, the BLOCKS and
// the entities of the ENTITIES. The R12 reader takes eleven entity kinds;
// by default the later ones (LWPOLYLINE, ELLIPSE, SPLINE, MTEXT, HATCH,
// DIMENSION, LEADER) too, true colours, the file's text encoding, and a
// reference to a missing block costs only that reference. Everything else
// is stepped over, and counted.
#pragma once

#include <array>
#include <deque>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dxf/dxf_layer.h"
#include "dxf/entity_arena.h"
#include "dxf/dxf_line_source.h"
#include "dxf/polyline_entities.h"
#include "dxf/progress_sink.h"
#include "dxf/read_options.h"
#include "dxf/text_decoding.h"

namespace orvanta::dxf {

class Attrib_;
class Block_;
class Insert_;
class LaterEntityReader;

class DXF_read_exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The values of one entity (or VERTEX, ATTRIB, block header) by group code.
struct abstract_entity {
  std::string text;    // 1
  std::string name;    // 2
  std::string prompt;  // 3
  std::string layer;   // 8
  std::array<Coord3, 4> points{};  // 10.., 11.., 12.., 13..
  double thickness = 0;            // 39
  double height = 0;               // 40 (also the radius)
  Coord3 scale{};                  // 41, 42, 43
  double angle1 = 0;               // 50
  double angle2 = 0;               // 51
  int32_t colour = 0;              // 62
  int64_t true_colour = -1;        // 420, later reader only; -1 for none
  int32_t space = 0;               // 67: 1 for paper space
  int32_t follows = 0;             // 66
  int32_t flags = 0;               // 70
  std::array<int32_t, 4> ints{};   // 71 .. 74
  Coord3 extrusion{0, 0, 1};       // 210, 220, 230

  void clear();
};

class DXF_Reader {
 public:
  static constexpr int32_t max_vertices = 32767;
  static constexpr int32_t max_faces = 4096;
  // One more than an insert may hold, so the insert reports its limit.
  static constexpr int32_t max_gathered_attributes = 17;
  // Entities dropped with a message pause only this often, so a drawing
  // full of bad entities cannot block the control for hours.
  static constexpr int32_t max_drop_pauses = 3;

  // Throws std::system_error when the file cannot be opened.
  explicit DXF_Reader(const std::string& file_name, ProgressSink* progress = nullptr,
                      ReaderOptions options = {});
  // Reads bytes in memory; they must outlive the reader.
  struct memory_t {};
  DXF_Reader(memory_t, std::string_view bytes, ProgressSink* progress = nullptr,
             size_t buffer_size = 256 * 1024, ReaderOptions options = {});
  ~DXF_Reader();
  DXF_Reader(const DXF_Reader&) = delete;
  DXF_Reader& operator=(const DXF_Reader&) = delete;

  void attach_skip_list(std::vector<std::string>* list) { skip_list_ = list; }
  // True when the ENTITIES section was read to its end.
  bool load_all();
  std::vector<std::unique_ptr<DXF_Layer>> hand_over_layers();
  Coord3 header_extmax() const { return extmax_; }
  Coord3 header_extmin() const { return extmin_; }
  const ReadReport& report() const { return report_; }

  // The group machinery, open for tests.
  int32_t next_group();
  void push_back_group(int32_t code);
  std::string_view current_line() const { return current_; }
  int32_t last_code() const { return last_code_; }
  void set_mark();
  void back_to_mark();
  bool seek_section(std::string_view name);
  // The layers read so far.
  const std::vector<std::unique_ptr<DXF_Layer>>& layers() const { return layers_; }

 private:
  friend class LaterEntityReader;

  DXF_Reader(std::unique_ptr<ByteSource> source, ProgressSink* progress, size_t buffer_size,
             ReaderOptions options);

  void message(const std::string& text);
  void pause(int32_t ms);
  void skip(std::string_view name);
  double real_value() const;
  int32_t int_value() const;
  bool skip_section();

  // False, with the reason kept, for a binary DXF or a DWG file.
  bool ascii_dxf();
  bool read_header();
  bool read_header_value(std::string& into);
  bool read_point_into(Coord3& target);
  bool read_tables();
  bool read_layer_table();
  bool read_vport_table();
  bool read_blocks();
  bool read_block();
  // Binds the references inside blocks, now that every block is known, and
  // measures the blocks. Throws DXF_read_exception for a block named
  // nowhere.
  void finish_blocks();
  // Widens the entities' extents by what a fit of the view should show.
  void grow_entity_extents(const DXF_Entity& e, int32_t layer);
  void settle_extents();
  bool read_entities();
  // Handles the code-0 group in hand: true when it is the terminator.
  bool dispatch(std::string_view terminator, std::unique_ptr<DXF_Entity>& made, int32_t& layer);
  bool read_record(abstract_entity& rec);
  bool record_with_layer(abstract_entity& rec, int32_t& layer);
  int32_t layer_index(const std::string& name);
  std::unique_ptr<Attrib_> make_attrib(const abstract_entity& rec) const;
  // An entity's text as drawn: the file's bytes for the R12 reader, UTF-8
  // decoded as the file says otherwise.
  std::string entity_text(const std::string& raw) const {
    return options_.r12 ? raw : decoder_.decode_text(raw);
  }
  std::unique_ptr<DXF_Entity> read_polyline(abstract_entity& header, bool& ok);
  std::unique_ptr<DXF_Entity> read_insert(abstract_entity& header, bool& ok);
  bool consume_seqend();
  // Binds a reference read in the ENTITIES; false when its block is
  // nowhere (dropped and counted; the R12 reader throws).
  bool bind_reference(Insert_& insert);
  Entity_List* block_list();
  void drop_entity(const std::exception& e);
  // The later reader's tally of what is not drawn.
  void count_not_drawn(const std::string& word);
  // Steps over an entity of a type not drawn; counts it unless it lies in
  // paper space.
  void pass_over(std::string_view word);
  // Inside a block: by layer takes the entity's layer colour, by block (and
  // by layer on layer 0) the colour of the reference that shows it.
  void settle_block_colour(DXF_Entity& e, int32_t layer);
  // References inside blocks to blocks that are nowhere are taken out and
  // counted.
  void drop_missing_references(Entity_List& blocks);
  void missing_block(const std::string& name);

  LineSource lines_;
  ProgressSink* progress_;
  ReaderOptions options_;
  ReadReport report_;
  TextDecoder decoder_;
  std::unique_ptr<LaterEntityReader> later_;
  // The type word of the entity being read, for the tally.
  std::string word_;
  int32_t last_code_ = 0;
  std::string_view current_;
  bool pushed_back_ = false;
  int64_t mark_ = 0;
  Coord3 extmin_{};
  Coord3 extmax_{};
  bool extmin_read_ = false;
  bool extmax_read_ = false;
  Coord3 entity_max_{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  Coord3 entity_min_{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  std::vector<std::unique_ptr<DXF_Layer>> layers_;
  // Name to the first layer of that name.
  std::unordered_map<std::string_view, int32_t> layer_index_;
  int32_t last_layer_ = -1;
  std::vector<std::string>* skip_list_ = nullptr;
  std::unordered_set<std::string> skipped_;
  Entity_List* block_list_ = nullptr;
  // References inside blocks are bound once the whole section is read: a
  // block may name one that comes later.
  bool reading_blocks_ = false;
  int32_t drop_pauses_ = 0;
  abstract_entity record_;
  abstract_entity vertex_;
  std::vector<Coord3> vertices_;
  // Where each list's entities are made (see EntityArena::Lane): by layer,
  // and by kind below lane_kinds (the later reader's kinds after ours).
  EntityArena::Lane& lane(int32_t layer, size_t kind);
  EntityArena::Lane& later_lane(int32_t layer, size_t kind);
  std::deque<EntityArena::Lane> lanes_;  // a lane in use stays where it is
  std::vector<SegmentShape> shapes_;
  std::vector<PolyfaceFace> faces_;
};

}  // namespace orvanta::dxf
