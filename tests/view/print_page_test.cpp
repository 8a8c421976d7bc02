/*
 * Checks the printed page: which two header lines the map, replay and session state produce, where
 * those lines and the map picture are laid out, and the rounding division behind the picture's
 * height.
 */
#include "view/print_page.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(PrintPage, HeaderLinesInEveryState) {
  struct Case {
    std::string map;
    bool replay;
    bool session;
    std::string first, second;
  } cases[] = {
      {"", false, false, "Mapa: ", "No se est\xE1 grabando la sesi\xF3n actual."},
      {"/d/plan.dxf", false, true, "Mapa: /d/plan.dxf", "Sesion: /d/S1.REC"},
      {"/d/plan.dxf", true, true, "Mapa: /d/plan.dxf", "Reproduciendo sesion: /d/old.REC"},
      {"/d/plan.dxf", true, false, "Mapa: /d/plan.dxf", "Reproduciendo sesion: /d/old.REC"},
  };
  // Replay outranks a running session: the last two rows differ in `session` alone and expect the
  // same line.
  for (const Case& c : cases) {
    const PrintHeader h = PrintHeaderLines(c.map, c.replay, "/d/old.REC", c.session, "/d/S1.REC");
    EXPECT_EQ(h.mapLine, c.first);
    EXPECT_EQ(h.sessionLine, c.second);
  }
}

TEST(PrintPage, PictureScaledToThePageWidth) {
  // An 800x600 control gives an 800x560 capture.
  PrintLayout layout = LayoutPrintPage(4800, 800, 600 - kPrintBottomStrip);
  EXPECT_EQ(layout.mapLineX, 15);
  EXPECT_EQ(layout.mapLineY, 100);
  EXPECT_EQ(layout.sessionLineX, 15);
  EXPECT_EQ(layout.sessionLineY, 250);
  EXPECT_EQ(layout.picture, (PrintRect{10, 450, 4790, 3353}));

  // The picture is 10 narrower than the page and keeps the capture's shape: 1 * 1000 / 3 gives 333
  // and 2 * 1000 / 3 gives 667.
  EXPECT_EQ(LayoutPrintPage(1010, 3, 1).picture, (PrintRect{10, 450, 1000, 333}));
  EXPECT_EQ(LayoutPrintPage(1010, 3, 2).picture, (PrintRect{10, 450, 1000, 667}));
  EXPECT_EQ(LayoutPrintPage(4800, 0, 560).picture.width, 0);
  EXPECT_EQ(LayoutPrintPage(5, 800, 560).picture.width, 0);
}

TEST(PrintPage, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, result;
  } cases[] = {{560, 4790, 800, 3353}, {1, 1, 2, 1},     {3, 1, 2, 2},        {-3, 1, 2, -2},
               {5, 1, -2, -3},         {7, 1, 3, 2},     {8, 1, 3, 3},        {1, 1, 0, -1},
               {INT32_MAX, 2, 1, -1},  {INT32_MAX, 2, 2, INT32_MAX}};
  // A zero divisor or a result beyond 32 bits gives -1. INT32_MAX * 2 / 2 still fits, so the
  // product needs more than 32 bits on the way.
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}
