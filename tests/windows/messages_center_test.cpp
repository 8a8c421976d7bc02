/*
 * Checks the message window through its public calls and buttons: lines go in with AddMessage and
 * are read back with Text, lineCount and lastLine. The flag given to AddMessage decides whether a
 * text equal to the last line is dropped. ApplyViewOptions sets the time stamps and the opening
 * place, so the tests call it before they add lines or open the window. The placement tests work
 * through ShowWindow and closeBtn, and the last one carries a position from one window to the next
 * through the view options file.
 */
#include "windows/messages_center.h"

#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "settings/view_options.h"
#include "base/data_folder.h"
#include "support/qt_test_support.h"

using namespace orvanta;

TEST(MessagesCenter, NoRepeatOnlyAgainstTheLastLine) {
  TfrmMsgsBox box(nullptr);
  for (int i = 0; i < 10; ++i) box.AddMessage("Overtaking: car - gate", true);
  EXPECT_EQ(box.lineCount(), 1);
  box.AddMessage("IP: 1.2.3.4  hello", false);
  box.AddMessage("IP: 1.2.3.4  hello", false);  // ordinary messages always append
  box.AddMessage("Overtaking: car - gate", true);
  // The second overtaking alert is kept although the same text stands first, because the line just
  // before it is a different one.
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
    // Reading here, with 12001 lines added, splits the flood in two. The oldest line left at the
    // end must still be 25000 - 10000 = 15000.
    if (i == 12000) box.Text();  // a frame in between
  }
  const QStringList lines = box.Text().split('\n');
  EXPECT_EQ(box.lineCount(), TfrmMsgsBox::kMaxLines);
  ASSERT_EQ(lines.size(), TfrmMsgsBox::kMaxLines);
  EXPECT_EQ(lines.front(), "line 15000");
  EXPECT_EQ(lines.back(), "line 24999");
}

// With time stamps on, every line shown begins with the time it came; the
// no-repeat rule still compares the texts alone.
TEST(MessagesCenter, TimeStampsWhenAskedForAndTheNoRepeatRuleIgnoresThem) {
  for (const bool stamps : {false, true}) {
    SCOPED_TRACE(stamps);
    ViewOptions view;
    view.timeStamps = stamps;
    TfrmMsgsBox box(nullptr);
    box.ApplyViewOptions(view);
    for (int i = 0; i < 10; ++i) box.AddMessage("Overtaking: car - gate", true);
    box.AddMessage("IP: 1.2.3.4  hello", false);
    box.AddMessage("IP: 1.2.3.4  hello", false);
    box.AddMessage("Overtaking: car - gate", true);
    EXPECT_EQ(box.lastLine(), "Overtaking: car - gate");
    // Empty with stamps off, so one pattern serves both runs. Its anchors make it cover the whole
    // text, so a missing or extra line fails.
    const QString stamp = stamps ? R"(\d\d:\d\d:\d\d )" : "";
    const QRegularExpression lines("^" + stamp + "Overtaking: car - gate\n" + stamp + "IP: 1\\.2\\.3\\.4  hello\n" +
                                   stamp + "IP: 1\\.2\\.3\\.4  hello\n" + stamp + "Overtaking: car - gate$");
    EXPECT_TRUE(lines.match(box.Text()).hasMatch()) << box.Text().toStdString();
  }
}

// "Below the map": under its owner every time it opens, kept on the screen.
TEST(MessagesCenter, BelowTheMapOpensUnderItsOwnerOnTheScreen) {
  ViewOptions view;
  view.centerPlace = ViewOptions::CenterPlace::BelowMap;
  QWidget owner;
  owner.show();
  const QRect room = owner.screen()->availableGeometry();
  TfrmMsgsBox box(&owner);
  box.ApplyViewOptions(view);
  struct Case {
    const char* name;
    QRect ownerGeometry;
    QPoint expected;
  };
  // The box is centred under its owner: 100 + 400 / 2 = 300, less 296, and 20 + 200 = 220 for the
  // top. At the bottom there is no room below, so the box, 101 high, moves up to end at the
  // screen's last row; the + 1 is there because QRect::bottom() is that row itself. At the left,
  // 100 - 296 would be off the screen, so x stops at the screen's edge.
  const std::vector<Case> cases = {
      {"room below", QRect(room.left() + 100, room.top() + 20, 400, 200), QPoint(room.left() + 300 - 296, room.top() + 220)},
      {"at the bottom", QRect(room.left() + 100, room.bottom() - 150, 700, 150),
       QPoint(room.left() + 450 - 296, room.bottom() + 1 - 101)},
      {"at the left", QRect(room.left(), room.top() + 20, 200, 100), QPoint(room.left(), room.top() + 120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.setGeometry(c.ownerGeometry);
    box.ShowWindow();
    EXPECT_EQ(box.pos(), c.expected);
    box.closeBtn->click();
  }
}

// "Where left": the place the operator dragged it to is kept in the view
// options file when it closes, and it opens there next time.
TEST(MessagesCenter, WhereLeftOpensWhereTheOperatorLeftIt) {
  test::ScopedDataDir data;
  const std::string viewFile = MakeFilePaths(data.path()).ViewOptionsFile;
  ViewOptions view;
  view.centerPlace = ViewOptions::CenterPlace::WhereLeft;
  QWidget owner;
  owner.setGeometry(50, 50, 700, 300);
  owner.show();
  {
    TfrmMsgsBox box(&owner, viewFile);
    box.ApplyViewOptions(view);
    box.ShowWindow();
    const QPoint centred = owner.mapToGlobal(owner.rect().center()) - box.rect().center();
    EXPECT_EQ(box.pos(), centred) << "nowhere left yet: over the map";
    // The drag runs from (300, 15) to (340, 45) in the box's own coordinates, which must move it
    // by (40, 30).
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(300, 15));
    QTest::mouseMove(&box, QPoint(340, 45));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(340, 45));
    ASSERT_EQ(box.pos(), centred + QPoint(40, 30));
    box.closeBtn->click();
    // Read while the box still exists, so the place must have been written by the close and not by
    // the destructor.
    const ViewOptions stored = ReadViewOptions(viewFile);
    EXPECT_EQ(QPoint(stored.centerX, stored.centerY), centred + QPoint(40, 30));
    EXPECT_EQ(stored.centerPlace, ViewOptions::CenterPlace::WhereLeft);
  }
  view = ReadViewOptions(viewFile);
  TfrmMsgsBox next(&owner, viewFile);
  next.ApplyViewOptions(view);
  next.ShowWindow();
  EXPECT_EQ(next.pos(), QPoint(view.centerX, view.centerY));
}
