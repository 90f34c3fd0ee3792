#include "cli/RowFile.h"

#include <gtest/gtest.h>

#include "cli/Escapes.h"

using cli::Escape;
using cli::ParseRowFile;
using cli::TRowFileError;
using cli::Unescape;
using Rows = std::vector<core::TTrackList::TRow>;

namespace {

const std::string kHeader =
    "#\tArtist\tTitle\tAlbum\tYear\tGenre\tTrack\tComment\tID3\tPath\tFilename";

std::string Line(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line + "\n";
}

const std::string kRow =
    Line({"1", "Abba", "SOS", "Arrival", "1976", "Rock", "3", "c", "V1V2", "/music/", "sos.mp3"});

}  // namespace

TEST(Escapes, EveryByteSurvivesAndOnlyFiveAreEscaped) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string escaped = Escape(all);
  EXPECT_EQ(escaped.find('\t'), std::string::npos);
  EXPECT_EQ(escaped.find('\n'), std::string::npos);
  EXPECT_EQ(escaped.size(), all.size() + 5);
  EXPECT_EQ(Unescape(escaped), all);

  EXPECT_EQ(Escape(std::string("a\\b\tc\nd\re\0f", 11)), "a\\\\b\\tc\\nd\\re\\0f");
  EXPECT_EQ(Unescape("\\\\t"), "\\t");  // an escaped backslash, then a plain t
}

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
  for (int c = 0; c < core::ColCount; ++c) list.SetCell(c, 1, cells[c]);

  std::string line = "kept|";
  cli::AppendRowLine(line, list, 1);
  std::string expected = "kept|";
  for (int c = 0; c < core::ColCount; ++c) expected += (c ? "\t" : "") + Escape(cells[c]);
  EXPECT_EQ(line, expected + "\n");

  Rows rows;
  TRowFileError error;
  ASSERT_TRUE(ParseRowFile(kHeader + "\n" + line.substr(5), rows, error)) << error.problem;
  ASSERT_EQ(rows.size(), 1u);
  for (int c = 0; c < core::ColCount; ++c) EXPECT_EQ(rows[0][c], cells[c]) << c;
}

TEST(RowFile, ReadsCellsAsTheyAre) {
  // Text cells are UTF-8 and stay so, whatever the script; Path and Filename stay bytes.
  const std::string row = Line({"1", "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81", "\xC5\x91", "", "", "", "",
                                "a\\tb", "", "/m\xC3\xA9/", "x\\ny\xFF.mp3"});
  Rows rows;
  TRowFileError error;
  ASSERT_TRUE(ParseRowFile(kHeader + "\r\n" + row + kRow.substr(0, kRow.size() - 1), rows, error))
      << error.problem;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][core::colArtist], "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81");
  EXPECT_EQ(rows[0][core::colTitle], "\xC5\x91");
  EXPECT_EQ(rows[0][core::colComment], "a\tb");
  EXPECT_EQ(rows[0][core::colPath], "/m\xC3\xA9/");
  EXPECT_EQ(rows[0][core::colFilename], "x\ny\xFF.mp3");
  EXPECT_EQ(rows[1][core::colFilename], "sos.mp3");  // last line without its newline

  ASSERT_TRUE(ParseRowFile(kHeader + "\n", rows, error));
  EXPECT_TRUE(rows.empty());
}

TEST(RowFile, RefusesMalformedFilesNamingTheLine) {
  std::string tooMany = kHeader + "\n";
  for (int r = 0; r <= core::LastRow; ++r) tooMany += kRow;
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
      {tooMany, 10002, "more than 10000 rows"},
  };
  for (const auto& c : cases) {
    Rows rows;
    TRowFileError error;
    EXPECT_FALSE(ParseRowFile(c.file, rows, error)) << c.problem;
    EXPECT_EQ(error.line, c.line) << c.problem;
    EXPECT_NE(error.problem.find(c.problem), std::string::npos) << error.problem;
    EXPECT_TRUE(rows.empty());
  }
}
