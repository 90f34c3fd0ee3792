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
#include <vector>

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

// Reads a whole row file into rows 1 to n. False, with the first problem and its line, when
// the header line is not the one above, a line does not hold 11 cells, a cell holds a bad
// escape, a text cell is not well-formed UTF-8, or the file holds more rows than the grid.
// Cells are taken as they are, unescaped.
bool ParseRowFile(std::string_view bytes, std::vector<core::TTrackList::TRow>& rows,
                  TRowFileError& error);

}  // namespace cli
