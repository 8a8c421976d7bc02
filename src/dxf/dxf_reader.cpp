/*
 * Turns the code and value line pairs of a DXF stream into layers filled with entities. load_all
 * drives the work: it looks for HEADER, TABLES, BLOCKS and ENTITIES in that order, and the section
 * readers pull pairs through next_group while dispatch turns an entity's word and its record into
 * an object. Entity records pass through the shared record_ and vertex_, and a record ends by
 * pushing the next group 0 back for its caller's loop. Inserts inside blocks are bound after the
 * BLOCKS section, those in ENTITIES as they are read. A DXF_read_exception ends the load, while
 * other exceptions raised by an entity cost that entity alone. After a load that succeeded,
 * hand_over_layers gives the layers away.
 */
#include "dxf/dxf_reader.h"

#include <cctype>
#include <cmath>

#include "dxf/block_entities.h"
#include "dxf/dxf_numbers.h"
#include "dxf/later_entity_reader.h"
#include "dxf/point_entities.h"

namespace orvanta::dxf {

namespace {

// Negative because the reading loops test for code < 0; a negative code from the file therefore
// stops them as well.
constexpr int32_t read_failed = -2;
constexpr int32_t message_pause_ms = 1500;

// The four sections the reader uses, in the order it looks for them.
constexpr std::string_view used_sections[] = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};

// The place of a section in the order above, or -1 for one the reader does not use. seek_section
// compares these ranks to tell a missing section from one still ahead.
int section_rank(std::string_view name) {
  for (int i = 0; i < 4; ++i) {
    if (used_sections[i] == name) return i;
  }
  return -1;
}

// The values double as column numbers in the lane table, and kind_count is taken from the last
// one, so other has to stay at the end. The kinds of LaterEntityReader get the columns from
// kind_count on.
enum class Kind { point, text, line, circle, arc, face, solid, attdef, attrib, polyline, insert, later, other };
constexpr size_t kind_count = static_cast<size_t>(Kind::other) + 1;
constexpr size_t lane_kinds = kind_count + LaterEntityReader::kinds;

// TRACE is a SOLID by another name.

Kind kind_of(std::string_view word) {
  // Sorting by length first leaves at most five comparisons for a word before LaterEntityReader is
  // asked.
  switch (word.size()) {
    case 3: if (word == "ARC") return Kind::arc; break;
    case 4: if (word == "TEXT") return Kind::text; if (word == "LINE") return Kind::line; break;
    case 5:
      if (word == "POINT") return Kind::point;
      if (word == "SOLID" || word == "TRACE") return Kind::solid;
      break;
    case 6:
      if (word == "CIRCLE") return Kind::circle;
      if (word == "3DFACE") return Kind::face;
      if (word == "ATTDEF") return Kind::attdef;
      if (word == "ATTRIB") return Kind::attrib;
      if (word == "INSERT") return Kind::insert;
      break;
    case 8: if (word == "POLYLINE") return Kind::polyline; break;
    default: break;
  }
  return LaterEntityReader::reads(word) ? Kind::later : Kind::other;
}

// Three corners when the fourth repeats the third.
int32_t corner_count(const abstract_entity& r) {
  return same_coord(r.points[2], r.points[3]) ? 3 : 4;
}

}  // namespace

// The records are reused from entity to entity, so whatever a record leaves out must fall back to
// these values and not to those of the entity before it.
void abstract_entity::clear() {
  text.clear();
  name.clear();
  prompt.clear();
  layer.clear();
  points = {};
  thickness = height = angle1 = angle2 = 0.0;
  scale = {};
  colour = follows = flags = space = 0;
  // 0 is a real colour, black, so "no group 420" needs a value below it; dispatch assigns a true
  // colour from 0 upwards.
  true_colour = -1;
  ints = {};
  extrusion = world_z_axis;
}

// ---- construction ----

DXF_Reader::DXF_Reader(std::unique_ptr<ByteSource> source, ProgressSink* progress,
                       size_t buffer_size, ReaderOptions options)
    : lines_(std::move(source), progress, buffer_size),
      progress_(progress),
      options_(options),
      later_(std::make_unique<LaterEntityReader>(*this)) {
  // Set here too, so that the report names a code page even when the file has no header to change
  // it.
  report_.code_page = decoder_.code_page_name();
}

DXF_Reader::DXF_Reader(const std::string& file_name, ProgressSink* progress, ReaderOptions options)
    : DXF_Reader(open_file_source(file_name), progress, 256 * 1024, options) {}

DXF_Reader::DXF_Reader(memory_t, std::string_view bytes, ProgressSink* progress,
                       size_t buffer_size, ReaderOptions options)
    : DXF_Reader(memory_source(bytes), progress, buffer_size, options) {}

// Defined where LaterEntityReader is a complete type, which deleting it through its unique_ptr
// needs.
DXF_Reader::~DXF_Reader() = default;

