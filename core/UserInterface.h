#pragma once
// What the track list needs from whoever shows it: the main window, a test script or a console.
//
// Every text is a byte string. Message texts and captions are plain ASCII; label texts are cell
// texts (Label2 and Label3 tag text, Label4 a file name, the others digits and ASCII); the path
// field holds the file system's own bytes.

#include <string>

namespace core {

// Buttons of a message box. YesNo always has Yes as its default button.
enum class TButtons { OK, YesNo };
enum class TIcon { None, Error };
// The button that closed a message box; Cancel when it was closed otherwise.
enum class TAnswer { OK, Yes, No, Cancel };

// Controls the track list moves the keyboard focus to.
enum class TFocusTarget { Button2 };

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;

  // A modal message box owned by the main window.
  virtual TAnswer MessageBox(const std::string& text, const std::string& caption, TButtons buttons,
                             TIcon icon) = 0;
  virtual void FocusControl(TFocusTarget target) = 0;
  // Label1 to Label5.
  virtual void SetLabel(int label, const std::string& text) = 0;
  // ProgressBar1 to ProgressBar6, position 0 to 100.
  virtual void SetProgress(int bar, int position) = 0;
  // The path field Edit1.
  virtual std::string PathText() const = 0;
  virtual void SetPathText(const std::string& text) = 0;
  // Opens a file with the program the desktop associates with it; does not wait for it.
  virtual void ShellOpen(const std::string& file) = 0;
  // Cells changed behind the view's back (a scan, a batch command): redraw them when next asked.
  virtual void GridChanged() {}
};

}  // namespace core
