// The core against the taggers users' files come from: mutagen and TagLib tag fresh copies of the
// tone, the core's scan must show what they wrote, and what the core's Update writes must read
// back in both of them, with the frames it does not edit and the audio untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "BatchFixtures.h"
#include "Shell.h"
#include "core/BatchCommands.h"
#include "core/TrackList.h"
#include "platform/CodePage.h"

using testing_support::AudioOf;
using testing_support::Hex;
using testing_support::Join;
using testing_support::LeftoversUnder;
using testing_support::Lines;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ScriptedUserInterface;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteFile;

namespace {

const std::string kPython = TESSALINE_PYTHON;
const std::string kMutagenV2 = kPython + " " + TESSALINE_TAGS_TEST_DIR "/id3v2_mutagen.py";
const std::string kMutagenV1 = kPython + " " + TESSALINE_TAGS_TEST_DIR "/id3v1_mutagen.py";
#ifdef TESSALINE_TAGLIB_TOOL
const std::string kTagLib = TESSALINE_TAGLIB_TOOL;
#else
const std::string kTagLib;
#endif

// The fields of an ID3v1 trailer as id3v1_mutagen.py writes and reads them. Texts in the code
// page (the trailer's own bytes).
struct V1Fields {
  std::string title, artist, album, year, comment;
  int track = 0;
  int genre = 255;
};

Lines V1Lines(const V1Fields& f) {
  return {"title=" + Hex(f.title),
          "artist=" + Hex(f.artist),
          "album=" + Hex(f.album),
          "year=" + Hex(f.year),
          "comment=" + Hex(f.comment),
          "track=" + (f.track ? std::to_string(f.track) : ""),
          "genre=" + (f.genre != 255 ? std::to_string(f.genre) : "")};
}

// The trailer of `file` (128 bytes), or nothing when it ends in none.
std::string TrailerOf(const std::string& bytes) {
  if (bytes.size() < 128 || bytes.compare(bytes.size() - 128, 3, "TAG") != 0) return {};
  return bytes.substr(bytes.size() - 128);
}

// What mutagen reads from the ID3v1 trailer of `file` alone, and what `tool` reads from its
// ID3v2 tag alone: mutagen would merge the two tags of one file.
Lines ReadV1(const std::string& file, const TempDir& side) {
  const std::string copy = side / "v1.mp3";
  WriteFile(copy, ToneAudio() + TrailerOf(ReadFile(file)));
  return RunCommand(kMutagenV1 + " read " + Quote(copy));
}
Lines ReadV2(const std::string& tool, const std::string& file, const TempDir& side) {
  const std::string copy = side / "v2.mp3";
  const std::string bytes = ReadFile(file);
  WriteFile(copy, bytes.substr(0, bytes.size() - TrailerOf(bytes).size()));
  return RunCommand(tool + " read " + Quote(copy));
}

// One tagged file: who writes its ID3v2 tag (none, "mutagen" or "taglib", with the tool's version
// and encoding arguments) and its frames, its ID3v1 trailer if any, and the cells 1 to 8 the scan
// must show for it (UTF-8).
struct Tagged {
  std::string name;
  std::string v2Tool;
  std::string v2Args;
  Lines v2Frames;
  std::optional<V1Fields> v1;
  std::array<std::string, 8> cells;  // Artist, Title, Album, Year, Genre, Track, Comment, ID3
};

const std::string kUnicode = "Caf\u00E9 \u20AC \u263A";  // the last one has no code-page byte

const std::vector<Tagged>& Collection() {
  static const std::vector<Tagged> files = {
      {"1 latin1 v23.mp3",
       "mutagen",
       "3 0",
       {"TIT2=Caf\u00E9", "TPE1=Artist One", "TALB=Album", "TRCK=7/12", "TYER=1999",
        "TCON=(17)Rock", "COMM=Latin comment"},
       std::nullopt,
       {"Artist One", "Caf\u00E9", "Album", "1999", "Rock", "7", "Latin comment", "V2"}},
      {"2 utf16 v23.mp3",
       "taglib",
       "3 utf16",
       {"TIT2=" + kUnicode, "TPE1=\u00C6rtist", "TRCK=3", "TYER=2003", "TCON=Jazz",
        "COMM=\u00DCber"},
       std::nullopt,
       {"\u00C6rtist", kUnicode, "", "2003", "Jazz", "3", "\u00DCber", "V2"}},
      {"3 utf8 v24.mp3",
       "mutagen",
       "4 3",
       {"TIT2=" + kUnicode, "TALB=\u00C5lbum", "TRCK=7/12", "TDRC=2004", "TCON=(17)Rock"},
       std::nullopt,
       {"", kUnicode, "\u00C5lbum", "2004", "Rock", "7", "", "V2"}},
      {"4 v1 only.mp3",
       "",
       "",
       {},
       V1Fields{"V1 Title", "V1 Artist", "V1 Album", "1987", "v1 comment", 9, 17},
       {"V1 Artist", "V1 Title", "V1 Album", "1987", "Rock", "9", "v1 comment", "V1"}},
      // Every ID3v2 text wins, also a shorter one, and so do its genre and track; the ID3v1 tag
      // fills only the year the ID3v2 tag lacks.
      {"5 both.mp3",
       "taglib",
       "3 latin1",
       {"TIT2=A Much Longer Title", "TPE1=Band", "TRCK=4", "TCON=Pop", "COMM=v2"},
       V1Fields{"Short", "The Band", "", "1990", "v1 note", 2, 17},
       {"Band", "A Much Longer Title", "", "1990", "Pop", "4", "v2", "V1V2"}},
      {"6 picture.mp3",
       "mutagen",
       "3 1",
       {"TIT2=Cover Art", "APIC=5000", "TXXX:replaygain=-6 dB"},
       std::nullopt,
       {"", "Cover Art", "", "", "", "", "", "V2"}},
      // The comment is the one without a description, wherever it stands.
      {"7 comments.mp3",
       "mutagen",
       "3 0",
       {"COMM:iTunNORM= 0000 0001", "COMM=The comment", "COMM:lyrics=la la la"},
       std::nullopt,
       {"", "", "", "", "", "", "The comment", "V2"}},
  };
  return files;
}

class Interop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::HaveMutagen(kPython))
      GTEST_SKIP() << "python3-mutagen is not installed for " << kPython;
    if (kTagLib.empty()) GTEST_SKIP() << "built without TagLib (libtag1-dev)";
    for (const Tagged& t : Collection()) {
      const std::string file = File(t.name);
      WriteFile(file, ToneAudio());
      // mutagen rewrites an ID3v1 trailer from the ID3v2 frames, so the trailer comes last.
      if (!t.v2Tool.empty())
        RunCommand((t.v2Tool == "taglib" ? kTagLib : kMutagenV2) + " write " + Quote(file) + " " +
                   t.v2Args + Join(t.v2Frames));
      if (t.v1) {
        const V1Fields& f = *t.v1;
        RunCommand(kMutagenV1 + " write " + Quote(file) +
                   Join({Hex(f.title), Hex(f.artist), Hex(f.album), Hex(f.year), Hex(f.comment),
                         std::to_string(f.track), std::to_string(f.genre)}));
      }
    }
    ui_.path = dir_.path();
    scan_.Search();
    ASSERT_EQ(list_.FoundCount(), static_cast<int>(Collection().size()));
  }

  std::string File(const std::string& name) const { return dir_ / name; }
  int RowOf(const std::string& name) const {
    for (int r = 1; r <= list_.FoundCount(); ++r)
      if (list_.Cell(core::colFilename, r) == name) return r;
    ADD_FAILURE() << name << " is not listed";
    return 0;
  }
  std::array<std::string, 8> CellsOf(int row) const {
    std::array<std::string, 8> cells;
    for (int c = core::colArtist; c <= core::colID3; ++c) cells[c - 1] = list_.Cell(c, row);
    return cells;
  }

  TempDir dir_;
  TempDir side_;  // copies for the readers
  ScriptedUserInterface ui_;
  core::TTrackList list_;
  core::TScan scan_{list_, ui_};
};