// The name index, the last layer used and the block list all refer into layers_. They are reset
// before it is moved out, or a later lookup would index an empty vector or follow a pointer into a
// drawing this reader no longer owns.
std::vector<std::unique_ptr<DXF_Layer>> DXF_Reader::hand_over_layers() {
  layer_index_.clear();
  last_layer_ = -1;
  block_list_ = nullptr;
  return std::move(layers_);
}

// ---- messages ----

void DXF_Reader::message(const std::string& text) {
  if (progress_) progress_->SetProgressText(text);
}

void DXF_Reader::pause(int32_t ms) {
  if (progress_) progress_->Pause(ms);
}

void DXF_Reader::skip(std::string_view name) {
  // Each name once: a drawing full of unknown entities would otherwise grow
  // the list by one entry per entity.
  if (skip_list_ == nullptr) return;
  // The set remembers what was reported, so the caller's list receives names in the order they
  // were first met.
  auto [it, fresh] = skipped_.emplace(name);
  if (fresh) skip_list_->push_back(*it);
}

// ---- groups ----

int32_t DXF_Reader::next_group() {
  // A group pushed back is given out again without reading: current_ still holds its value, as
  // nothing has been read since. There is room for one such group.
  if (pushed_back_) {
    pushed_back_ = false;
    return last_code_;
  }
  int32_t code;
  if (!lines_.try_code_line(code)) {
    std::string_view line;
    do {
      if (!lines_.read_line(line)) return last_code_ = read_failed;
    } while (line.empty());
    if (!parse_dxf_int(line, code)) return last_code_ = read_failed;
  }
  // A code line with a blank after its digits does not convert.
  if (!lines_.read_line(current_)) return last_code_ = read_failed;
  // current_ is a view of the line, not a copy. Text that must outlast the next read has to be
  // copied first, as dispatch does with word_.
  return last_code_ = code;
}

// Must be called before anything further is read, because the code alone is stored and the value
// is whatever current_ still shows.
void DXF_Reader::push_back_group(int32_t code) {
  last_code_ = code;
  pushed_back_ = true;
}

double DXF_Reader::real_value() const {
  double v;
  if (parse_dxf_real(current_, v)) return v;
  // A value written as "not a number" or "infinite" costs only its entity;
  // anything else that is no number means the file is not what it claims.
  std::string lower(current_);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos) {
    // The type of exception decides the cost. This one is caught in read_entities or read_block,
    // whose loops then step over the rest of the record to the next group 0; a vertex left behind
    // by a dropped polyline is passed over there as an unknown word. DXF_read_exception, below,
    // goes up to load_all and fails the drawing.
    throw std::runtime_error("Invalid Floating point operation");
  }
  throw DXF_read_exception("Invalid Floating point operation");
}

// Unlike a bad real, a bad integer has no milder case: it ends the whole load, in a table entry as
// much as in an entity.
int32_t DXF_Reader::int_value() const {
  int32_t v;
  if (!parse_dxf_int(current_, v)) throw DXF_read_exception("Invalid Integer operation");
  return v;
}

void DXF_Reader::set_mark() { mark_ = lines_.offset(); }

// The pushed-back group and current_ belong to the place being left. Keeping them would hand the
// next section search a group from further on in the file.
void DXF_Reader::back_to_mark() {
  lines_.seek(mark_);
  pushed_back_ = false;
  current_ = {};
}

// Steps over the rest of a section, to its ENDSEC.
bool DXF_Reader::skip_section() {
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code == 0 && current_ == "ENDSEC") return true;
  }
}

// On success the section's name has been consumed and the next group is the first of its contents.
// On failure the position may be anywhere, so load_all returns to its mark before it looks for the
// next section.
bool DXF_Reader::seek_section(std::string_view name) {
  const int wanted = section_rank(name);
  for (;;) {
    int32_t code = next_group();
    if (code < 0) return false;
    if (code != 0) continue;
    if (current_ != "SECTION") {
      skip(current_);
      continue;
    }
    code = next_group();
    if (code < 0) return false;
    if (code != 2) {
      skip(current_);
      continue;
    }
    if (current_ == name) return true;
    // A section the reader uses that comes after the wanted one: the wanted
    // one is missing. Any other section (CLASSES, OBJECTS, ...) is stepped
    // over whole, so drawings from current CAD programs load.
    const int rank = section_rank(current_);
    // In a file without TABLES, the search for it (rank 1) meets BLOCKS (rank 2) and gives up. An
    // unused section has rank -1 and an earlier one a lower rank, so both are stepped over. A
    // wanted name outside the table has rank -1 itself and is searched for to the end.
    if (rank > wanted && wanted >= 0) return false;
    skip(current_);
    if (!skip_section()) return false;
  }
}

// ---- HEADER ----

