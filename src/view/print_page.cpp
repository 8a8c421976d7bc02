/*
 * Makes the two header texts of a printed map page and the rectangle for its picture, which keeps
 * the capture's proportions through MulDiv.
 */
#include "view/print_page.h"
#include "base/cp1252.h"

#include <cstdlib>
#include <limits>

namespace orvanta {

PrintHeader PrintHeaderLines(const std::string& currentMap, bool replayActive, const std::string& replayFile,
                             bool sessionLogActive, const std::string& sessionFile) {
  PrintHeader h;
  h.mapLine = "Mapa: " + cp1252::shownName(currentMap);
  if (replayActive)
    h.sessionLine = "Reproduciendo sesion: " + cp1252::shownName(replayFile);
  else if (sessionLogActive)
    h.sessionLine = "Sesion: " + cp1252::shownName(sessionFile);
  else
    h.sessionLine = "No se est\xE1 grabando la sesi\xF3n actual.";
  return h;
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  // Half the divisor is added before dividing: 7 * 1 / 2 becomes (7 + 1) / 2 = 4, and -7 gives -4.
  const int64_t half = std::llabs(c) / 2;
  // Round the magnitude, then put the sign back.
  const bool negative = (product < 0) != (c < 0);
  const int64_t q = (std::llabs(product) + half) / std::llabs(c);
  const int64_t result = negative ? -q : q;
  if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(result);
}

PrintLayout LayoutPrintPage(int32_t pageWidth, int32_t captureWidth, int32_t captureHeight) {
  PrintLayout layout;
  const int32_t w = pageWidth - 10;
  // Keeps a zero width away from MulDiv, whose -1 would become the picture's height.
  if (w <= 0 || captureWidth <= 0 || captureHeight <= 0) {
    layout.picture = {10, 450, 0, 0};
    return layout;
  }
  // A page 4810 wide and an 800 x 600 capture give a picture 4800 wide and 600 * 4800 / 800 = 3600
  // high.
  layout.picture = {10, 450, w, MulDiv(captureHeight, w, captureWidth)};
  return layout;
}

}  // namespace orvanta
