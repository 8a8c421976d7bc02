// orvanta-dxfinfo [--json] [--r12] FILE
// Reads a DXF drawing with the control's own reader and tells what it holds:
// name, whether it loaded, version and code page, extents, layers with their
// entity lists, entities by type, blocks, what was stepped over, what was
// not drawn and the reader's messages. --r12 reads as the R12 reader does.
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "dxf/block_entities.h"
#include "dxf/dxf_object.h"
#include "base/cp1252.h"

using namespace orvanta::dxf;

namespace {

const char* const usage = "usage: orvanta-dxfinfo [--json] [--r12] FILE";

// Holds references only. The drawing, the skipped list and the progress texts must outlive it,
// which they do as locals of main.
struct Report {
  const DXF_Object& drawing;
  const std::vector<std::string>& skipped;
  const std::vector<std::string>& messages;
};

// Drawing texts are code page 1252; the terminal and JSON want UTF-8.
std::string utf8(const std::string& text) { return orvanta::cp1252::toUtf8(text); }

// Converts to UTF-8 first and escapes afterwards, byte by byte. Quotes, backslashes and control
// characters are escaped, and every other byte is copied, so characters of several bytes come
// through whole.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : utf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, count as less than 0x20 and be escaped by mistake.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Seventeen significant digits are enough to read the same double back. The price is a longer
// text: 0.1 prints as 0.10000000000000001.
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string json_point(const Coord3& p) {
  return "[" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) + "]";
}

std::string text_point(const Coord3& p) {
  return "(" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) + ")";
}

// The drawing's entities by type word, block contents left out.
std::map<std::string, int64_t> entity_counts(const DXF_Object& d) {
  // An ordered map, so both kinds of output list the types in the same sorted order on each run.
  std::map<std::string, int64_t> counts;
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    for (int32_t j = 0; j < d.layer(i).list_count(); ++j) {
      const Entity_List& list = d.layer(i).list(j);
      // A list's type is read from its first entity, so an empty list has to be passed over before
      // entity(0) is asked for. Lists of one type on several layers add up: 3 on one layer and 4
      // on another give 7.
      if (list.name() == "Block_" || list.entity_count() == 0) continue;
      counts[list.entity(0).type_word()] += list.entity_count();
    }
  }
  return counts;
}

std::string json_counts(const std::map<std::string, int64_t>& counts) {
  std::string out = "{";
  // While out holds just the opening brace its size is 1, so the first pair gets no comma before
  // it.
  for (const auto& [name, n] : counts) out += (out.size() > 1 ? ", " : "") + json_string(name) + ": " + std::to_string(n);
  return out + "}";
}

// The block definitions: layer "0"'s list "Block_".
std::vector<const Block_*> blocks_of(const DXF_Object& d) {
  // The pointers are borrowed from the drawing and are good only while it lives. The result is
  // empty when there is no layer "0" or it has no such list.
  std::vector<const Block_*> out;
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    if (d.layer(i).name() != "0") continue;
    if (const Entity_List* list = d.layer(i).find_list("Block_")) {
      for (const auto& e : list->entities()) {
        // An entity of another class in the list gives a null pointer here and is left out.
        if (auto* b = dynamic_cast<const Block_*>(e.get())) out.push_back(b);
      }
    }
    break;
  }
  return out;
}

void print_json(const Report& r) {
  const DXF_Object& d = r.drawing;
  // The whole text is built in memory and written by one call at the end, so an exception on the
  // way leaves no half-written JSON on stdout.
  std::string out = "{\n";
  out += "  \"name\": " + json_string(d.name()) + ",\n";
  // The std::string is needed: a plain literal and the chosen literal are both pointers, which
  // can't be added.
  out += std::string("  \"ok\": ") + (d.failed() ? "false" : "true") + ",\n";
  out += "  \"version\": " + json_string(d.report().version) + ",\n";
  out += "  \"code_page\": " + json_string(d.report().code_page) + ",\n";
  // This key is present only when there is something to tell, so a reader of the JSON must allow
  // for its absence.
  if (!d.report().refused.empty()) out += "  \"refused\": " + json_string(d.report().refused) + ",\n";
  out += "  \"entities\": " + json_counts(entity_counts(d)) + ",\n";
  out += "  \"not_drawn\": " + json_counts(d.report().not_drawn) + ",\n";
  out += "  \"missing_blocks\": " + json_counts(d.report().missing_blocks) + ",\n";
  out += "  \"extmin\": " + json_point(d.extent_min()) + ",\n";
  out += "  \"extmax\": " + json_point(d.extent_max()) + ",\n";
  out += "  \"layers\": [";
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    const DXF_Layer& l = d.layer(i);
    out += i ? ",\n    " : "\n    ";
    out += "{\"name\": " + json_string(l.name()) + ", \"colour\": " + std::to_string(l.colour_number()) +
           ", \"lists\": {";
    for (int32_t j = 0; j < l.list_count(); ++j) {
      out += (j ? ", " : "") + json_string(l.list_name(j)) + ": " + std::to_string(l.list(j).entity_count());
    }
    out += "}}";
  }
  // With no layers the bracket closes on the same line, giving an empty array.
  out += d.layer_count() ? "\n  ],\n" : "],\n";
  out += "  \"blocks\": {";
  bool first = true;
  for (const Block_* b : blocks_of(d)) {
    out += (first ? "" : ", ") + json_string(b->name()) + ": " + std::to_string(b->entity_count());
    first = false;
  }
  out += "},\n  \"skipped\": [";
  for (size_t i = 0; i < r.skipped.size(); ++i) out += (i ? ", " : "") + json_string(r.skipped[i]);
  out += "],\n  \"messages\": [";
  for (size_t i = 0; i < r.messages.size(); ++i) out += (i ? ", " : "") + json_string(r.messages[i]);
  out += "]\n}\n";
  std::fputs(out.c_str(), stdout);
}