bool DXF_Reader::read_point_into(Coord3& target) {
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code == 10) break;
    if (code == 0) {
      // The variable had no point; leave it and let the header go on.
      push_back_group(code);
      return true;
    }
  }
  // A value that is no number ("nan") leaves the extents unset, to be
  // worked out from the entities, rather than costing the drawing.
  auto value = [this] {
    // NaN works as a marker here: settle_extents tests for fabs(x) < 1e19, which is false for NaN,
    // and so treats the corner as unset.
    double v;
    return parse_dxf_real(current_, v) ? v : std::nan("");
  };
  const double x = value();
  // The group after the 10 is taken as y whatever its code. A z that follows is left to
  // read_header, which ignores it, so target.z keeps its value.
  if (next_group() < 0) return false;
  const double y = value();
  target.x = x;
  target.y = y;
  return true;
}

bool DXF_Reader::read_header_value(std::string& into) {
  const int32_t code = next_group();
  if (code < 0) return false;
  // A group 0 means the variable had no value. It goes back so that read_header can still see an
  // ENDSEC; swallowing it would run the header on into the next section.
  if (code == 0) {
    push_back_group(code);
  } else {
    into.assign(current_);
  }
  return true;
}

bool DXF_Reader::read_header() {
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code == 0 && current_ == "ENDSEC") return true;
    if (code == 9 && current_ == "$ACADVER") {
      if (!read_header_value(report_.version)) return false;
      // The version and the code page can each change what the decoder uses, so the reported name
      // is fetched again after either.
      decoder_.set_version(report_.version);
      report_.code_page = decoder_.code_page_name();
    } else if (code == 9 && current_ == "$DWGCODEPAGE") {
      std::string page;
      if (!read_header_value(page)) return false;
      decoder_.set_code_page(page);
      report_.code_page = decoder_.code_page_name();
    }
    if (code == 9 && current_ == "$EXTMAX") {
      if (!read_point_into(extmax_)) return false;
      extmax_read_ = true;
    } else if (code == 9 && current_ == "$EXTMIN") {
      if (!read_point_into(extmin_)) return false;
      extmin_read_ = true;
    }
  }
}

// ---- TABLES ----

bool DXF_Reader::read_tables() {
  for (;;) {
    int32_t code = next_group();
    if (code < 0) return false;
    if (code != 0) continue;
    if (current_ == "ENDSEC") return true;
    // Tables other than LAYER and VPORT need no reader of their own: their entries pass through
    // this loop until the next TABLE or the ENDSEC.
    if (current_ != "TABLE") continue;
    code = next_group();
    if (code < 0) return false;
    if (code != 2) continue;
    if (current_ == "LAYER") {
      if (!read_layer_table()) return false;
    } else if (current_ == "VPORT") {
      if (!read_vport_table()) return false;
    }
  }
}

bool DXF_Reader::read_layer_table() {
  // Null until the first entry is named, which keeps a group 70 in the table's own head from being
  // taken as the flags of a layer.
  DXF_Layer* current = nullptr;
  bool wants_name = false;
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code == 0) {
      wants_name = false;
      if (current_ == "LAYER") {
        // Current CAD programs put handles and class markers between the
        // entry and its name: the entry's first group 2 names it.
        wants_name = true;
      } else if (current_ == "ENDTAB") {
        return true;
      } else {
        skip(current_);
      }
    } else if (code == 2 && wants_name) {
      wants_name = false;
      layers_.push_back(std::make_unique<DXF_Layer>(std::string(current_)));
      current = layers_.back().get();
      // A repeated name still makes a second layer, but try_emplace keeps the first index, so
      // entities of that name go to the first one.
      layer_index_.try_emplace(current->name(), static_cast<int32_t>(layers_.size() - 1));
    } else if (code == 62 && current != nullptr && !wants_name) {
      // Between the start of an entry and its name, current is still the layer before it. The
      // wants_name test keeps a colour or flag found there from changing that earlier layer.
      current->set_colour_number(int_value());
    } else if (code == 70 && current != nullptr && !wants_name) {
      current->set_frozen((int_value() & 1) != 0);
    } else if (code == 420 && current != nullptr && !wants_name && !options_.r12) {
      current->set_true_colour(true_colour_of(int_value()));
    }
  }
}

// The viewports are not used. The table ends at its ENDTAB whether or not it
// has an *ACTIVE entry: a drawing without one is still a drawing.
bool DXF_Reader::read_vport_table() {
  bool wants_name = false;
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code == 0) {
      wants_name = false;
      if (current_ == "ENDTAB") return true;
      if (current_ == "VPORT") {
        wants_name = true;
      } else {
        skip(current_);
      }
    } else if (code == 2 && wants_name) {
      wants_name = false;
      if (current_ != "*ACTIVE" && current_ != "*Active") skip(current_);
    }
  }
}

// ---- BLOCKS ----

bool DXF_Reader::read_blocks() {
  // While this is set, bind_reference puts off binding, since a block may insert one that is
  // defined further down. Done clears the flag on a return and on an exception alike; left set, it
  // would leave the inserts of ENTITIES unbound.
  reading_blocks_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{reading_blocks_};
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code != 0) continue;
    if (current_ == "ENDSEC") return true;
    if (current_ == "BLOCK" && !read_block()) return false;
  }
}

