// Writes an ASCII DXF drawing of release 12: the subset the control's reader
// understands (HEADER extents, LAYER table, BLOCKS, and LINE, CIRCLE, ARC,
// TEXT, SOLID, POLYLINE and INSERT with ATTRIBs), in a form other DXF
// programs open too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::town {

struct Pt {
  double x = 0, y = 0;
};

struct Attribute {
  std::string tag;
  std::string value;
  Pt at;  // drawn at its own position, whatever the insert's
  double height = 3;
  int colour = 7;
};

inline constexpr int kByLayer = 256;

class DxfWriter {
 public:
  struct Layer {
    std::string name;
    int colour;
  };

  // The header and the tables; layers are listed in drawing order.
  void begin(Pt extMin, Pt extMax, const std::vector<Layer>& layers);
  void beginBlocks();
  void beginBlock(const std::string& name);
  void endBlock();
  void beginEntities();  // ends the BLOCKS section
  // The last one: ENDSEC and EOF. The text of the whole drawing.
  std::string finish();

  void line(const std::string& layer, Pt a, Pt b, int colour = kByLayer);
  void circle(const std::string& layer, Pt centre, double radius, int colour = kByLayer);
  // Counter-clockwise from `startDeg` to `endDeg`.
  void arc(const std::string& layer, Pt centre, double radius, double startDeg, double endDeg,
           int colour = kByLayer);
  // Justification 0 left, 1 centre, 2 right of the base line at `at`.
  void text(const std::string& layer, Pt at, double height, std::string_view value, int justify = 1,
            int colour = kByLayer);
  void attdef(const std::string& layer, Pt at, double height, const std::string& tag, const std::string& prompt,
              int colour = kByLayer);
  // A filled triangle. Four-cornered SOLIDs are read in different corner
  // orders by different programs; triangles look the same everywhere.
  void solid(const std::string& layer, Pt a, Pt b, Pt c, int colour = kByLayer);
  // A filled axis-parallel rectangle as two triangles.
  void solidRect(const std::string& layer, Pt lo, Pt hi, int colour = kByLayer);
  void polyline(const std::string& layer, const std::vector<Pt>& points, bool closed, int colour = kByLayer);
  void insert(const std::string& layer, const std::string& block, Pt at, double rotationDeg = 0, double scale = 1,
              const std::vector<Attribute>& attributes = {});

  std::size_t entityCount() const { return entities_; }

  // Added to every point of the ENTITIES section and of the extents, so a
  // drawing made in local coordinates lands at its place in the world.
  void setOrigin(Pt origin) { origin_ = origin; }

 private:
  void group(int code, std::string_view value);
  void group(int code, double value);
  void group(int code, int value);
  void point(int code, Pt p);
  void entity(std::string_view type, const std::string& layer, int colour);

  std::string out_;
  std::size_t entities_ = 0;
  Pt origin_;
  bool inEntities_ = false;
};

// Shortest text that reads back as the value, "." as decimal separator, at
// most three decimals (millimetres are plenty for a town plan).
std::string realText(double value);

}  // namespace orvanta::town
