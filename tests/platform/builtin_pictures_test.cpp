// The built-in pictures tell apart by shape, not only by colour: object
// types in black and white print, the toolbar's buttons at a glance.
#include <QIcon>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

#include "settings/object_types.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "support/qt_test_support.h"

using namespace orvanta;

namespace {

// Which pixels a picture covers, on a canvas of w x h from its top left.
std::vector<bool> coverage(const QImage& picture, bool keyed, int w, int h) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = image.pixel(0, image.height() - 1);
  std::vector<bool> mask(static_cast<size_t>(w * h));
  for (int y = 0; y < std::min(h, image.height()); ++y)
    for (int x = 0; x < std::min(w, image.width()); ++x) {
      const QRgb c = image.pixel(x, y);
      mask[static_cast<size_t>(y * w + x)] = keyed ? c != key : qAlpha(c) >= 128;
    }
  return mask;
}

// Share of the pixels either covers that only one of them covers. One glyph
// in two colours gives 0, a bus and a train both seen from the front 0.1;
// two vehicles seen from the side in outlines of their own give 0.23 and up.
double shapeDistance(const std::vector<bool>& a, const std::vector<bool>& b) {
  int either = 0, one = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    either += a[i] || b[i];
    one += a[i] != b[i];
  }
  return either ? static_cast<double>(one) / either : 0;
}

TEST(BuiltinPictures, ObjectTypesDifferPairwiseInShape) {
  std::vector<std::string> names;
  for (const PredefinedType& t : PredefinedTypes()) names.push_back(t.bitmapName);
  names.push_back(kDefaultPictureName);
  std::vector<std::vector<bool>> masks;
  for (const std::string& name : names) {
    ASSERT_TRUE(HasBuiltinBitmap(name)) << name;
    masks.push_back(coverage(BuiltinBitmap(name), true, 34, 30));
  }
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      EXPECT_GE(shapeDistance(masks[i], masks[j]), 0.2) << names[i] << " and " << names[j];
}

TEST(BuiltinPictures, ToolbarGlyphsDifferPairwise) {
  test::ScopedDataDir data;
  Tzelmap map(nullptr);
  std::vector<std::vector<bool>> masks;
  const auto buttons = map.toolbarButtons();
  for (QToolButton* b : buttons) masks.push_back(coverage(b->icon().pixmap(20, 20).toImage(), false, 20, 20));
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_GE(shapeDistance(masks[i], masks[j]), 0.3)
          << buttons[i]->toolTip().toStdString() << " and " << buttons[j]->toolTip().toStdString();
}

}  // namespace
