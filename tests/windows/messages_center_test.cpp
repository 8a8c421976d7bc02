#include "windows/messages_center.h"

#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvanta;

TEST(MessagesCenter, NoRepeatOnlyAgainstTheLastLine) {
  TfrmMsgsBox box(nullptr);
  for (int i = 0; i < 10; ++i) box.AddMessage("Overtaking: car - gate", true);
  EXPECT_EQ(box.lineCount(), 1);
  box.AddMessage("IP: 1.2.3.4  hello", false);
  box.AddMessage("IP: 1.2.3.4  hello", false);  // ordinary messages always append
  box.AddMessage("Overtaking: car - gate", true);
  EXPECT_EQ(box.Text(),
            "Overtaking: car - gate\nIP: 1.2.3.4  hello\nIP: 1.2.3.4  hello\nOvertaking: car - gate");

  box.cleanBtn->click();
  EXPECT_TRUE(box.Text().isEmpty());
  box.AddMessage("Overtaking: car - gate", true);  // nothing left to repeat
  EXPECT_EQ(box.lineCount(), 1);
}

TEST(MessagesCenter, CloseHidesAndKeepsTheLines) {
  TfrmMsgsBox box(nullptr);
  box.ShowWindow();
  EXPECT_TRUE(box.isVisible());
  EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
  box.AddMessage("one", false);
  box.closeBtn->click();
  EXPECT_FALSE(box.isVisible());
  box.ShowWindow();
  box.AddMessage("two", false);
  EXPECT_EQ(box.Text(), "one\ntwo");
}

// A flood of alerts keeps only the newest lines, whether they reach the
// window in one frame or in many.
TEST(MessagesCenter, KeepsTheLastTenThousandLines) {
  TfrmMsgsBox box(nullptr);
  for (int i = 0; i < 25000; ++i) {
    box.AddMessage("line " + std::to_string(i), false);
    if (i == 12000) box.Text();  // a frame in between
  }
  const QStringList lines = box.Text().split('\n');
  EXPECT_EQ(box.lineCount(), TfrmMsgsBox::kMaxLines);
  ASSERT_EQ(lines.size(), TfrmMsgsBox::kMaxLines);
  EXPECT_EQ(lines.front(), "line 15000");
  EXPECT_EQ(lines.back(), "line 24999");
}
