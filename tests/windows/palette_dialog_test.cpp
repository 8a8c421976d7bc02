/*
 * Runs the colour dialog as an operator would: a script registered before modal::exec acts on the
 * open dialog, and PaletteColor is read after it closes. A click on the chart changes the three
 * texts, and the accept button takes its result from the decimal one.
 */
#include "windows/palette_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "windows/palette_chart.h"
#include "support/qt_test_support.h"

using namespace orvanta;

TEST(PaletteDialog, OpensOnTheInitialColourAndPicksFromTheChart) {
  struct Case {
    int32_t initial;
    // A null QPoint stands for no click, so the pixel (0, 0) can't be used as a click in this
    // table.
    QPoint click;         // on the chart; none: accept without picking
    const char* button;
    // Cancel gives -1 even after a pick: the fourth case shows 255 in the texts and still returns
    // -1.
    int32_t result;
    const char* decimal, *rgb, *hex;  // shown before the button
  } cases[] = {
      {0xFFFFFF, {}, "aceptarBtn", 0xFFFFFF, "16777215", "R 255 G 255 B 255", "FFFFFF"},
      {0xFFFFFF, {6, 53}, "aceptarBtn", 255, "255", "R 255 G 0 B 0", "FF0000"},   // pure red, hue 10
      {0x123456, {}, "aceptarBtn", 0x123456, "1193046", "R 86 G 52 B 18", "563412"},
      {0x123456, {6, 53}, "cancelBtn", -1, "255", "R 255 G 0 B 0", "FF0000"},
      {0xFFFFFF, {200, 150}, "aceptarBtn", 0xD8E9EC, "14215660", "R 236 G 233 B 216", "ECE9D8"},  // between cells
  };
  for (const Case& c : cases) {
    TfrmPaleta palette(nullptr, c.initial);
    // Before it is shown, the texts of white.
    EXPECT_EQ(palette.Edit1->text(), "16777215");
    test::ScriptedDialogs script([&](QDialog& d) {
      auto& p = static_cast<TfrmPaleta&>(d);
      EXPECT_EQ(p.windowTitle(), "Color table");
      EXPECT_EQ(p.size(), QSize(352, 286));
      EXPECT_EQ(p.focusWidget(), p.edmagic);
      if (!c.click.isNull()) QTest::mouseClick(p.Image1, Qt::LeftButton, {}, c.click);
      EXPECT_EQ(p.Edit1->text(), c.decimal);
      EXPECT_EQ(p.Edit2->text(), c.rgb);
      EXPECT_EQ(p.Edit3->text(), c.hex);
      return test::pressButton(d, c.button);
    });
    modal::exec(palette);
    EXPECT_EQ(palette.PaletteColor, c.result) << c.decimal;
  }
}

TEST(PaletteDialog, TheChartShowsTheDxfColours) {
  TfrmPaleta palette(nullptr, 0xFFFFFF);
  const QImage& chart = palette.Chart();
  ASSERT_EQ(chart.size(), QSize(kChartWidth, kChartHeight));
  for (const ChartCell& cell : PaletteChartCells()) {
    const QColor at = chart.pixelColor(cell.x + cell.width / 2, cell.y + cell.height / 2);
    // Packs the pixel with red lowest to match the cells' 0x00BBGGRR; QColor's own rgb() has red
    // and blue the other way round. Sampling the middle of a cell keeps clear of its edges.
    EXPECT_EQ(static_cast<uint32_t>(at.red() | at.green() << 8 | at.blue() << 16), cell.colour) << cell.colourIndex;
  }
}

// The text is set directly, past the chart, and is parsed on accept. The initial 0xFF is not used
// as a fallback, so the caller gets the same -1 as after a cancel.
TEST(PaletteDialog, JunkInTheDecimalTextGivesMinusOne) {
  TfrmPaleta palette(nullptr, 0xFF);
  test::ScriptedDialogs script([&](QDialog& d) {
    static_cast<TfrmPaleta&>(d).Edit1->setText("12x");
    return test::pressButton(d, "aceptarBtn");
  });
  modal::exec(palette);
  EXPECT_EQ(palette.PaletteColor, -1);
}
