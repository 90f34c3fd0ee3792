#pragma once
// The grid's columns: their numbers, titles and opening widths, and how the text of each is held.
//
// Column 0 holds the row number, columns 1 to 7 a file's tag texts, column 8 which tags the file
// has ("V1", "V2", "V1V2"), columns 9 and 10 the file's folder and name. Row 0 holds the titles.

#include <cstdint>

namespace core {

inline constexpr int ColCount = 11;

enum TColumn : int {
  colNumber = 0,
  colArtist = 1,
  colTitle = 2,
  colAlbum = 3,
  colYear = 4,
  colGenre = 5,
  colTrack = 6,
  colComment = 7,
  colID3 = 8,
  colPath = 9,
  colFilename = 10,
};

// Row 0 texts and the widths the window gives the columns when it opens.
inline constexpr const char* ColumnTitles[ColCount] = {
    "", "Artist", "Title", "Album", "Year", "Genre", "Track", "Comment", "ID3", "Path", "Filename",
};
inline constexpr int ColumnWidths[ColCount] = {30, 200, 200, 200, 40, 70, 40, 150, 35, 250, 300};

// How a cell's bytes stand for its text.
enum class TCellEncoding : std::uint8_t {
  // Unicode text in UTF-8: the tag texts, and what the program writes itself (row numbers,
  // "V1V2"), which is ASCII and so UTF-8 too. Only the tag codecs convert to and from the
  // encodings the tags hold.
  Utf8,
  // The file system's own bytes, never converted: a file is opened with exactly these.
  FileSystem,
};

// The encoding of column `col`'s cells (and of its title). The one place that says it: the
// window's grid and labels, the command line's row file and the tests all ask here.
constexpr TCellEncoding CellEncoding(int col) {
  return col == colPath || col == colFilename ? TCellEncoding::FileSystem : TCellEncoding::Utf8;
}

}  // namespace core
