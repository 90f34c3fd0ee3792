// The window tests need one application object for the whole run; without a display they draw
// off screen, and their settings go to a folder of the run's own, never the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "TestFiles.h"

int main(int argc, char* argv[]) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const testing_support::TempDir config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