bool DXF_Reader::read_block() {
  abstract_entity& rec = record_;
  int32_t ignored;
  const bool ok = record_with_layer(rec, ignored);
  // Blocks go to layer "0" whatever layer their record names, which gathers them in one list for
  // block_list to find.
  const int32_t zero = layer_index("0");
  if (!ok) return false;
  // The name and base point have to be taken now: rec is record_, which dispatch fills again for
  // the first entity inside the block.
  auto owned = std::make_unique<Block_>(rec.name, rec.points[0]);
  Block_* block = owned.get();
  layers_[static_cast<size_t>(zero)]->add_entity(std::move(owned));
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code != 0) continue;
    try {
      std::unique_ptr<DXF_Entity> made;
      int32_t layer;
      // The groups that belong to the ENDBLK itself are left unread here; read_blocks passes over
      // them as it looks for the next group 0.
      if (dispatch("ENDBLK", made, layer)) return true;
      if (made) {
        if (!options_.r12) settle_block_colour(*made, layer);
        block->add(std::move(made));
      }
    } catch (const DXF_read_exception&) {
      throw;
    } catch (const std::exception& e) {
      // As in the ENTITIES: one bad entity does not cost the whole drawing.
      drop_entity(e);
    }
  }
}

// Runs once the section is over, when all the blocks that could be read are known and an insert
// may refer to a later one as well as an earlier one. Under the r12 option a reference that cannot
// be bound fails the load. Nesting that is too deep or circular costs a message, not the drawing.
void DXF_Reader::finish_blocks() {
  Entity_List* blocks = block_list();
  if (blocks == nullptr) return;
  if (!options_.r12) drop_missing_references(*blocks);
  try {
    for (const auto& e : blocks->entities()) e->bind_block_list(blocks);
  } catch (const std::runtime_error&) {
    throw DXF_read_exception("Error undefined BLOCK");
  }
  const BlockNesting nesting = Block_::measure_all(*blocks);
  if (nesting.deepest > max_block_nesting || nesting.circular) {
    message("Blocks nested deeper than " + std::to_string(max_block_nesting) +
            " levels, or inserting themselves, are drawn to that depth only");
  }
}

// ---- ENTITIES ----

void DXF_Reader::drop_entity(const std::exception& e) {
  // word_ still holds the word dispatch copied, while current_ may have moved on to some value of
  // the broken record.
  if (!options_.r12) count_not_drawn(word_);
  message(e.what());
  // Messages go on past the limit but no longer wait. At 1500 ms each, a thousand bad entities
  // would otherwise hold the load up for 25 minutes.
  if (drop_pauses_ < max_drop_pauses) {
    ++drop_pauses_;
    pause(message_pause_ms);
  }
}

bool DXF_Reader::read_entities() {
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    if (code != 0) continue;
    try {
      std::unique_ptr<DXF_Entity> made;
      int32_t layer = 0;
      // dispatch returns false both for an entity made and for one passed over; made tells them
      // apart, and layer is used when made is set.
      if (dispatch("ENDSEC", made, layer)) return true;
      if (made) {
        // Widened while the entity is fresh in the cache; used only when
        // the header's extents have to be completed or replaced.
        grow_entity_extents(*made, layer);
        layers_[static_cast<size_t>(layer)]->add_entity(std::move(made));
      }
    } catch (const DXF_read_exception&) {
      throw DXF_read_exception("Error reading DXF");
    } catch (const std::exception& e) {
      drop_entity(e);
    }
  }
}

// ---- records ----

bool DXF_Reader::read_record(abstract_entity& r) {
  r.extrusion = world_z_axis;
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return false;
    // One field serves several kinds of entity, as the codes do. Group 40 lands in height, which
    // is the radius for a circle and the start width for a vertex; group 42 lands in scale.y,
    // which is a vertex's bulge. A code given twice keeps its last value, and codes not listed are
    // ignored.
    switch (code) {
      case 0:
        // The group 0 starts the next record, so it goes back for the caller's loop to find.
        // Without this, alternate entities would be lost.
        push_back_group(0);
        // (0, 0, 1) is its own unit vector; nearly every record has it.
        if (!same_coord(r.extrusion, world_z_axis)) r.extrusion = unit_vector(r.extrusion);
        return true;
      case 1: r.text.assign(current_); break;
      case 2: r.name.assign(current_); break;
      case 3: r.prompt.assign(current_); break;
      case 8: r.layer.assign(current_); break;
      // The last digit picks the point and the tens pick the axis: 11, 21 and 31 fill x, y and z
      // of points[1].
      case 10: case 11: case 12: case 13: r.points[code - 10].x = real_value(); break;
      case 20: case 21: case 22: case 23: r.points[code - 20].y = real_value(); break;
      case 30: case 31: case 32: case 33: r.points[code - 30].z = real_value(); break;
      case 39: r.thickness = real_value(); break;
      case 40: r.height = real_value(); break;
      case 41: r.scale.x = real_value(); break;
      case 42: r.scale.y = real_value(); break;
      case 43: r.scale.z = real_value(); break;
      case 50: r.angle1 = real_value(); break;
      case 51: r.angle2 = real_value(); break;
      case 62: r.colour = int_value(); break;
      case 420: if (!options_.r12) r.true_colour = int_value(); break;
      case 66: r.follows = int_value(); break;
      case 67: r.space = int_value(); break;
      case 70: r.flags = int_value(); break;
      // 71 goes to ints[0] and 74 to ints[3], so the index is always one less than the last digit
      // of the code.
      case 71: case 72: case 73: case 74: r.ints[code - 71] = int_value(); break;
      case 210: r.extrusion.x = real_value(); break;
      case 220: r.extrusion.y = real_value(); break;
      case 230: r.extrusion.z = real_value(); break;
      default: break;
    }
  }
}