void print_text(const Report& r) {
  const DXF_Object& d = r.drawing;
  std::printf("Drawing: %s\n", utf8(d.name()).c_str());
  std::printf("Loaded:  %s\n", d.failed() ? "no" : "yes");
  if (!d.report().refused.empty()) std::printf("Refused: %s\n", d.report().refused.c_str());
  std::printf("Version: %s\n", d.report().version.empty() ? "(none)" : utf8(d.report().version).c_str());
  std::printf("Code page: %s\n", d.report().code_page.c_str());
  std::printf("EXTMIN:  %s\n", text_point(d.extent_min()).c_str());
  std::printf("EXTMAX:  %s\n", text_point(d.extent_max()).c_str());
  std::printf("Layers:  %d\n", d.layer_count());
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    const DXF_Layer& l = d.layer(i);
    std::printf("  %s (colour %d)\n", utf8(l.name()).c_str(), l.colour_number());
    for (int32_t j = 0; j < l.list_count(); ++j) {
      std::printf("    %-16s %d\n", l.list_name(j).c_str(), l.list(j).entity_count());
    }
  }
  std::printf("Entities:\n");
  // int64_t is long on some platforms and long long on others. The cast makes the argument match
  // %lld on both.
  for (const auto& [name, n] : entity_counts(d)) std::printf("  %-16s %lld\n", name.c_str(), static_cast<long long>(n));
  std::printf("Not drawn:\n");
  for (const auto& [name, n] : d.report().not_drawn) {
    std::printf("  %-16s %lld\n", utf8(name).c_str(), static_cast<long long>(n));
  }
  for (const auto& [name, n] : d.report().missing_blocks) {
    std::printf("  INSERT of missing block %s: %lld\n", utf8(name).c_str(), static_cast<long long>(n));
  }
  // Kept in a variable because both the count and the listing need it, and blocks_of walks the
  // layers on each call.
  const auto blocks = blocks_of(d);
  std::printf("Blocks:  %zu\n", blocks.size());
  for (const Block_* b : blocks) std::printf("  %s: %zu entities\n", utf8(b->name()).c_str(), b->entity_count());
  std::printf("Skipped: %zu\n", r.skipped.size());
  for (const auto& s : r.skipped) std::printf("  %s\n", utf8(s).c_str());
  std::printf("Messages:\n");
  for (const auto& m : r.messages) std::printf("  %s\n", utf8(m).c_str());
}

}  // namespace

// Exit codes: 0 when the drawing loaded or help was asked for, 1 when the drawing failed to load,
// 2 for a wrong command line or an exception.
int main(int argc, char** argv) {
  bool json = false;
  ReaderOptions options;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--r12") {
      options = ReaderOptions::r12_reader();
    } else if (arg == "-h" || arg == "--help") {
      std::puts(usage);
      return 0;
    } else if (file.empty()) {
      file = arg;
    } else {
      // A second file name ends here, since one run reports on one drawing.
      std::fprintf(stderr, "%s\n", usage);
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  std::vector<std::string> skipped;
  RecordingProgress progress;  // shows nothing and never waits
  try {
    DXF_Object drawing(file, &skipped, &progress, options);
    // Made after the drawing is constructed, so skipped and the progress texts already hold what
    // was gathered while it was read.
    const Report report{drawing, skipped, progress.texts};
    if (json) {
      print_json(report);
    } else {
      print_text(report);
    }
    // A drawing that failed is still reported in full first; only the exit code and the "ok" or
    // "Loaded" entry tell the difference.
    return drawing.failed() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta-dxfinfo: %s\n", e.what());
    return 2;
  }
}
