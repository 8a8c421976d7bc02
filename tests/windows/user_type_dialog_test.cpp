/*
 * Drives the user type dialog with scripted key strokes and clicks, and checks what it leaves in
 * UserType and UserTypeName once it is accepted or cancelled.
 */
#include "windows/user_type_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "support/qt_test_support.h"

using namespace orvanta;

TEST(UserTypeDialog, RefusesBelow200AndNamesBlankDescriptions) {
  std::vector<std::string> messages;
  int step = 0;
  test::ScriptedDialogs script([&](QDialog& d) {
    // The refusal's message box comes through this same handler while the dialog is still open, so
    // it has to be told apart before the static_cast below.
    if (auto* box = qobject_cast<TfrmZELMSGS*>(&d)) {
      messages.push_back(box->lblMsg->text().toStdString());
      return test::pressButton(d, "okBtn");
    }
    auto& dlg = static_cast<Tfrmuserobj&>(d);
    EXPECT_EQ(dlg.UserType, -1);
    ++step;
    if (step == 1) {
      QTest::keyClicks(dlg.edid, "1a9-9");  // letters and signs are dropped
      EXPECT_EQ(dlg.edid->text(), "199");
      dlg.aceptarBtn->click();  // refused, stays open
      // A result of 0 shows that the refused click did not accept the dialog.
      EXPECT_EQ(dlg.result(), 0);
      dlg.edid->setText("200");
      dlg.aceptarBtn->click();
      // The click on 200 has already closed the dialog, so its own result is handed back.
      return dlg.result();
    }
    dlg.edid->setText("250");
    return test::pressButton(d, "cancelBtn");
  });

  Tfrmuserobj first(nullptr);
  modal::exec(first);
  EXPECT_EQ(first.UserType, 200);
  EXPECT_EQ(first.UserTypeName, "TYPE_200");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "\nTYPE value is not valid.\n\nGive an integer number great or equal to 200.");

  Tfrmuserobj second(nullptr);
  modal::exec(second);
  EXPECT_EQ(second.UserType, -1);
  EXPECT_TRUE(second.UserTypeName.empty());
}