int32_t DXF_Reader::layer_index(const std::string& name) {
  // Consecutive entities mostly share a layer.
  if (last_layer_ >= 0 && layers_[static_cast<size_t>(last_layer_)]->name() == name) {
    return last_layer_;
  }
  auto it = layer_index_.find(name);
  // A layer that the table did not list is made on first use. An entity without a group 8 has an
  // empty name and so gets the layer of that name. Layers are only appended during a read, so
  // indexes already given out stay right.
  if (it == layer_index_.end()) {
    layers_.push_back(std::make_unique<DXF_Layer>(name));
    const auto index = static_cast<int32_t>(layers_.size() - 1);
    it = layer_index_.emplace(layers_.back()->name(), index).first;
  }
  last_layer_ = it->second;
  return last_layer_;
}

bool DXF_Reader::record_with_layer(abstract_entity& rec, int32_t& layer) {
  rec.clear();
  const bool ok = read_record(rec);
  // Looked up even when the record broke off, so layer always comes back as an index into layers_.
  layer = layer_index(rec.layer);
  return ok;
}

std::unique_ptr<Attrib_> DXF_Reader::make_attrib(const abstract_entity& r) const {
  auto a = std::make_unique<Attrib_>(r.extrusion, r.colour, r.height, r.ints[1], r.flags, entity_text(r.text),
                                     r.name, r.points[1], r.points[0]);
  a->set_utf8(!options_.r12);
  // Attributes keep their vertical alignment in 74 (73 is the field length).
  a->set_shape(r.angle1, r.scale.x, r.angle2, r.ints[3]);
  return a;
}

Entity_List* DXF_Reader::block_list() {
  // A search that finds nothing is not remembered, so asking before there are blocks does not fix
  // the answer at null.
  if (block_list_ == nullptr) {
    for (auto& l : layers_) {
      if (Entity_List* list = l->find_list("Block_")) {
        block_list_ = list;
        break;
      }
    }
  }
  return block_list_;
}

EntityArena::Lane& DXF_Reader::lane(int32_t layer, size_t kind) {
  // One row per layer and one column per kind: a TEXT (column 1) on layer 2 uses entry 2 *
  // lane_kinds + 1. Rows are added as layers turn up, which keeps the earlier entries in place.
  const size_t i = static_cast<size_t>(layer) * lane_kinds + kind;
  if (i >= lanes_.size()) lanes_.resize(i + 1);
  return lanes_[i];
}

EntityArena::Lane& DXF_Reader::later_lane(int32_t layer, size_t kind) { return lane(layer, kind_count + kind); }

