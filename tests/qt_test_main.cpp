// The Qt tests run real widgets on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/modal.h"

namespace {
// A dialog responder left behind by a failed test must not answer the next
// test's dialogs.
class ResetResponders : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    orvanta::modal::setDialogResponder(nullptr);
    orvanta::modal::setFileResponder(nullptr);
  }
};
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // Test programs may run side by side: the replay's loopback pair takes
  // ports the system picks.
  qputenv("ORVANTA_LOOPBACK_PORTS", "0,0");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetResponders);
  return RUN_ALL_TESTS();
}
