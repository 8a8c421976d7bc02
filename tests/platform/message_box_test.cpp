/*
 * Checks the message box and the progress form as real widgets, reading their child widgets
 * directly. One test builds a box of each listed kind and compares captions and positions. Another
 * lets a scripted responder press a button while ShowMessageBox waits, then compares the returned
 * result with the button pressed. The last steps a progress bar past its end.
 */
#include "platform/message_box.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/progress_form.h"
#include "support/qt_test_support.h"

using namespace orvanta;

TEST(MessageBox, KindsSetTheButtons) {
  // A lone button stands at x 307; with two, okBtn moves left to 215 and cancelarBtn takes 307.
  struct Case { int kind; bool two; const char* ok; const char* cancel; int okLeft; } cases[] = {
      {0, false, "Accept", "", 307}, {1, false, "Accept", "", 307}, {2, false, "Accept", "", 307},
      {3, true, "Yes", "No", 215}, {7, true, "Accept", "Cancel", 215}};
  for (const auto& c : cases) {
    TfrmZELMSGS box(nullptr, c.kind, "Text");
    EXPECT_EQ(box.okBtn->text(), c.ok) << c.kind;
    EXPECT_EQ(box.okBtn->x(), c.okLeft) << c.kind;
    EXPECT_EQ(box.cancelarBtn->isHidden(), !c.two) << c.kind;
    if (c.two) {
      EXPECT_EQ(box.cancelarBtn->text(), c.cancel);
      EXPECT_EQ(box.cancelarBtn->x(), 307);
    }
    EXPECT_FALSE(box.icon->pixmap().isNull()) << c.kind;
    EXPECT_EQ(box.windowTitle(), "Orvanta");
    EXPECT_EQ(box.size(), QSize(403, 239));
  }
}

TEST(MessageBox, ResultsAndWrappedText) {
  int seen = 0;
  test::ScriptedDialogs script([&](QDialog& d) {
    auto& box = static_cast<TfrmZELMSGS&>(d);
    EXPECT_EQ(TfrmZELMSGS::Current, &box);
    // The text is over 48 characters, so it arrives wrapped: a line break in front, a doubled one
    // in the middle, each CR shown as a line feed.
    EXPECT_EQ(box.lblMsg->text(), "\nTYPE value is not valid.\n\nGive an integer number great or equal to 200.");
    ++seen;
    return test::pressButton(d, seen == 1 ? "cancelarBtn" : "okBtn");
  });
  const char* text = "TYPE value is not valid.\rGive an integer number great or equal to 200.";
  EXPECT_EQ(ShowMessageBox(text, mkQuestion), kResultNo);
  EXPECT_EQ(ShowMessageBox(text, mkQuestion), kResultYes);
  EXPECT_EQ(TfrmZELMSGS::Current, nullptr);
}

TEST(ProgressForm, BarCyclesAtItsEnd) {
  TfrmProBar form;
  form.MaxSteps = 0;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Procesando datos...");
  EXPECT_EQ(form.copyPBar->maximum(), 100);
  form.StepProgress(99);
  EXPECT_EQ(form.copyPBar->value(), 99);
  // 99 + 1 reaches the maximum of 100, and the bar starts again at 0 instead of resting full.
  form.StepProgress(1);
  EXPECT_EQ(form.copyPBar->value(), 0);
  form.SetProgressText("Loading map...");
  EXPECT_EQ(form.lblText->text(), "Loading map...");
  form.CloseProgress();
  EXPECT_FALSE(form.isVisible());

  TfrmProBar big;
  big.MaxSteps = 250;
  big.show();
  EXPECT_EQ(big.copyPBar->maximum(), 250);
}
