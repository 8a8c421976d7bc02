// The core tests: no display, no Qt.
#include <gtest/gtest.h>

#include "support/global_state.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  orvanta::test::RestoreGlobals::Install();
  return RUN_ALL_TESTS();
}
