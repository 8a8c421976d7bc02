// Small drawings, each pinning one way real drawings are drawn, rendered by
// orvanta-render (the control's own loading and painting) and compared with
// a reference picture kept beside them. A few pixels may differ: what is
// compared is where ink lies and its colour, within a pixel.
//
// ORVANTA_UPDATE_REFERENCES=1 writes the references anew from what is drawn;
// look at every one before keeping it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "support/reference_pictures.h"

using orvanta::test::inkCount;
using orvanta::test::matchedShare;
using orvanta::test::sameColour;

namespace {

// The closing slash matters: file names are appended directly.
const std::string kRenderDir = std::string(ORVANTA_FIXTURES_DIR) + "/dxf/render/";

struct RenderCase {
  const char* drawing;     // under dxf/render/
  const char* background;  // RRGGBB
  const char* reference;   // PNG under dxf/render/
  // Handed to the tool as --fill-closed; a case that names only three values gets "1".
  const char* fillClosed = "1";
};

// Draws one case in a separate process and reads back the picture it wrote. ASSERT macros need a
// function returning void, so a failure is recorded with ADD_FAILURE and a null image tells the
// caller to stop.
QImage render(const RenderCase& c, const QString& out) {
  QProcess tool;
  tool.start(ORVANTA_RENDER_TOOL, {QString::fromStdString(kRenderDir + c.drawing), out, "--size", "240x180",
                                   "--background", c.background, "--fill-closed", c.fillClosed});
  // waitForFinished is false both when the tool never started and when it runs past a minute, so
  // the exit code is looked at only after a finished run.
  if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
    ADD_FAILURE() << c.drawing << ": " << tool.readAllStandardError().toStdString();
    return {};
  }
  // RGB32 makes every pixel opaque, which lets the comparison use a background with 0xFF in its
  // top byte. A missing or unreadable file stays null through the conversion.
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

class DrawnAsReference : public ::testing::TestWithParam<RenderCase> {};

TEST_P(DrawnAsReference, InkMatchesTheReference) {
  const RenderCase& c = GetParam();
  // The folder goes when the test ends; the picture is already in memory by then, so only render
  // needs the file.
  QTemporaryDir dir;
  const QString out = dir.filePath("out.png");
  const QImage ours = render(c, out);
  ASSERT_FALSE(ours.isNull());
  const QString referencePath = QString::fromStdString(kRenderDir + c.reference);
  // Any value switches this on, "0" included. The skip ends the test before the comparison, so
  // such a run checks no picture against its reference.
  if (std::getenv("ORVANTA_UPDATE_REFERENCES")) {
    ASSERT_TRUE(ours.save(referencePath, "PNG"));
    GTEST_SKIP() << "reference written: " << c.reference;
  }
  const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull()) << c.reference;
  ASSERT_EQ(ours.size(), reference.size());
  // "202060" becomes 0xFF202060, the opaque form that the converted pixels have.
  const QRgb background = 0xFF000000 | std::stoul(c.background, nullptr, 16);
  EXPECT_GT(inkCount(reference, background), 0) << "a reference with nothing drawn pins nothing";
  // The share is taken both ways because one direction alone would miss half the faults: this one
  // finds extra ink, the next finds ink that is lacking. Each lets up to 2 in 100 go unmatched.
  EXPECT_GE(matchedShare(ours, reference, background), 0.98) << "ink where the reference has none";
  EXPECT_GE(matchedShare(reference, ours, background), 0.98) << "the reference's ink is missing";
}

