#pragma once
// The row file: the grid as text, one line per row, which `scan` prints and `write`, `copy
// --rows` and `rename --rows` read back.
//
//   #<TAB>Artist<TAB>Title<TAB>...<TAB>Path<TAB>Filename       the header line
//   1<TAB>Abba<TAB>SOS<TAB>...<TAB>/music/abba/<TAB>sos.mp3    rows 1, 2, ... in order
//
// Each line holds the 11 cells of columns 0 to 10 separated by tabs and ends in a newline (a
// carriage return before it is allowed). Text cells (core::CellEncoding Utf8, columns 0 to 8)
// are UTF-8, as the grid holds them; FileSystem cells (Path and Filename) are the file system's
// bytes. Every cell goes out as the grid holds it, escaped (see Escapes.h), so no cell can break
// its line.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/TrackList.h"

namespace cli {

// "#" and the titles of columns 1 to 10, tab-separated, no newline.
std::string HeaderLine();

// Appends row `row` of `list` as one line, newline included.
void AppendRowLine(std::string& out, const core::TTrackList& list, int row);

struct TRowFileError {
  std::size_t line = 0;  // from 1
  std::string problem;
};

// Reads a row file in pieces as they come, in one pass: each line becomes the list's next row as
// soon as it is whole, so the file is never held in memory. The file is refused, with the first
// problem and its line, when the header line is not the one above, a line does not hold 11
// cells, a cell holds a bad escape, or a text cell is not well-formed UTF-8; the list's rows are
// then dropped. Cells are taken as they are, unescaped. Any number of rows may follow the header.
class TRowFileReader {
 public:
  // Drops the list's rows: the file's rows become rows 1 to n.
  explicit TRowFileReader(core::TTrackList& list);

  // Reads the lines `bytes` ends (and the start of the next). False once the file is refused.
  bool Read(std::string_view bytes);
  // Reads the last line when no newline ended it. False when the file is refused (an empty file
  // lacks the header line).
  bool End();
  bool Refused() const { return refused_; }
  const TRowFileError& Error() const { return error_; }

 private:
  bool TakeLine(std::string_view line);
  bool Refuse(std::string problem);

  core::TTrackList& list_;
  std::string partial_;  // a line begun and not yet ended
  std::size_t lines_ = 0;
  bool refused_ = false;
  TRowFileError error_;
  core::TTrackList::TRow row_;  // the line being read, in cells that keep their storage
};

// Reads a whole row file held in `bytes` into `list`, as TRowFileReader does.
bool ParseRowFile(std::string_view bytes, core::TTrackList& list, TRowFileError& error);

}  // namespace cli
