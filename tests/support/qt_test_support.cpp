/*
 * Finds and clicks dialog buttons for tests.
 */
#include "support/qt_test_support.h"

#include <gtest/gtest.h>

namespace orvanta::test {

int pressButton(QDialog& dialog, const char* objectName) {
  auto* button = dialog.findChild<QAbstractButton*>(objectName);
  EXPECT_NE(button, nullptr) << objectName;
  // EXPECT_NE records a failure but carries on, so null can reach here.
  if (button) button->click();
  return dialog.result();
}

}  // namespace orvanta::test
