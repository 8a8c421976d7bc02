// The numeric edits' filters against what an operator types, pastes and
// drops into them.
#include "platform/key_filters.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvanta;

TEST(KeyFilters, TypedPastedAndDroppedTextKeepsOnlyItsCharacters) {
  struct Case {
    KeyFilterKind kind;
    const char* text;
    const char* typed;  // what typing it leaves
    bool pasteTaken;    // pasted or dropped as a whole, or refused as a whole
  };
  const Case cases[] = {
      {KeyFilterKind::Digits, "4444", "4444", true},
      {KeyFilterKind::Digits, "12ab", "12", false},
      {KeyFilterKind::Digits, "-5", "5", false},
      {KeyFilterKind::Digits, "1.5", "15", false},
      {KeyFilterKind::DigitsAndDot, "10.0.0.1", "10.0.0.1", true},
      {KeyFilterKind::DigitsAndDot, "10.0.0.x", "10.0.0.", false},
  };
  for (const Case& c : cases) {
    QLineEdit edit;
    InstallKeyFilter(&edit, c.kind);
    QTest::keyClicks(&edit, c.text);
    EXPECT_EQ(edit.text(), c.typed) << c.text;

    edit.setText("7");
    edit.end(false);
    QApplication::clipboard()->setText(c.text);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), c.pasteTaken ? QString("7") + c.text : QString("7")) << "pasted " << c.text;

    // A drop inserts the way a paste does.
    edit.setText("7");
    edit.end(false);
    edit.insert(c.text);
    EXPECT_EQ(edit.text(), c.pasteTaken ? QString("7") + c.text : QString("7")) << "dropped " << c.text;
  }
}
