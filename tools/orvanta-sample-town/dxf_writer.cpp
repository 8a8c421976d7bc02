/*
 * Builds a drawing in memory as pairs of lines, a group code and its value, appended to one
 * string; nothing here touches a file. The calls must follow the order of the sections: setOrigin,
 * begin, beginBlocks, the blocks, beginEntities, the entities, finish. begin closes its own
 * sections, but BLOCKS is closed by beginEntities and ENTITIES by finish, so a step left out
 * unbalances the text. The shape methods serve blocks and entities alike; a flag set by
 * beginEntities decides whether their points are moved by the origin.
 */
#include "dxf_writer.h"

#include <charconv>
#include <cmath>

namespace orvanta::town {

std::string realText(double value) {
  double rounded = std::round(value * 1000) / 1000;
  if (rounded == 0) rounded = 0;  // no "-0"
  char buf[48];
  // to_chars writes a point whatever the locale, which printf would not. If the digits do not fit
  // the buffer, the text comes out empty.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 3);
  std::string text(buf, ec == std::errc() ? end : buf);
  while (!text.empty() && text.back() == '0') text.pop_back();
  // 12 was printed as 12.000 and has shrunk to "12."; the zero makes it 12.0. 12.340 has already
  // ended as 12.34.
  if (!text.empty() && text.back() == '.') text += '0';
  return text;
}

void DxfWriter::group(int code, std::string_view value) {
  // Codes right-aligned in three columns, as R12 writers do.
  std::string c = std::to_string(code);
  // Code 0 gets two blanks, 62 one and 999 none. The test keeps the unsigned subtraction from
  // wrapping for codes of more than three digits.
  out_.append(c.size() < 3 ? 3 - c.size() : 0, ' ');
  out_ += c;
  out_ += "\r\n";
  out_ += value;
  out_ += "\r\n";
}

// The argument's type picks the form: 0.0 is written as 0.0 and 0 as 0, so coordinates have to be
// passed as double.
void DxfWriter::group(int code, double value) { group(code, realText(value)); }
void DxfWriter::group(int code, int value) { group(code, std::to_string(value)); }

void DxfWriter::point(int code, Pt p) {
  // Points inside a block stay relative to its base point; with the origin added there too, an
  // inserted block would be moved twice.
  if (inEntities_) p = {p.x + origin_.x, p.y + origin_.y};
  group(code, p.x);
  group(code + 10, p.y);
  group(code + 20, 0.0);
}

// Starts one entity and counts it, in blocks as well as in the drawing. VERTEX, ATTRIB and SEQEND
// go out through group and are not counted.
void DxfWriter::entity(std::string_view type, const std::string& layer, int colour) {
  group(0, type);
  group(8, layer);
  if (colour != kByLayer) group(62, colour);
  ++entities_;
}

void DxfWriter::begin(Pt extMin, Pt extMax, const std::vector<Layer>& layers) {
  // point adds no origin before beginEntities, so the extents are shifted here.
  extMin = {extMin.x + origin_.x, extMin.y + origin_.y};
  extMax = {extMax.x + origin_.x, extMax.y + origin_.y};
  group(999, "Orvanta sample town");
  group(0, "SECTION");
  group(2, "HEADER");
  group(9, "$ACADVER");
  group(1, "AC1009");
  group(9, "$EXTMIN");
  point(10, extMin);
  group(9, "$EXTMAX");
  point(10, extMax);
  group(9, "$LIMMIN");
  group(10, extMin.x);
  group(20, extMin.y);
  group(9, "$LIMMAX");
  group(10, extMax.x);
  group(20, extMax.y);
  group(0, "ENDSEC");

  group(0, "SECTION");
  group(2, "TABLES");
  // The reader needs the active viewport to find the end of this table.
  group(0, "TABLE");
  group(2, "VPORT");
  group(70, 1);
  group(0, "VPORT");
  group(2, "*ACTIVE");
  group(70, 0);
  group(10, 0.0);
  group(20, 0.0);
  group(11, 1.0);
  group(21, 1.0);
  group(12, (extMin.x + extMax.x) / 2);
  group(22, (extMin.y + extMax.y) / 2);
  // The view's height with 5 percent to spare, then its width to height: 1200 by 840 gives 882 and
  // 1.429. The extents need a height above zero, as it is the divisor.
  group(40, (extMax.y - extMin.y) * 1.05);
  group(41, (extMax.x - extMin.x) / (extMax.y - extMin.y));
  group(0, "ENDTAB");
  group(0, "TABLE");
  group(2, "LTYPE");
  group(70, 1);
  group(0, "LTYPE");
  group(2, "CONTINUOUS");
  group(70, 0);
  group(3, "Solid line");
  group(72, 65);
  group(73, 0);
  group(40, 0.0);
  group(0, "ENDTAB");
  group(0, "TABLE");
  group(2, "LAYER");
  group(70, static_cast<int>(layers.size()));
  for (const auto& l : layers) {
    group(0, "LAYER");
    group(2, l.name);
    group(70, 0);
    group(62, l.colour);
    group(6, "CONTINUOUS");
  }
  group(0, "ENDTAB");
  group(0, "ENDSEC");
}

void DxfWriter::beginBlocks() {
  group(0, "SECTION");
  group(2, "BLOCKS");
}

void DxfWriter::beginBlock(const std::string& name) {
  group(0, "BLOCK");
  group(8, "0");
  group(2, name);
  group(70, 2);  // has attribute definitions (or may have)
  point(10, {0, 0});
  group(3, name);
}

void DxfWriter::endBlock() {
  group(0, "ENDBLK");
  group(8, "0");
}

void DxfWriter::beginEntities() {
  group(0, "ENDSEC");
  group(0, "SECTION");
  group(2, "ENTITIES");
  inEntities_ = true;
}

std::string DxfWriter::finish() {
  group(0, "ENDSEC");
  group(0, "EOF");
  // The text is moved out, not copied, so this must be the last use of the writer's output.
  return std::move(out_);
}

void DxfWriter::line(const std::string& layer, Pt a, Pt b, int colour) {
  entity("LINE", layer, colour);
  point(10, a);
  point(11, b);
}

void DxfWriter::circle(const std::string& layer, Pt centre, double radius, int colour) {
  entity("CIRCLE", layer, colour);
  point(10, centre);
  group(40, radius);
}

void DxfWriter::arc(const std::string& layer, Pt centre, double radius, double startDeg, double endDeg, int colour) {
  entity("ARC", layer, colour);
  point(10, centre);
  group(40, radius);
  group(50, startDeg);
  group(51, endDeg);
}

void DxfWriter::text(const std::string& layer, Pt at, double height, std::string_view value, int justify,
                     int colour) {
  entity("TEXT", layer, colour);
  point(10, at);
  group(40, height);
  group(1, value);
  // With a justification other than left, DXF places the text by its second point, so the position
  // is written again as group 11.
  if (justify != 0) {
    group(72, justify);
    point(11, at);
  }
}

void DxfWriter::attdef(const std::string& layer, Pt at, double height, const std::string& tag,
                       const std::string& prompt, int colour) {
  entity("ATTDEF", layer, colour);
  point(10, at);
  group(40, height);
  group(1, "");
  group(3, prompt);
  group(2, tag);
  group(70, 0);
  group(72, 1);
  point(11, at);
}

void DxfWriter::solid(const std::string& layer, Pt a, Pt b, Pt c, int colour) {
  entity("SOLID", layer, colour);
  point(10, a);
  point(11, b);
  point(12, c);
  point(13, c);
}

void DxfWriter::solidRect(const std::string& layer, Pt lo, Pt hi, int colour) {
  // Both triangles share the diagonal from lo to hi: 0,0 to 2,1 gives 0,0 2,0 2,1 and 0,0 2,1 0,1.
  solid(layer, lo, {hi.x, lo.y}, hi, colour);
  solid(layer, lo, hi, {lo.x, hi.y}, colour);
}

void DxfWriter::polyline(const std::string& layer, const std::vector<Pt>& points, bool closed, int colour) {
  entity("POLYLINE", layer, colour);
  group(66, 1);
  point(10, {0, 0});
  group(70, closed ? 1 : 0);
  for (const Pt& p : points) {
    group(0, "VERTEX");
    group(8, layer);
    point(10, p);
  }
  group(0, "SEQEND");
  group(8, layer);
}

void DxfWriter::insert(const std::string& layer, const std::string& block, Pt at, double rotationDeg, double scale,
                       const std::vector<Attribute>& attributes) {
  entity("INSERT", layer, kByLayer);
  // Group 66 announces ATTRIBs up to a SEQEND, so the two are written together or not at all.
  if (!attributes.empty()) group(66, 1);
  group(2, block);
  point(10, at);
  if (scale != 1) {
    group(41, scale);
    group(42, scale);
    group(43, scale);
  }
  if (rotationDeg != 0) group(50, rotationDeg);
  if (attributes.empty()) return;
  for (const Attribute& a : attributes) {
    group(0, "ATTRIB");
    group(8, layer);
    group(62, a.colour);
    point(10, a.at);
    group(40, a.height);
    group(1, a.value);
    group(2, a.tag);
    group(70, 0);
    group(72, 1);
    point(11, a.at);
  }
  group(0, "SEQEND");
  group(8, layer);
}

}  // namespace orvanta::town
