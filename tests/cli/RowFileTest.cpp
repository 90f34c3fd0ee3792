/*
 * Tests the cell escapes and the row file reader. Escape keeps tabs and newlines out of a cell. A
 * row written by AppendRowLine reads back byte for byte through ParseRowFile. A malformed file is
 * refused with its 1-based line and problem named, and the list is left with no rows.
 * TRowFileReader is fed one file in pieces of several sizes, so that line, cell and CR LF
 * boundaries fall anywhere inside a piece.
 */
#include "cli/RowFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "cli/Escapes.h"

using cli::Escape;
using cli::ParseRowFile;
using cli::TRowFileError;
using cli::Unescape;

namespace {

// The first line every parsed file must start with; its eleven names match the eleven cells each
// row must have, which the cell-count errors below count against.
const std::string kHeader =
    "#\tArtist\tTitle\tAlbum\tYear\tGenre\tTrack\tComment\tID3\tPath\tFilename";

// Cells go in as given, not escaped, so a case can plant a raw sequence such as a backslash and q
// and expect the parser to refuse it.
std::string Line(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line + "\n";
}

// A well-formed row, reused both as a good line and as the base of files with one line wrong.
const std::string kRow =
    Line({"1", "Abba", "SOS", "Arrival", "1976", "Rock", "3", "c", "V1V2", "/music/", "sos.mp3"});

}  // namespace

// All 256 byte values go through Escape and back; only the five bytes the next check shows escaped
// grow, each by one backslash.
TEST(Escapes, EveryByteSurvivesAndOnlyFiveAreEscaped) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string escaped = Escape(all);
  EXPECT_EQ(escaped.find('\t'), std::string::npos);
  EXPECT_EQ(escaped.find('\n'), std::string::npos);
  // Worked: 256 input bytes plus one extra backslash for each of the five escaped bytes gives 261.
  EXPECT_EQ(escaped.size(), all.size() + 5);
  EXPECT_EQ(Unescape(escaped), all);

  // The explicit length 11 keeps the embedded NUL and the "f" after it, which a plain C string
  // would cut off.
  EXPECT_EQ(Escape(std::string("a\\b\tc\nd\re\0f", 11)), "a\\\\b\\tc\\nd\\re\\0f");
  // Escapes are read left to right: the first two backslashes pair up, so the t after them stays a
  // letter and is not read as a tab.
  EXPECT_EQ(Unescape("\\\\t"), "\\t");  // an escaped backslash, then a plain t
}

// Each case gives the text and the sequence Unescape must name. Three backslashes read as one
// escaped backslash, then a lone trailing one, so the named sequence is that single backslash.
TEST(Escapes, BadEscapesAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\\x", "\\x"}, {"\\T", "\\T"}, {"end\\", "\\"}, {"\\\\\\", "\\"}, {"\\ ", "\\ "}};
  for (const auto& [text, named] : cases) {
    std::string bad;
    EXPECT_FALSE(Unescape(text, &bad)) << text;
    EXPECT_EQ(bad, named) << text;
  }
}

TEST(RowFile, ALineHoldsEveryCellEscapedAndReadsBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Text cells hold UTF-8 of any script, emoji beyond the first plane and control characters
  // included; Path and Filename any bytes.
  const std::string text = std::string("\0\x01\t\n\r\\ \x7f", 8) +
                           "Caf\xc3\xa9 \xd0\x81\xd0\xbb\xd0\xba\xd0\xb0 \xe6\x9d\xb1\xe4\xba\xac "
                           "\xf0\x9f\x8e\xb5\xf0\x9f\x98\x80 \xef\xbf\xbd";
  core::TTrackList list;
  const std::vector<std::string> cells = {
      "7", text,   "",   "A\\B", std::string(1, '\0'), "\xe2\x82\xac",
      "3", "x\ty", "V1", all,    "a\tb\n.mp3"};
  core::TTrackList::TRow row;
  std::copy(cells.begin(), cells.end(), row.begin());
  list.AddRow(row);

  // AppendRowLine appends to the string it is given, so the prefix must survive in front of the
  // line.
  std::string line = "kept|";
  cli::AppendRowLine(line, list, 1);
  std::string expected = "kept|";
  for (int c = 0; c < core::ColCount; ++c) expected += (c ? "\t" : "") + Escape(cells[c]);
  EXPECT_EQ(line, expected + "\n");

  core::TTrackList read;
  TRowFileError error;
  // substr(5) drops the five-byte "kept|" prefix, leaving exactly the line as a file would hold
  // it.
  ASSERT_TRUE(ParseRowFile(kHeader + "\n" + line.substr(5), read, error)) << error.problem;
  ASSERT_EQ(read.FoundCount(), 1);
  for (int c = 0; c < core::ColCount; ++c) EXPECT_EQ(read.Cell(c, 1), cells[c]) << c;
}