TEST_F(Interop, ScanShowsWhatOtherTaggersWrote) {
  for (const Tagged& t : Collection()) EXPECT_EQ(CellsOf(RowOf(t.name)), t.cells) << t.name;
}

// The lines a reader prints for the seven fields the core writes into a tag of `version`, in the
// reader's own names: TagLib shows the version 2.3 year frame as "TDRC", mutagen as "TYER".
Lines SevenLines(const std::array<std::string, 7>& v2, int version, bool taglib) {
  const char* ids[] = {"TPE1", "TIT2", "TALB", taglib || version == 4 ? "TDRC" : "TYER",
                       "TCON", "TRCK"};
  Lines lines = {"version\t" + std::to_string(version)};
  for (int i = 0; i < 6; ++i) lines.push_back(std::string(ids[i]) + "\t" + v2[i]);
  lines.push_back("COMM\teng\t\t" + v2[6]);
  return lines;
}

// A frame the core's save replaces: one of its seven, or a comment without a description.
bool Replaced(const std::string& line) {
  static const std::string ids[] = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TDRC", "TCON"};
  const std::string id = line.substr(0, line.find('\t'));
  if (id == "version") return true;
  if (std::find(std::begin(ids), std::end(ids), id) != std::end(ids)) return true;
  return line.rfind("COMM\t", 0) == 0 && line.find("\t\t") == 8;
}

