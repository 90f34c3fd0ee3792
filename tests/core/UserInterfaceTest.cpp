/*
 * Tests the core user-interface helpers: progress percentages, error report text and the message
 * ReportError shows, and the status-line texts for counts, durations, time left and command
 * outcomes. ReportError is checked through ScriptedUserInterface, whose messages list is read back
 * after the call.
 */
#include "core/UserInterface.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ScriptedUserInterface.h"

using testing_support::ScriptedUserInterface;

// The halves fall at odd eighths: 12.5 goes down to 12, 37.5 up to 38, 62.5 down to 62 and 87.5 up
// to 88; a total of zero gives 0.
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
  // A period is added after a letter or digit, but not after a closing "." or "!", and empty text
  // stays empty.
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

TEST(UserInterface, StatusLineTexts) {
  // Counts are grouped by thousands with spaces; a total of 0 drops the "of" part and reads
  // "found".
  EXPECT_EQ(core::CountText(1240, 10000), "1 240 of 10 000 files");
  EXPECT_EQ(core::CountText(1240, 10000, 12), "1 240 of 10 000 files, 12 s left");
  EXPECT_EQ(core::CountText(1240, 0), "1 240 files found");
  EXPECT_EQ(core::DurationText(0), "0 s");
  // Under an hour, minutes and zero-padded seconds; from an hour on, hours and padded minutes, so
  // 3720 s is 1 h 02 min.
  EXPECT_EQ(core::DurationText(185), "3 min 05 s");
  EXPECT_EQ(core::DurationText(3720), "1 h 02 min");
  // At the same pace: 1 000 of 4 000 in 10 s leaves 30 s; nothing done or under a second: unknown.
  EXPECT_EQ(core::SecondsLeft(1000, 4000, 10.0), 30);
  EXPECT_EQ(core::SecondsLeft(0, 4000, 10.0), -1);
  EXPECT_EQ(core::SecondsLeft(10, 4000, 0.5), -1);
  EXPECT_EQ(core::SecondsLeft(4000, 4000, 10.0), 0);

  struct Case {
    core::TOutcome outcome;
    const char* text;
  };
  // After the first count, zero counts are left out; the unit follows the first count only; a
  // stopped run with a total gets a leading sentence, and without one "stopped" joins the command
  // name.
  const Case cases[] = {
      {{.command = "Update", .counts = {{"written", 1240}, {"unchanged", 3}, {"failed", 2}}},
       "Update: 1 240 files written, 3 unchanged, 2 failed"},
      {{.command = "Update", .counts = {{"written", 0}, {"unchanged", 5}, {"failed", 0}}},
       "Update: 0 files written, 5 unchanged"},
      {{.command = "Update",
        .stopped = true,
        .done = 1240,
        .total = 10000,
        .counts = {{"written", 1238}, {"unchanged", 2}}},
       "Stopped after 1 240 of 10 000 files. Update: 1 238 files written, 2 unchanged"},
      {{.command = "Search", .unit = "mp3 files", .stopped = true, .counts = {{"found", 12}}},
       "Search stopped: 12 mp3 files found"},
      {{.command = "Clear", .unit = "rows", .counts = {{"changed", 3}}}, "Clear: 3 rows changed"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.outcome.Text(), c.text);
}