bool DXF_Reader::dispatch(std::string_view terminator, std::unique_ptr<DXF_Entity>& made,
                          int32_t& layer) {
  // True is returned for the terminator alone. False with made empty means the word was passed
  // over or its entity left out, and the caller goes on.
  if (current_ == terminator) return true;
  Kind kind = kind_of(current_);
  if (kind == Kind::later && options_.r12) kind = Kind::other;
  if (kind == Kind::other) {
    skip(current_);
    if (!options_.r12) pass_over(current_);
    return false;
  }
  // Copied because reading the record moves current_ on, while the word is still needed for the
  // error text below and for drop_entity.
  word_.assign(current_);
  const std::string& word = word_;
  if (kind == Kind::later) {
    made = later_->read(word, layer);
    // A later kind may also produce an insert, which needs its block as an INSERT does; when that
    // block is missing, the entity is left out.
    auto* reference = dynamic_cast<Insert_*>(made.get());
    if (reference != nullptr && !bind_reference(*reference)) made.reset();
    return false;
  }
  abstract_entity& r = record_;
  bool ok = record_with_layer(r, layer);
  if (ok) {
    // The entity joins the list of its layer and kind: it is made beside
    // that list's others.
    EntityArena::LaneScope beside(lane(layer, static_cast<size_t>(kind)));
    switch (kind) {
      case Kind::point:
        made = std::make_unique<Point_>(r.extrusion, r.colour, r.points[0]);
        break;
      case Kind::text: {
        auto text = std::make_unique<Text_>(r.extrusion, r.ints[1], r.colour, r.height, entity_text(r.text),
                                            r.points[1], r.points[0]);
        // TEXT has its vertical alignment in group 73, so it passes ints[2] where the attributes
        // pass ints[3].
        text->set_shape(r.angle1, r.scale.x, r.angle2, r.ints[2]);
        text->set_utf8(!options_.r12);
        made = std::move(text);
        break;
      }
      case Kind::line:
        made = std::make_unique<Line_>(r.points[0], r.colour, r.points[1]);
        break;
      case Kind::circle:
        made = std::make_unique<Circle_>(r.extrusion, r.colour, r.height, r.points[0]);
        break;
      case Kind::arc:
        made = std::make_unique<Arc_>(r.extrusion, r.colour, r.height, r.angle1, r.angle2,
                                      r.points[0]);
        break;
      case Kind::face:
        made = std::make_unique<Face3D_>(corner_count(r), r.colour, r.points.data());
        break;
      case Kind::solid:
        made = std::make_unique<Solid_>(r.extrusion, r.thickness, r.colour, r.points.data(),
                                        corner_count(r));
        break;
      case Kind::attdef: {
        auto attdef = std::make_unique<Attdef_>(r.extrusion, r.colour, r.height, r.ints[1], r.flags,
                                                entity_text(r.text), r.name, r.points[1], r.points[0], r.prompt);
        attdef->set_utf8(!options_.r12);
        attdef->set_shape(r.angle1, r.scale.x, r.angle2, r.ints[3]);
        made = std::move(attdef);
        break;
      }
      case Kind::attrib:
        made = make_attrib(r);
        break;
      case Kind::polyline:
        // ok carries a second answer beside the pointer. Null with ok false means the sequence of
        // records broke, and the load fails below; null with ok true means this one entity is left
        // out. read_insert keeps to the same rule.
        made = read_polyline(r, ok);
        break;
      case Kind::insert:
        made = read_insert(r, ok);
        break;
      case Kind::later:
      case Kind::other:
        break;
    }
  }
  if (!ok) {
    made.reset();
    throw DXF_read_exception("Error reading " + word + " entity");
  }
  // Paper space is the sheet's layout, not the map.
  if (r.space == 1) made.reset();
  // Vertices and attributes are read into vertex_, so r still holds the entity's own header here,
  // with its space and true colour.
  if (made && !options_.r12) {
    if (r.true_colour >= 0) {
      made->assign_true_colour(true_colour_of(r.true_colour));
    }
  }
  return false;
}

// ---- POLYLINE ----

std::unique_ptr<DXF_Entity> DXF_Reader::read_polyline(abstract_entity& header, bool& ok) {
  // The header record is reused by the vertices' reading: keep what counts.
  const int32_t flags = header.flags;
  const int32_t colour = header.colour;
  const int32_t m = header.ints[0];
  const int32_t n = header.ints[1];
  const Coord3 extrusion = header.extrusion;
  // Widths a vertex gives no width of its own take: the polyline's start
  // and end widths, or its constant width.
  const double default_start = header.height != 0 ? header.height : header.scale.z;
  // With 43 = 0.5 and neither 40 nor 41, both defaults are 0.5. With 40 = 1 as well, the start
  // becomes 1 and the end stays 0.5.
  const double default_end = header.scale.x != 0 ? header.scale.x : header.scale.z;
  bool shaped = false;
  // Bit 16 is tested first, so a header with both bits set is read as a mesh. The form then
  // decides which vertex flags are accepted.
  enum class Form { plain, mesh, faces } form =
      (flags & 16) ? Form::mesh : (flags & 64) ? Form::faces : Form::plain;

  vertices_.clear();
  shapes_.clear();
  faces_.clear();
  int64_t counted = 0;
  auto add_vertex = [&](const Coord3& p) {
    // Passing this limit ends the whole load, unlike passing the limit on faces further down.
    if (static_cast<int32_t>(vertices_.size()) >= max_vertices) {
      throw DXF_read_exception("Polyline contains too many vertices");
    }
    vertices_.push_back(p);
  };

  // Stays false until the SEQEND has been consumed, so the early returns in the loop all fail the
  // load.
  ok = false;
  for (;;) {
    const int32_t code = next_group();
    if (code < 0) return nullptr;
    if (code == 0 && current_ == "VERTEX") {
      vertex_.clear();
      if (!read_record(vertex_)) return nullptr;
      const int32_t vflags = vertex_.flags;
      switch (form) {
        case Form::plain: {
          add_vertex(vertex_.points[0]);
          const SegmentShape shape = SegmentShape::of(vertex_.scale.y, vertex_.height != 0 ? vertex_.height : default_start,
                                                      vertex_.scale.x != 0 ? vertex_.scale.x : default_end);
          // One curved or widened segment is enough to keep the shapes. Otherwise the polyline is
          // given a null pointer in their place.
          shaped = shaped || shape.bulge != 0 || shape.start_width != 0 || shape.end_width != 0;
          // One shape goes in per vertex, so shapes_[i] belongs to vertices_[i].
          shapes_.push_back(shape);
          break;
        }
        case Form::mesh:
          ++counted;
          if ((vflags & 64) == 0) return nullptr;
          add_vertex(vertex_.points[0]);
          break;
        case Form::faces:
          // 192 is 128 + 64: both bits mark a corner position, 128 alone marks a face that lists
          // corners by number, and any other mix breaks the sequence and fails the load.
          if ((vflags & 192) == 192) {
            add_vertex(vertex_.points[0]);
          } else if ((vflags & 128) != 0 && (vflags & 64) == 0) {
            // Faces past the limit are read and left out.
            if (static_cast<int32_t>(faces_.size()) < max_faces) {
              PolyfaceFace face;
              for (int i = 0; i < 4; ++i) {
                // |index| - 1: 0 (missing) becomes -1, the invisible-edge sign goes.
                const int64_t v = vertex_.ints[static_cast<size_t>(i)];
                // An index of 3 or -3 becomes 2. The sign is dropped in 64 bits because the lowest
                // 32-bit value has no positive counterpart in 32.
                face[static_cast<size_t>(i)] = static_cast<int32_t>((v < 0 ? -v : v) - 1);
              }
              faces_.push_back(face);
            }
          } else {
            return nullptr;
          }
          break;
      }
    }
    if (current_ == "SEQEND") break;
  }
  // The group after the last vertex is the SEQEND the vertex pushed back. A
  // polyline without vertices has consumed its SEQEND already, and reading on
  // would swallow the next entity's start (or refuse the drawing).
  ok = consume_seqend();
  if (!ok) return nullptr;
  const auto count = static_cast<int32_t>(vertices_.size());
  switch (form) {
    case Form::plain:
      return std::make_unique<Polyline_>(extrusion, (flags & 1) != 0, colour, vertices_.data(),
                                         count, shaped ? shapes_.data() : nullptr);
    case Form::mesh:
      // The product is taken in 64 bits, as 70000 by 70000 would overflow 32. ok is already true,
      // so a mesh whose size does not match its vertices is left out and the load goes on.
      if (int64_t{m} * n != counted) return nullptr;
      return std::make_unique<Polygon_mesh_>(count, colour, flags, vertices_.data(), n, m);
    case Form::faces:
      return std::make_unique<Polyface_mesh_>(count, colour, faces_.data(), vertices_.data(),
                                              static_cast<int32_t>(faces_.size()));
  }
  return nullptr;
}