// Test names must be unique and may not hold dashes or dots. The reference names the case since
// drawings repeat: "colour7-on-white.png" gives "colour7_on_white".
std::string caseName(const ::testing::TestParamInfo<RenderCase>& info) {
  std::string name = info.param.reference;
  name = name.substr(0, name.find('.'));
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// Each row needs a reference of its own, because it supplies the test name and is the file written
// on an update. closed-shapes.dxf appears twice to cover both fill settings.
INSTANTIATE_TEST_SUITE_P(Fixtures, DrawnAsReference,
                         ::testing::Values(RenderCase{"colour7.dxf", "FFFFFF", "colour7-on-white.png"},
                                           RenderCase{"colour7.dxf", "000000", "colour7-on-black.png"},
                                           RenderCase{"colour7.dxf", "202060", "colour7-on-dark-blue.png"},
                                           RenderCase{"extents-missing.dxf", "FFFFFF", "extents-missing.png"},
                                           RenderCase{"extents-unset.dxf", "FFFFFF", "extents-unset.png"},
                                           RenderCase{"forward-blocks.dxf", "FFFFFF", "forward-blocks.png"},
                                           RenderCase{"circles.dxf", "FFFFFF", "circles.png"},
                                           RenderCase{"solids-and-hidden.dxf", "FFFFFF", "solids-and-hidden.png"},
                                           RenderCase{"polyline-shapes.dxf", "FFFFFF", "polyline-shapes.png"},
                                           RenderCase{"texts.dxf", "FFFFFF", "texts.png"},
                                           RenderCase{"closed-shapes.dxf", "FFFFFF", "closed-shapes-filled.png"},
                                           RenderCase{"closed-shapes.dxf", "FFFFFF", "closed-shapes-outlined.png", "0"},
                                           RenderCase{"deep-chain.dxf", "FFFFFF", "deep-chain.png"},
                                           RenderCase{"later-entities.dxf", "FFFFFF", "later-entities.png"},
                                           RenderCase{"later-entities.dxf", "000000", "later-entities-on-black.png"}),
                         caseName);

// A map it cannot load ends the tool with the control's message, where a
// message box would wait for an answer nobody gives.
TEST(RenderTool, AMapThatCannotBeLoadedEndsWithItsMessage) {
  orvanta::test::ScopedDataDir data;
  const std::string junk = data.file("junk");
  orvanta::writeTextLines(junk, {"not an image and not a drawing"});
  QProcess tool;
  tool.start(ORVANTA_RENDER_TOOL, {QString::fromStdString(junk), QString::fromStdString(data.file("out.png"))});
  // A tool stuck waiting for an answer fails here after a minute instead of hanging the run.
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 1);
  const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
  // Only a fragment is looked for, so the words around it may change.
  EXPECT_TRUE(errors.contains("be loaded")) << errors.toStdString();
}

// Colour 7 follows the background when the operator changes it: the
// palette stays, the pen changes.
TEST(ForegroundColour, FollowsTheControlsBackground) {
  // Declared before map, so the control is destroyed first and the data folder outlasts it.
  orvanta::test::ScopedDataDir data;
  orvanta::writeTextLines(data.file("orvanta.cfg"), {"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
  auto map = std::make_unique<orvanta::Tzelmap>(nullptr);
  map->OpenMap(kRenderDir + "colour7.dxf", 1, -1, true);
  // The scene is asked for its kind and view only after this wait, since the load may still be
  // under way when OpenMap returns.
  map->WaitForMapLoad();
  ASSERT_EQ(static_cast<int32_t>(map->Scene().Kind()), 1);
  // A point on the colour 7 line from (10, 10) to (90, 10).
  int32_t x = 0, y = 0;
  // Halfway along the line, away from its ends. The screen position is worked out once and serves
  // both checks, so the view must not move between them.
  ASSERT_TRUE(map->Scene().View().VectorToScreen(50, 10, x, y));
  // The line is level, so rounding can shift it a row up or down; three pixels in one column are
  // tried and the first that differs from the background is returned. Finding none gives 0, whose
  // zero alpha keeps it from passing for opaque black.
  auto inkNear = [&] {
    const QImage& picture = map->Picture()->canvas();
    for (int dy = -1; dy <= 1; ++dy) {
      const QRgb c = picture.pixel(x, y + dy);
      // Background() keeps red in the low byte while QRgb keeps blue there, so the outer bytes are
      // swapped: 0x602020 becomes 0xFF202060. It is read afresh on each call and so follows the
      // change made below.
      if (!sameColour(c, 0xFF000000 | ((map->Scene().Background() & 0xFF) << 16) | (map->Scene().Background() & 0xFF00) |
                             ((map->Scene().Background() >> 16) & 0xFF)))
        return c;
    }
    return QRgb(0);
  };
  map->RedrawScene();
  EXPECT_EQ(inkNear(), QColor(Qt::black).rgb()) << "black on the default white";
  map->Scene().SetBackground(0x000000);
  // The picture is drawn again before it is sampled, so the second check sees the pen chosen for
  // the new background.
  map->RedrawScene();
  EXPECT_EQ(inkNear(), QColor(Qt::white).rgb()) << "white on black";
}

}  // namespace
