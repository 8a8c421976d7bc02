// Text forms of reals and points, used by entity descriptions only.
#include "dxf/geometry.h"
#include "base/number_format.h"

namespace orvanta::dxf {

std::string real_text(double v) { return formatFixed(v, 7, 3); }

std::string coord_text(const Coord3& p) {
  return "(" + formatFixed(p.x, 7, 2) + ", " + formatFixed(p.y, 7, 2) + ", " +
         formatFixed(p.z, 7, 2) + ")";
}

}  // namespace orvanta::dxf
