#pragma once
// What the core's commands need from whoever shows them: the main window, a test script or a
// console. The commands ask questions, show messages, labels and progress, and read the path
// field through it, and nothing else; so every command runs without a display.
//
// Every text is a byte string. Message texts and captions are plain ASCII; a label's text is held
// as LabelEncoding says; the path field holds the file system's own bytes.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/Columns.h"
#include "core/CommandStatus.h"

namespace core {

struct TPlanRow;

// The application's title: the window's caption and that of its error reports.
inline constexpr char AppTitle[] = "Tessaline v.1.0.";

// Buttons of a message box. YesNo always has Yes as its default button.
enum class TButtons { OK, YesNo };
enum class TIcon { None, Error };
// The button that closed a message box; Cancel when it was closed otherwise.
enum class TAnswer { OK, Yes, No, Cancel };

// Controls a command moves the keyboard focus to.
enum class TFocusTarget {
  FolderChooser,  // the button that opens the folder dialog for the path field
};

// The labels a command writes: the current row's number, artist, title and file name, and the
// number of files the last scan found.
enum class TLabel : std::uint8_t { RowNumber, Artist, Title, FileName, FoundCount };
inline constexpr int LabelCount = 5;

// How a label's text is held: as the cells it shows; the found-files count as a row number.
constexpr TCellEncoding LabelEncoding(TLabel label) {
  switch (label) {
    case TLabel::Artist:
      return CellEncoding(colArtist);
    case TLabel::Title:
      return CellEncoding(colTitle);
    case TLabel::FileName:
      return CellEncoding(colFilename);
    case TLabel::RowNumber:
    case TLabel::FoundCount:
      break;
  }
  return CellEncoding(colNumber);
}

// One progress bar per command that moves one.
enum class TProgressBar : std::uint8_t { Update, Remove, Clear, Restore, PasteToAll, CopyRename };
inline constexpr int ProgressBarCount = 6;

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;

  // A modal message box owned by the main window.
  virtual TAnswer MessageBox(const std::string& text, const std::string& caption, TButtons buttons,
                             TIcon icon) = 0;
  virtual void FocusControl(TFocusTarget target) = 0;
  virtual void SetLabel(TLabel label, const std::string& text) = 0;
  // Position 0 to 100.
  virtual void SetProgress(TProgressBar bar, int position) = 0;
  // The path field.
  virtual std::string PathText() const = 0;
  virtual void SetPathText(const std::string& text) = 0;
  // Opens a file with the program the desktop associates with it; does not wait for it.
  virtual void ShellOpen(const std::string& file) = 0;
  // Cells changed behind the view's back (a scan, a batch command): redraw them when next asked.
  virtual void GridChanged() {}
  // Shows the plan of a copy or a rename (core/CopyPlan.h) under `caption` before anything is
  // touched: true to run it (Run), false to drop it (Cancel). Run unless a window asks.
  virtual bool ShowPlan(const std::string& /*caption*/, const std::vector<TPlanRow>& /*plan*/) {
    return true;
  }
  // Whether the user asked the running command to stop. The commands ask between files (after
  // the file in hand) and from any thread they run on; a stopped batch still ends as a batch
  // does, so every file is either done or untouched and the batch can be undone.
  virtual bool StopRequested() { return false; }
  // Where the running command stands: `done` of `total` files of its pass (`total` 0 when not
  // known ahead, as in a search). Called for every file: keep it cheap.
  virtual void SetCount(std::int64_t /*done*/, std::int64_t /*total*/) {}
  // What the command did, once it ended (stopped or not).
  virtual void SetOutcome(const TOutcome& /*outcome*/) {}
};

// A progress bar's position after row r of n: r * 100 / n to the nearest whole number, an exact
// half to the even neighbour. 0 when n is not above 0.
int ProgressValue(std::int64_t r, std::int64_t n);

// The general error report: a command ended by an error shows its text (a full stop added when
// the text ends in a character above "."), the application title, OK and the error icon.
void ReportError(TUserInterface& ui, const std::exception& error);
std::string ErrorReportText(const std::string& what);

}  // namespace core