bool DXF_Reader::consume_seqend() {
  // Either the SEQEND is still waiting as a pushed-back group and is taken now, or the last group
  // read was a 0 that has already been consumed and nothing more may be read.
  if (pushed_back_ || last_code_ != 0) return next_group() == 0;
  return true;
}

// ---- INSERT ----

std::unique_ptr<DXF_Entity> DXF_Reader::read_insert(abstract_entity& header, bool& ok) {
  const abstract_entity h = header;  // the attributes reuse the record
  std::vector<std::unique_ptr<Attrib_>> attributes;
  ok = false;
  if (h.follows == 1) {
    do {
      const int32_t code = next_group();
      // After an ATTRIB the pushed-back group 0 arrives here, so the records must follow one
      // another directly. Any other code means the sequence is broken, and with ok still false the
      // load fails.
      if (code != 0) return nullptr;
      if (current_ == "ATTRIB") {
        abstract_entity& a = vertex_;
        int32_t attribute_layer;
        if (!record_with_layer(a, attribute_layer)) return nullptr;
        // Enough to report the insert's limit; more are read and left out.
        if (static_cast<int32_t>(attributes.size()) < max_gathered_attributes) {
          attributes.push_back(make_attrib(a));
        }
      }
    } while (current_ != "SEQEND");
    if (!consume_seqend()) return nullptr;
  }
  Coord3 scale = h.scale;
  // A factor that was never given is 0 after clear, and one written as 0 looks the same; both are
  // read as 1.
  if (scale.x == 0) scale.x = 1;
  if (scale.y == 0) scale.y = 1;
  if (scale.z == 0) scale.z = 1;
  // A turn of 1e20 degrees is a turn of its remainder, not of noise.
  const double rotation = std::fmod(h.angle1, 360.0);
  auto insert = std::make_unique<Insert_>(h.extrusion, h.colour, rotation, scale, h.points[0],
                                          h.name, std::move(attributes));
  // Set before the binding, so that a missing block costs this insert and not the drawing.
  ok = true;
  if (!bind_reference(*insert)) return nullptr;
  return insert;
}

bool DXF_Reader::bind_reference(Insert_& insert) {
  if (reading_blocks_) return true;  // bound when the section is read
  Entity_List* blocks = block_list();
  try {
    // A drawing without any blocks takes the same path as one that lacks this block: the load
    // fails under the r12 option, otherwise the name is reported and the insert left out.
    if (blocks == nullptr) throw std::runtime_error("no blocks");
    insert.bind_block_list(blocks);
  } catch (const std::exception&) {
    if (options_.r12) throw DXF_read_exception("Error undefined BLOCK");
    missing_block(insert.block_name());
    return false;
  }
  return true;
}

// ---- the whole load ----

