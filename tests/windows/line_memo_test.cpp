// The memo of the messages center and the communicate window, on the
// offscreen platform: where the view goes as lines arrive, and what the
// operator selects and copies.
#include "windows/line_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct Memo {
  LineMemo memo{100, nullptr};
  Memo() {
    memo.resize(300, 5 * memo.fontMetrics().lineSpacing() + 2 * memo.frameWidth());
    memo.show();
  }
  void add(int from, int to) {
    for (int i = from; i < to; ++i) memo.AddLine("line " + QString::number(i));
    // The view catches up at the next frame.
    auto* frame = memo.findChild<QTimer*>("frame", Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isActive(); }));
  }
  QScrollBar& bar() { return *memo.verticalScrollBar(); }
  // The line at the top of the view.
  std::string top() { return memo.Lines().at(bar().value()).toStdString(); }
  void click(int row, Qt::KeyboardModifiers keys = {}) {
    const int y = row * memo.fontMetrics().lineSpacing() + 2;
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, keys, QPoint(20, y));
  }
};

TEST(LineMemo, FollowsTheNewestLineUnlessScrolledUpThenKeepsTheLinesInView) {
  Memo m;
  m.add(0, 50);
  EXPECT_EQ(m.bar().value(), m.bar().maximum());
  EXPECT_EQ(m.memo.Lines().back(), "line 49");

  m.bar().setValue(40);  // the operator reads back
  m.add(50, 80);         // still room: nothing dropped
  EXPECT_EQ(m.top(), "line 40");
  m.add(80, 130);  // 30 dropped from the top, the lines read stay in view
  EXPECT_EQ(m.memo.LineCount(), 100);
  EXPECT_EQ(m.top(), "line 40");
  m.add(130, 400);  // the lines read are gone: the view stops at the oldest kept
  EXPECT_EQ(m.bar().value(), 0);
  EXPECT_EQ(m.top(), "line 300");

  m.bar().setValue(m.bar().maximum());  // back at the bottom: following again
  m.add(400, 410);
  EXPECT_EQ(m.bar().value(), m.bar().maximum());
  EXPECT_EQ(m.memo.Lines().back(), "line 409");
}

TEST(LineMemo, SelectsWholeLinesAndCopiesThem) {
  Memo m;
  m.add(0, 3);
  EXPECT_TRUE(m.memo.SelectedText().isEmpty());
  m.click(0);
  m.click(2, Qt::ShiftModifier);
  EXPECT_EQ(m.memo.SelectedText(), "line 0\nline 1\nline 2");
  m.click(1);
  EXPECT_EQ(m.memo.SelectedText(), "line 1");
  m.click(4);  // below the last line: the last line
  EXPECT_EQ(m.memo.SelectedText(), "line 2");

  QTest::keyClick(&m.memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&m.memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "line 0\nline 1\nline 2");

  // A selection whose first lines were dropped keeps the rest.
  LineMemo small(2, nullptr);
  for (const char* line : {"a", "b"}) small.AddLine(line);
  small.SelectAll();
  small.AddLine("c");
  EXPECT_EQ(small.SelectedText(), "b");
  small.Clear();
  EXPECT_TRUE(small.SelectedText().isEmpty());
  EXPECT_TRUE(small.Lines().isEmpty());
}

}  // namespace
}  // namespace orvanta
