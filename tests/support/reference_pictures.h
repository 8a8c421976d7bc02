// Comparing a rendered picture with its reference: where ink lies and its
// colour, within a pixel, so that a few pixels of antialiasing may differ.
#pragma once

#include <QImage>
#include <cstdint>
#include <cstdlib>

namespace orvanta::test {

inline bool sameColour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
         std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// Share of the ink of `from` that has ink of the same colour within one
// pixel in `to`; 1 when `from` has none.
inline double matchedShare(const QImage& from, const QImage& to, QRgb background) {
  int64_t ink = 0, matched = 0;
  for (int y = 0; y < from.height(); ++y) {
    for (int x = 0; x < from.width(); ++x) {
      const QRgb c = from.pixel(x, y);
      if (sameColour(c, background)) continue;
      ++ink;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int tx = x + dx, ty = y + dy;
          found = tx >= 0 && ty >= 0 && tx < to.width() && ty < to.height() && sameColour(to.pixel(tx, ty), c);
        }
      matched += found;
    }
  }
  return ink == 0 ? 1.0 : static_cast<double>(matched) / static_cast<double>(ink);
}

inline int64_t inkCount(const QImage& image, QRgb background) {
  int64_t ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += !sameColour(image.pixel(x, y), background);
  return ink;
}

}  // namespace orvanta::test
