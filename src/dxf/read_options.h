// How a drawing is read, and what the reading found beyond the drawing
// itself: the types it stepped over, the references to blocks that are
// nowhere, the version and code page the file declares.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvanta::dxf {

struct ReaderOptions {
  // The R12 reader: the eleven entity kinds, the first undefined block
  // fails the load, texts kept as the file's bytes. Off by default, as the
  // drawings of today's CAD programs need the later entities.
  bool r12 = false;

  static ReaderOptions r12_reader() { return ReaderOptions{true}; }
};

struct ReadReport {
  // "AC1015" and the like, as the header gives it; empty when missing.
  std::string version;
  // The code page the file's texts were read in ("ANSI_1252", "UTF-8").
  std::string code_page;
  // Entities of types not drawn, and entities dropped as unreadable, by
  // type word. Not kept by the R12 reader.
  std::map<std::string, int64_t> not_drawn;
  // References dropped because their block is nowhere in the file, by
  // block name.
  std::map<std::string, int64_t> missing_blocks;
  // Set when the file is no ASCII DXF at all: what it is instead.
  std::string refused;

  // The lines the messages center shows for a loaded drawing, for example
  // "Not drawn: 12 IMAGE, 3 3DSOLID"; none when everything was drawn.
  std::vector<std::string> summary_lines() const;
};

}  // namespace orvanta::dxf