bool DXF_Reader::load_all() {
  lanes_.clear();  // runs of an earlier load belong to that load's drawing
  // The form closes however the load ends.
  struct Closer {
    ProgressSink* p;
    ~Closer() {
      if (p) p->CloseProgress();
    }
  } closer{progress_};
  if (progress_) {
    // One step stands for 4096 bytes, so a file of 10485760 bytes has 2560 steps. The count is
    // capped before the cast, which a very large file would overflow.
    progress_->SetMaxSteps(static_cast<int32_t>(std::min<int64_t>(lines_.size() / 4096, INT32_MAX)));
    progress_->ShowProgress();
  }
  message("Loading map...");
  if (!options_.r12 && !ascii_dxf()) {
    message(report_.refused);
    pause(message_pause_ms);
    return false;
  }
  bool result = false;
  try {
    // The first three sections may be missing or broken: the load reports it, returns to the mark
    // and searches for the next section from the same place. Without the return, a search that ran
    // to the end of the file would leave nothing for the sections after it. A DXF_read_exception
    // from inside a section is still final.
    set_mark();
    if (!(seek_section("HEADER") && read_header())) {
      message("Error reading HEADER section in DXF file");
      pause(message_pause_ms);
      back_to_mark();
    }
    set_mark();
    if (!(seek_section("TABLES") && read_tables())) {
      message("Error reading LAYER/TABLES section in DXF file");
      pause(message_pause_ms);
      back_to_mark();
    }
    set_mark();
    if (!(seek_section("BLOCKS") && read_blocks())) {
      message("Error reading BLOCKS section in DXF file");
      pause(message_pause_ms);
      back_to_mark();
    }
    // Also runs after a BLOCKS section that broke off, so the blocks read up to that point are
    // bound and can be used.
    finish_blocks();
    set_mark();
    message("Loading map...");
    if (!(seek_section("ENTITIES") && read_entities())) {
      // Entities are the one section a drawing cannot do without; its absence joins the failure
      // path below.
      throw DXF_read_exception("Error reading ENTITIES section in DXF file");
    }
    result = true;
  } catch (const DXF_read_exception&) {
    extmin_ = world_origin;
    extmax_ = world_origin;
    message("Error reading ENTITIES section in DXF file");
    if (progress_) progress_->Refresh();
    pause(message_pause_ms);
    result = false;
  }
  if (result) settle_extents();
  return result;
}

void DXF_Reader::grow_entity_extents(const DXF_Entity& e, int32_t layer) {
  // Entities on a layer that is not shown do not widen the extents.
  if (!layers_[static_cast<size_t>(layer)]->shown()) return;
  if (e.ocs() == nullptr || dynamic_cast<const Insert_*>(&e) != nullptr) {
    e.grow_extents(entity_max_, entity_min_);
    return;
  }
  // Points in the entity's own coordinates: the corners of their box are
  // carried to the world.
  Coord3 hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  // The box starts inside out, so the first point sets both ends. If the entity adds none it stays
  // that way, and the test below leaves before infinite corners are transformed.
  e.grow_extents(hi, lo);
  if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose low or high per axis: 5 is binary 101 and gives high x, low y, high z.
    // All eight corners are needed because a turned box can have its world extremes at any of
    // them.
    const Coord3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const Coord3 w = apply_transform(*e.ocs(), c);
    stretch_max(entity_max_, w);
    stretch_min(entity_min_, w);
  }
}

void DXF_Reader::settle_extents() {
  // Writers leave 1e20 and -1e20, or the minimum above the maximum, when
  // they never worked the extents out.
  auto unset = [](const Coord3& p) { return !(std::fabs(p.x) < 1e19) || !(std::fabs(p.y) < 1e19); };
  const bool header_valid = extmin_read_ && extmax_read_ && !unset(extmin_) && !unset(extmax_) &&
                            extmin_.x <= extmax_.x && extmin_.y <= extmax_.y;
  const bool entities_known = entity_min_.x <= entity_max_.x && entity_min_.y <= entity_max_.y &&
                              !unset(entity_min_) && !unset(entity_max_);
  if (!header_valid) {
    // The entities replace the header's extents in x and y, with z set to 0. When they give no
    // usable box either, both corners fall back to the origin.
    extmin_ = entities_known ? Coord3{entity_min_.x, entity_min_.y, 0} : world_origin;
    extmax_ = entities_known ? Coord3{entity_max_.x, entity_max_.y, 0} : world_origin;
    return;
  }
  // A valid header with a corner exactly at the origin is widened rather than believed: with a
  // minimum of (0, 0, 0) and an entity reaching x = -20, the minimum x becomes -20. Other valid
  // headers are kept as written, even if entities lie outside them.
  if (same_coord(extmin_, world_origin) || same_coord(extmax_, world_origin)) {
    // The same as widening by every entity of every layer, gathered as they
    // were read: only ENTITIES fills the layers' lists besides the blocks,
    // which add nothing.
    stretch_max(extmax_, entity_max_);
    stretch_min(extmin_, entity_min_);
  }
}

}  // namespace orvanta::dxf