TEST(RowFile, ReadsCellsAsTheyAre) {
  // Text cells are UTF-8 and stay so, whatever the script; Path and Filename stay bytes.
  const std::string row = Line({"1", "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81", "\xC5\x91", "", "", "", "",
                                "a\\tb", "", "/m\xC3\xA9/", "x\\ny\xFF.mp3"});
  core::TTrackList list;
  TRowFileError error;
  // The header ends with CR LF and the last row has no newline at all; both must still parse.
  ASSERT_TRUE(ParseRowFile(kHeader + "\r\n" + row + kRow.substr(0, kRow.size() - 1), list, error))
      << error.problem;
  ASSERT_EQ(list.FoundCount(), 2);
  EXPECT_EQ(list.Cell(core::colArtist, 1), "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81");
  EXPECT_EQ(list.Cell(core::colTitle, 1), "\xC5\x91");
  EXPECT_EQ(list.Cell(core::colComment, 1), "a\tb");
  EXPECT_EQ(list.Cell(core::colPath, 1), "/m\xC3\xA9/");
  EXPECT_EQ(list.Cell(core::colFilename, 1), "x\ny\xFF.mp3");
  EXPECT_EQ(list.Cell(core::colFilename, 2), "sos.mp3");       // last line without its newline
  // The scan-time backup of a parsed row equals its cell, so a later Restore brings back what the
  // file said.
  EXPECT_EQ(list.RowBackup(core::colFilename, 2), "sos.mp3");  // as a scan would have loaded it

  // Parsing into the same list replaces its rows rather than adding to them: the two rows read
  // above are gone.
  ASSERT_TRUE(ParseRowFile(kHeader + "\n", list, error));
  EXPECT_EQ(list.FoundCount(), 0);
}

TEST(RowFile, RefusesMalformedFilesNamingTheLine) {
  const struct {
    std::string file;
    std::size_t line;
    const char* problem;
  } cases[] = {
      {"", 1, "the first line is not the header line scan prints"},
      {kRow, 1, "the first line is not the header line scan prints"},
      {"#\tartist" + kHeader.substr(8) + "\n", 1, "not the header line"},
      {kHeader + "\n" + kRow + "1\tA\n", 3, "2 cells instead of 11"},
      {kHeader + "\n" + kRow + "\n", 3, "1 cell instead of 11"},
      {kHeader + "\n" + kRow.substr(0, kRow.size() - 1) + "\textra\n", 2, "12 cells instead of 11"},
      {kHeader + "\n" + Line({"1", "A\\q", "", "", "", "", "", "", "", "", ""}), 2,
       "bad escape \"\\q\" in the Artist cell"},
      {kHeader + "\n" + Line({"1", "", "", "", "", "", "", "", "", "/p/", "x\\"}), 2,
       "bad escape \"\\\" in the Filename cell"},
      {kHeader + "\n" + Line({"1", "", "Caf\xE9", "", "", "", "", "", "", "", ""}), 2,
       "the Title cell is not UTF-8"},
      {kHeader + "\n" + Line({"1", "", "", "", "", "", "", "\xED\xA0\x80", "", "", ""}), 2,
       "the Comment cell is not UTF-8"},  // a surrogate
  };
  for (const auto& c : cases) {
    core::TTrackList list;
    TRowFileError error;
    EXPECT_FALSE(ParseRowFile(c.file, list, error)) << c.problem;
    EXPECT_EQ(error.line, c.line) << c.problem;
    EXPECT_NE(error.problem.find(c.problem), std::string::npos) << error.problem;
    // Refusal drops every row, including rows on lines read before the bad one.
    EXPECT_EQ(list.FoundCount(), 0);
  }
}

TEST(RowFile, AnyNumberOfRowsReadInPiecesOfAnySize) {
  // 12 000 rows, every other line ended by CR LF, and a long cell that spans many pieces.
  constexpr int kRows = 12000;
  std::string file = kHeader + "\n";
  for (int r = 1; r <= kRows; ++r) {
    std::string line = Line({std::to_string(r), "Artist " + std::to_string(r), "", "", "", "", "",
                             r == 7 ? std::string(5000, 'c') : "", "", "/m/", "f.mp3"});
    // The CR goes before the final newline of each even row, so every other line ends CR LF.
    if (r % 2 == 0) line.insert(line.size() - 1, "\r");
    file += line;
  }
  // Pieces of 1, 7 and 4096 bytes and the whole file. With 1-byte pieces every tab and every CR LF
  // pair is split across calls, and the 5000-byte cell spans many pieces.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, file.size()}) {
    SCOPED_TRACE(piece);
    core::TTrackList list;
    cli::TRowFileReader reader(list);
    for (std::size_t at = 0; at < file.size(); at += piece)
      ASSERT_TRUE(reader.Read(std::string_view(file).substr(at, piece)));
    // End finishes the reading; rows are checked only after it.
    ASSERT_TRUE(reader.End());
    ASSERT_EQ(list.FoundCount(), kRows);
    for (const int r : {1, 2, 10000, 10001, kRows}) {
      EXPECT_EQ(list.Cell(core::colNumber, r), std::to_string(r));
      EXPECT_EQ(list.Cell(core::colArtist, r), "Artist " + std::to_string(r));
      EXPECT_EQ(list.Cell(core::colFilename, r), "f.mp3");
    }
    EXPECT_EQ(list.Cell(core::colComment, 7), std::string(5000, 'c'));
  }

  // A bad line far down is named by its number, and no row is kept.
  core::TTrackList list;
  cli::TRowFileReader reader(list);
  EXPECT_TRUE(reader.Read(file));
  EXPECT_FALSE(reader.Read("1\tA\n"));
  EXPECT_TRUE(reader.Refused());
  EXPECT_EQ(reader.Error().line, static_cast<std::size_t>(kRows + 2));
  // The rows already read from the first call are dropped once a later piece is refused.
  EXPECT_EQ(list.FoundCount(), 0);
}
