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