Lines Sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(Interop, WhatUpdateWritesOtherTaggersReadBack) {
  // What the readers see before: the frames the save must carry over.
  std::map<std::string, Lines> before;
  for (const Tagged& t : Collection())
    for (const std::string& tool : {kMutagenV2, kTagLib})
      before[tool + t.name] = ReadV2(tool, File(t.name), side_);

  // Every row gets new texts; one title is longer than an ID3v1 field.
  const std::string longTitle = "A title longer than the thirty bytes ID3v1 holds";
  for (const Tagged& t : Collection()) {
    const int r = RowOf(t.name);
    list_.SetCell(core::colArtist, r, "\u00C4rtist");
    list_.SetCell(core::colTitle, r, t.name == "5 both.mp3" ? longTitle : "Title " + t.name);
    list_.SetCell(core::colAlbum, r, "Album \u0391\u03BB");  // beyond ISO-8859-1
    list_.SetCell(core::colYear, r, "2024");
    list_.SetCell(core::colGenre, r, "Jazz");
    list_.SetCell(core::colTrack, r, std::to_string(r));
    list_.SetCell(core::colComment, r, "Comment \u00FC");
  }
  std::vector<std::array<std::string, 7>> written;
  for (int r = 1; r <= list_.FoundCount(); ++r) {
    std::array<std::string, 7> cells;
    for (int c = core::colArtist; c <= core::colComment; ++c) cells[c - 1] = list_.Cell(c, r);
    written.push_back(cells);
  }
  core::TBatchCommands(list_, ui_, scan_).Update({.ID3v1 = true, .ID3v2 = true});

  for (const Tagged& t : Collection()) {
    SCOPED_TRACE(t.name);
    const int r = RowOf(t.name);
    const auto& cells = written[r - 1];
    // The closing scan shows what was written.
    std::array<std::string, 8> shown;
    std::copy(cells.begin(), cells.end(), shown.begin());
    shown[7] = "V1V2";
    EXPECT_EQ(CellsOf(r), shown);

    // A tag of version 2.3 or 2.4 keeps its version; a file without one gets a 2.3 tag.
    const int version = t.v2Args.starts_with("4") ? 4 : 3;
    for (const std::string& tool : {kMutagenV2, kTagLib}) {
      Lines expected = SevenLines(cells, version, tool == kTagLib);
      for (const std::string& line : before[tool + t.name])
        if (!Replaced(line)) expected.push_back(line);
      EXPECT_EQ(Sorted(ReadV2(tool, File(t.name), side_)), Sorted(expected)) << tool;
    }
    // The trailer holds the code page's bytes, "?" for what it lacks, the title cut to 30.
    std::array<std::string, 7> v1;
    for (int i = 0; i < 7; ++i) v1[i] = platform::Utf8ToAnsi(cells[i]);
    EXPECT_EQ(ReadV1(File(t.name), side_),
              V1Lines({v1[1].substr(0, 30), v1[0], v1[2], v1[3], v1[6], r, 8}));
    EXPECT_EQ(AudioOf(ReadFile(File(t.name))), ToneAudio());
  }
  EXPECT_EQ(LeftoversUnder(dir_.path()), Lines{});
}

}  // namespace
