#include "core/UserInterface.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ScriptedUserInterface.h"

using testing_support::ScriptedUserInterface;

TEST(UserInterface, ProgressRoundsHalvesToTheEvenNeighbour) {
  const int eight[] = {12, 25, 38, 50, 62, 75, 88, 100};
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(core::ProgressValue(r, 8), eight[r - 1]) << r;
  EXPECT_EQ(core::ProgressValue(1, 40), 2);  // 2.5
  EXPECT_EQ(core::ProgressValue(3, 40), 8);  // 7.5
  EXPECT_EQ(core::ProgressValue(1, 3), 33);
  EXPECT_EQ(core::ProgressValue(2, 3), 67);
  EXPECT_EQ(core::ProgressValue(10005, 10005), 100);
  EXPECT_EQ(core::ProgressValue(1, 0), 0);
}

TEST(UserInterface, ErrorReport) {
  EXPECT_EQ(core::ErrorReportText("File access denied"), "File access denied.");
  EXPECT_EQ(core::ErrorReportText("Done."), "Done.");
  EXPECT_EQ(core::ErrorReportText("Really !"), "Really !");  // "!" is below "."
  EXPECT_EQ(core::ErrorReportText("I/O error 5"), "I/O error 5.");
  EXPECT_EQ(core::ErrorReportText(""), "");

  ScriptedUserInterface ui;
  core::ReportError(ui, std::runtime_error("Invalid filename"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Invalid filename.");
  EXPECT_EQ(ui.messages[0].caption, "Tessaline v.1.0.");
  EXPECT_EQ(ui.messages[0].buttons, core::TButtons::OK);
  EXPECT_EQ(ui.messages[0].icon, core::TIcon::Error);
}
