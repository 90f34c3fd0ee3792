// Runs the built tessaline-cli over fixture trees and checks it against the core's own commands.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "BatchFixtures.h"
#include "CliRun.h"
#include "TestFiles.h"
#include "cli/Escapes.h"
#include "cli/RowFile.h"
#include "core/BatchCommands.h"
#include "core/CopyRename.h"
#include "core/Scan.h"
#include "core/TrackList.h"

using core::TTrackList;
using testing_support::CliResult;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::RunCliOnTerminal;
using testing_support::ScriptedUserInterface;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteFile;
using Rows = std::vector<TTrackList::TRow>;

namespace {

// One file of a fixture tree, tagged through the codecs themselves, so that writing the same
// values again changes no byte. Texts are UTF-8; the ID3v1 tag gets them cut to its widths, as a
// write would.
struct TrackSpec {
  // Path of the file relative to the tree's root; it may hold folders and raw bytes such as tab,
  // newline, backslash, carriage return and 0xFF, which the scan test expects escaped in the row
  // text.
  const char* name;
  const char *artist, *title, *album, *year;
  // Passed as one byte to the ID3v1 tag only; the ID3v2 tag gets the genre text below instead.
  int genreCode;      // ID3v1
  const char* genre;  // ID3v2
  // Cast to one byte when written, so a value above 255 would keep only its low byte.
  int track;
  const char* comment;
  // Which tags WriteTrack saves; with both false the file holds only the generated audio and no
  // tag.
  bool v1, v2;
};

// Seven tracks; MakeTree adds the folder folder.mp3, and the scan test expects all eight as rows,
// so the folder is listed too. Four entries carry both tags, the tree MakeTree builds with
// `bothTags`.
const TrackSpec kTracks[] = {
    {"top.mp3", "Abba", "SOS", "Abba", "1975", 13, "Pop", 3, "", true, true},
    {"Abba/Arrival/01 Dancing.mp3", "Abba", "Dancing Queen, a title longer than thirty", "Arrival",
     "1976", 17, "Rock", 1, "first", true, true},
    {"Abba/Arrival/02 Caf\xC3\xA9.mp3", "Bj\xC3\xB6rk \xE2\x82\xAC\xC2\x81",
     "Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC", "", "1997", 255, "Synthwave", 0, "", true, true},
    {"odd/a\tb\nc\\d\re\xFF.mp3", "Odd", "Names", "", "", 255, "", 0, "one\ntwo\tthree\\", true,
     true},
    {"odd/v1 only.mp3", "Only", "One", "", "", 255, "", 0, "c", true, false},
    {"odd/v2 only.mp3", "Only", "Two", "", "", 255, "Free text", 4, "", false, true},
    {"odd/plain.mp3", "", "", "", "", 255, "", 0, "", false, false},
};

// Writes fresh audio, which replaces any earlier file, then the ID3v1 tag with every text cut to
// 30 bytes and the year to 4, then the ID3v2 tag with the full texts. A failed save is a fatal
// assertion that returns from this function only; the calling test goes on.
void WriteTrack(const std::string& root, const TrackSpec& t) {
  const std::string file = root + "/" + t.name;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  WriteFile(file, ToneAudio());
  if (t.v1) {
    TID3v1 v1;
    v1.SetArtist(std::string(t.artist).substr(0, 30));
    v1.SetTitle(std::string(t.title).substr(0, 30));
    v1.SetAlbum(std::string(t.album).substr(0, 30));
    v1.SetYear(std::string(t.year).substr(0, 4));
    v1.SetComment(std::string(t.comment).substr(0, 30));
    v1.SetTrack(static_cast<std::uint8_t>(t.track));
    v1.SetGenreCode(static_cast<std::uint8_t>(t.genreCode));
    // The file name is streamed with the failure, so a broken fixture names its own entry.
    ASSERT_TRUE(v1.SaveTag(file)) << t.name;
  }
  if (t.v2) {
    TID3v2 v2;
    v2.SetArtist(t.artist);
    v2.SetTitle(t.title);
    v2.SetAlbum(t.album);
    v2.SetYear(t.year);
    v2.SetGenre(t.genre);
    v2.SetComment(t.comment);
    v2.SetTrack(static_cast<std::uint8_t>(t.track));
    ASSERT_TRUE(v2.SaveTag(file)) << t.name;
  }
}

// Every track above, plus a folder named like an MP3; with `bothTags`, only the tracks that
// carry both tags.
void MakeTree(const std::string& root, bool bothTags = false) {
  // With `bothTags`, an entry whose v1 or v2 flag is false is left out.
  for (const TrackSpec& t : kTracks)
    if (!bothTags || (t.v1 && t.v2)) WriteTrack(root, t);
  // Only the full tree gets the folder, so bothTags trees hold tracks and their folders alone.
  if (!bothTags) std::filesystem::create_directories(root + "/folder.mp3");
}

// Every entry under `root`: a folder maps to "<dir>", a file to its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Ordered by relative path, so two snapshots compare equal only when the same entries hold the
  // same bytes; the tests use this to prove a command changed nothing, or changed exactly what the
  // core did.
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(e.path(), root).string();
    // Folders get a fixed marker so that an added or removed empty folder still changes the
    // snapshot.
    entries[relative] = e.is_directory() ? "<dir>" : ReadFile(e.path().string());
  }
  return entries;
}

// Reads CLI row text through the CLI's own parser into a track list, then copies each row's cells
// out. A parse failure is reported non-fatally with its line and problem, and whatever rows the
// list holds are still returned.
Rows ParseRows(const std::string& text) {
  TTrackList list;
  cli::TRowFileError error;
  EXPECT_TRUE(cli::ParseRowFile(text, list, error)) << error.line << ": " << error.problem;
  // The list's rows are numbered from 1; the vector's from 0, hence r - 1 below.
  Rows rows(static_cast<std::size_t>(list.FoundCount()));
  for (int r = 1; r <= list.FoundCount(); ++r) {
    const core::TCellViews cells = list.Row(r);
    std::copy(cells.begin(), cells.end(), rows[static_cast<std::size_t>(r - 1)].begin());
  }
  return rows;
}

// Replaces the only occurrence of `from` in `text`.
void Edit(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  // Searching again from just past the first hit finds any second occurrence, even one overlapping
  // the first.
  ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// dir_ holds the tree under music, which the tests create; scratch_ holds row files and the
// cli.out and cli.err files that RunCli fills, so the CLI's own files never enter a tree's
// snapshot.
class CliTest : public ::testing::Test {
 protected:
  std::string Root() const { return dir_ / "music"; }
  std::string RowsFile() const { return scratch_ / "rows.tsv"; }
  CliResult Run(std::vector<std::string> args) { return RunCli(std::move(args), scratch_); }

  TempDir dir_, scratch_;
};

}  // namespace

// The core's scan and the CLI's scan run on the same tree, and every cell of every row must match.
TEST_F(CliTest, ScanPrintsTheCoresGridCellForCell) {
  MakeTree(Root());
  ScriptedUserInterface ui;
  // Leading spaces and trailing space and tab around the folder; both the core and the CLI are
  // given the same padded text, and both must still find the tree.
  ui.path = "  " + Root() + " \t";
  TTrackList list;
  core::TScan(list, ui).Search();
  // Seven tracks and the folder named folder.mp3.
  ASSERT_EQ(list.FoundCount(), 8);

  const CliResult scan = Run({"scan", "  " + Root() + " \t"});
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.err, "");
  EXPECT_TRUE(scan.out.starts_with(
      "#\tArtist\tTitle\tAlbum\tYear\tGenre\tTrack\tComment\tID3\tPath\tFilename\n"));
  const Rows rows = ParseRows(scan.out);
  ASSERT_EQ(rows.size(), 8u);
  // Cell takes the column first, then the row counted from 1.
  for (int r = 1; r <= 8; ++r)
    for (int c = 0; c < core::ColCount; ++c)
      EXPECT_EQ(rows[r - 1][c], list.Cell(c, r)) << "row " << r << " column " << c;

  // What the lines hold, byte for byte: tag text in UTF-8, names as their bytes, five escapes.
  EXPECT_NE(
      scan.out.find("\tBj\xC3\xB6rk \xE2\x82\xAC\xC2\x81\tCaf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC\t"),
      std::string::npos);
  // The comment cell and file name of the odd track: newline, tab and backslash come out as
  // two-character escapes, carriage return too, while the 0xFF byte stays as it is; Path ends with
  // a slash and Filename follows in its own cell.
  EXPECT_NE(scan.out.find("\tone\\ntwo\\tthree\\\\\tV1V2\t" + Root() +
                          "/odd/\ta\\tb\\nc\\\\d\\re\xFF.mp3\n"),
            std::string::npos);
  // A non-ASCII name is not escaped: its UTF-8 bytes pass unchanged.
  EXPECT_NE(scan.out.find("/Abba/Arrival/\t02 Caf\xC3\xA9.mp3\n"), std::string::npos);
}

// Uses the tracks with both tags, so writing both tags rewrites tags each file already has.
TEST_F(CliTest, ScanThenWriteOfTheUnchangedFileChangesNoByte) {
  MakeTree(Root(), true);
  const auto before = Snapshot(Root());
  const CliResult scan = Run({"scan", Root()});
  ASSERT_EQ(scan.status, 0) << scan.err;
  WriteFile(RowsFile(), scan.out);

  const CliResult write = Run({"write", RowsFile(), "--v1", "--v2"});
  EXPECT_EQ(write.status, 0) << write.err;
  // A successful write prints nothing on either stream.
  EXPECT_EQ(write.out + write.err, "");
  EXPECT_EQ(Snapshot(Root()), before);
  // A second scan gives the same text as the first.
  EXPECT_EQ(Run({"scan", Root()}).out, scan.out);
}

TEST_F(CliTest, EditedRowsWrittenBackShowInTheNextScan) {
  MakeTree(Root(), true);
  std::string rows = Run({"scan", Root()}).out;
  // As sed would: a new title with a character beyond ASCII, another genre and track; and a
  // Japanese title in another row.
  Edit(rows, "\tDancing Queen, a title longer than thirty\tArrival\t1976\tRock\t1\t",
       "\tFernando \xC3\xA9t\xC3\xA9\tArrival\t1976\tJazz\t300\t");
  // Three CJK characters, a space and a four-byte character, to show the ID3v2 tag takes text
  // beyond the Basic Multilingual Plane whole.
  const std::string japanese = "\xE6\x81\x8B\xE3\x81\xAE\xE6\xAD\x8C \xF0\x9F\x8E\xB5";  // 恋の歌 🎵
  Edit(rows, "\tAbba\tSOS\t", "\tAbba\t" + japanese + "\t");
  WriteFile(RowsFile(), rows);
  const std::string file = Root() + "/Abba/Arrival/01 Dancing.mp3";

  // The ID3v2 pass alone leaves the ID3v1 tag as it was.
  ASSERT_EQ(Run({"write", RowsFile(), "--v2"}).status, 0);
  TID3v1 v1;
  TID3v2 v2;
  ASSERT_TRUE(v1.LoadTag(file) && v2.LoadTag(file));
  EXPECT_EQ(v1.Title, "Dancing Queen, a title longer");
  EXPECT_EQ(v2.Title, "Fernando \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(v2.Genre, "Jazz");
  // 300 is 256 + 44; the write keeps one byte, so 44 is stored.
  EXPECT_EQ(v2.Track, 44);  // 300 keeps its low byte

  // Now the ID3v1 pass: the new title's 14 bytes fit within the 30 the tag allows, so it arrives
  // whole.
  ASSERT_EQ(Run({"write", RowsFile(), "--v1"}).status, 0);
  ASSERT_TRUE(v1.LoadTag(file));
  EXPECT_EQ(v1.Title, "Fernando \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(v1.GenreCode, 8);  // Jazz

  // The next scan shows the edited title, genre and reduced track number for that file.
  const Rows after = ParseRows(Run({"scan", Root()}).out);
  const auto row = std::find_if(after.begin(), after.end(), [](const TTrackList::TRow& r) {
    return r[core::colFilename] == "01 Dancing.mp3";
  });
  ASSERT_NE(row, after.end());
  EXPECT_EQ((*row)[core::colTitle], "Fernando \xC3\xA9t\xC3\xA9");
  EXPECT_EQ((*row)[core::colGenre], "Jazz");
  EXPECT_EQ((*row)[core::colTrack], "44");
  // The Japanese title went whole into the ID3v2 tag and comes back in the next scan.
  ASSERT_TRUE(v2.LoadTag(Root() + "/top.mp3"));
  EXPECT_EQ(v2.Title, japanese);
  const auto top = std::find_if(after.begin(), after.end(), [](const TTrackList::TRow& r) {
    return r[core::colFilename] == "top.mp3";
  });
  ASSERT_NE(top, after.end());
  EXPECT_EQ((*top)[core::colTitle], japanese);
}

// Each case builds two identical trees, runs the core's command on one and the CLI on the other,
// then requires the same files, byte for byte, and one stderr line per failure the core reported.
TEST_F(CliTest, StripCopyAndRenameGiveTheCoresFiles) {
  // What the core did not do; the CLI names the same files on standard error.
  using Failures = std::vector<core::TFileFailure>;
  using CoreRun = std::function<Failures(TTrackList&, ScriptedUserInterface&, core::TScan&,
                                         const std::string&)>;
  // Builds a core run that removes the chosen tags; it ignores the root and reports no failures.
  auto remove = [](core::TTagKinds tags) -> CoreRun {
    return
        [tags](TTrackList& list, ScriptedUserInterface& ui, core::TScan& scan, const std::string&) {
          core::TBatchCommands(list, ui, scan).Remove(tags);
          return Failures{};
        };
  };
  // Builds a core run of copy and rename with the given methods, which reports the files it could
  // not handle.
  auto run = [](int copy, int rename) -> CoreRun {
    return [copy, rename](TTrackList& list, ScriptedUserInterface& ui, core::TScan&,
                          const std::string& root) {
      core::TCopyRename run(list, ui);
      run.Run(copy, rename, root);
      return run.Failures();
    };
  };
  const struct {
    std::vector<std::string> args;  // after the folder
    CoreRun core;
    // Set for the two artist-folder methods, where the added row and top.mp3, both Abba and SOS,
    // want the same new name, so one of them fails.
    bool clash;  // the row with the same artist and title clashes
  } cases[] = {
      {{"strip", "--v1"}, remove({.ID3v1 = true}), false},
      {{"strip", "--v2"}, remove({.ID3v2 = true}), false},
      {{"strip", "--v1", "--v2"}, remove({.ID3v1 = true, .ID3v2 = true}), false},
      {{"copy", "artist-title"}, run(core::cmArtistTitle, core::rmNoneChosen), false},
      {{"copy", "artist-folder"}, run(core::cmArtistFolderArtistTitle, core::rmNoneChosen), true},
      {{"copy", "artist-folder-title"}, run(core::cmArtistFolderTitle, core::rmNoneChosen), true},
      {{"copy", "number"}, run(core::cmFileNumber, core::rmNoneChosen), false},
      {{"rename", "artist-title"}, run(core::cmCopyingDisabled, core::rmArtistTitle), false},
      {{"rename", "number"}, run(core::cmCopyingDisabled, core::rmFileNumber), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir byCore, byCli;
    MakeTree(byCore.path());
    MakeTree(byCli.path());
    // Two rows with the same artist and title, and one with neither.
    WriteTrack(byCli.path(), {"odd/again.mp3", "Abba", "SOS", "", "", 255, "", 0, "", true, true});
    WriteTrack(byCore.path(), {"odd/again.mp3", "Abba", "SOS", "", "", 255, "", 0, "", true, true});
    // Taken from the CLI's tree before the run, to prove below that the command changed something.
    const auto before = Snapshot(byCli.path());

    ScriptedUserInterface ui;
    ui.path = byCore.path();
    TTrackList list;
    core::TScan scan(list, ui);
    scan.Search();
    const Failures failures = c.core(list, ui, scan, byCore.path());
    std::string expected;
    for (const core::TFileFailure& f : failures) {
      std::string line = "tessaline-cli: " + f.file + ": " + f.why + "\n";
      // The core's messages name files under its own tree; each occurrence of that root is swapped
      // for the CLI tree's root so the lines can be compared.
      for (std::size_t at; (at = line.find(byCore.path())) != std::string::npos;)
        line.replace(at, byCore.path().size(), byCli.path());
      expected += line;
    }
    EXPECT_EQ(failures.size(), c.clash ? 1u : 0u);

    // The folder goes second, after the command; the method or tag options follow it.
    std::vector<std::string> args{c.args[0], byCli.path()};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const CliResult cli = Run(args);
    // Exit 1 when a file failed, 0 otherwise.
    EXPECT_EQ(cli.status, c.clash ? 1 : 0) << cli.err;
    EXPECT_EQ(cli.out, "");
    EXPECT_EQ(cli.err, expected);
    const auto after = Snapshot(byCli.path());
    EXPECT_NE(after, before);
    // Both trees end alike, so the CLI did exactly what the core did.
    EXPECT_EQ(after, Snapshot(byCore.path()));
  }
}

TEST_F(CliTest, DryRunPrintsThePlanTouchesNothingAndTheRunDoesIt) {
  for (const auto& [command, method] :
       std::vector<std::pair<std::string, std::string>>{{"copy", "artist-title"},
                                                        {"copy", "artist-folder"},
                                                        {"copy", "artist-folder-title"},
                                                        {"copy", "number"},
                                                        {"rename", "artist-title"},
                                                        {"rename", "number"}}) {
    SCOPED_TRACE(command + " " + method);
    TempDir tree;
    MakeTree(tree.path());
    // With top.mp3 this gives two rows with the same artist and title.
    WriteTrack(tree.path(), {"odd/again.mp3", "Abba", "SOS", "", "", 255, "", 0, "", true, true});
    // A name taken by an unrelated file, and a row whose new name differs from another's only
    // in case.
    WriteFile(tree / "00002.mp3", "unrelated");
    // Both names are taken by files that are not tracks, so a method choosing them must report a
    // clash.
    WriteFile(tree / "Abba - SOS.mp3", "unrelated");
    // Upper case of the v1 only track's artist and title, so its new name differs from that
    // track's only in case.
    WriteTrack(tree.path(), {"odd/case.mp3", "ONLY", "ONE", "", "", 255, "", 0, "", true, true});
    const auto before = Snapshot(tree.path());
    const CliResult dry = Run({command, tree.path(), method, "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.err, "");
    // A dry run only prints; the tree keeps every byte.
    EXPECT_EQ(Snapshot(tree.path()), before);

    // Each line: old path, new path, state; the clashes are the files the run names.
    std::vector<std::string> doing, failing;
    std::size_t lines = 0;
    // Each line splits at its two tabs into the escaped old path, the escaped new path and a
    // state; planned names are kept for the real run, and each clash becomes the exact stderr line
    // the run must print.
    for (std::size_t at = 0; at < dry.out.size(); ++lines) {
      const std::size_t end = dry.out.find('\n', at);
      const std::string line = dry.out.substr(at, end - at);
      at = end + 1;
      const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
      ASSERT_NE(tab2, std::string::npos) << line;
      EXPECT_EQ(line.find('\t', tab2 + 1), std::string::npos) << line;
      // An escape the CLI cannot read turns into "?", which then fails the checks of the run
      // below.
      const std::string from = cli::Unescape(line.substr(0, tab1)).value_or("?");
      const std::string to = cli::Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)).value_or("?");
      const std::string state = line.substr(tab2 + 1);
      if (state == "will copy" || state == "will rename")
        doing.push_back(to);
      else if (state.starts_with("clash"))
        failing.push_back("tessaline-cli: " + from + ": not " +
                          (command == "copy" ? "copied" : "renamed") + " to " + to + ": " + state);
      else
        EXPECT_TRUE(state.starts_with("skip: ")) << state;
    }
    // One plan line per scanned row, skipped rows included.
    EXPECT_EQ(lines, ParseRows(Run({"scan", tree.path()}).out).size());

    const CliResult run = Run({command, tree.path(), method});
    // The real run exits 1 exactly when the plan showed a clash.
    EXPECT_EQ(run.status, failing.empty() ? 0 : 1);
    std::string named;
    for (const std::string& f : failing) named += f + "\n";
    EXPECT_EQ(run.err, named);
    // Every new name of the plan is there, and nothing else is new.
    const auto after = Snapshot(tree.path());
    std::size_t made = 0;
    for (const auto& [name, bytes] : after)
      if (!before.count(name) && bytes != "<dir>") ++made;
    EXPECT_EQ(made, doing.size());
    for (const std::string& to : doing) EXPECT_TRUE(std::filesystem::exists(to)) << to;
  }
}

// Rows read from a file replace the scan: an artist edited there shows in the new names and in the
// copies.
TEST_F(CliTest, CopyAndRenameTakeEditedRowsFromAFile) {
  MakeTree(Root(), true);
  std::string rows = Run({"scan", Root()}).out;
  Edit(rows, "\tOdd\tNames\t", "\tEdited\tNames\t");
  WriteFile(RowsFile(), rows);

  TempDir target;
  // With --rows the copies land under the given folder; the edited artist makes the folder and
  // file Edited/Edited - Names.mp3.
  ASSERT_EQ(Run({"copy", target.path(), "artist-folder", "--rows", RowsFile()}).status, 0);
  TID3v1 v1;
  // The copy carries the edited artist into its ID3v1 tag.
  ASSERT_TRUE(v1.LoadTag(target / "Edited/Edited - Names.mp3"));
  EXPECT_EQ(v1.Artist, "Edited");

  // rename does not use the folder: the rows name the files.
  ASSERT_EQ(Run({"rename", target.path(), "number", "--rows=" + RowsFile()}).status, 0);
  const Rows listed = ParseRows(rows);
  for (std::size_t r = 0; r < listed.size(); ++r) {
    // Row r, counted from 0, gets the number name of r + 1, in the folder its Path cell gives.
    const std::string name = core::TCopyRename::NumberName(static_cast<std::int32_t>(r + 1));
    SCOPED_TRACE(name);
    ASSERT_TRUE(v1.LoadTag(listed[r][core::colPath] + name));
    // Each renamed file carries its row's artist, the edited one included.
    EXPECT_EQ(v1.Artist, listed[r][core::colArtist]);
  }
}

// Every bad call exits 2 with one stderr line carrying the problem and the usage, prints nothing
// on standard output and leaves the tree as it was.
TEST_F(CliTest, BadInputIsRefusedWithOneLineAndTouchesNothing) {
  MakeTree(Root(), true);
  const std::string good = Run({"scan", Root()}).out;
  const std::string header = good.substr(0, good.find('\n') + 1);
  std::string firstRow = good.substr(header.size());
  firstRow = firstRow.substr(0, firstRow.find('\n') + 1);
  // A good first row, then a bad one: the first row's file must not be written either.
  WriteFile(scratch_ / "short.tsv", header + firstRow + "2\tA\tB\n");
  // find from index 2 skips the tab after the number, so the row becomes number 1, artist A\x, and
  // the rest of the first row from its title on.
  WriteFile(scratch_ / "escape.tsv", header + "1\tA\\x" + firstRow.substr(firstRow.find('\t', 2)));
  // No header: the first line is a data row.
  WriteFile(scratch_ / "header.tsv", firstRow + firstRow);
  // Two rows, the second with an edited title, so a write would change a file.
  std::string edited = good;
  Edit(edited, "\tSOS\t", "\tSOS!\t");
  WriteFile(scratch_ / "trailing.tsv", edited + "\n");
  const auto before = Snapshot(Root());

  const struct {
    std::vector<std::string> args;
    // Only has to appear somewhere in the message.
    std::string problem;  // part of the message
  } cases[] = {
      {{}, "no command given"},
      {{"frob", Root()}, "unknown command \"frob\""},
      {{"--frob"}, "unknown option \"--frob\""},
      {{"strip", Root(), "--v3"}, "unknown option \"--v3\" for strip"},
      {{"scan", Root(), "--v1"}, "unknown option \"--v1\" for scan"},
      {{"write", scratch_ / "short.tsv", "--rows", "x"}, "unknown option \"--rows\" for write"},
      {{"strip"}, "missing DIR"},
      {{"copy", Root()}, "missing METHOD"},
      {{"write"}, "missing ROWS.tsv"},
      {{"scan", Root(), "extra\nline"}, "unexpected argument \"extra\\nline\""},
      {{"copy", Root(), "title"}, "unknown copy method \"title\""},
      {{"rename", Root(), "artist-folder"}, "unknown rename method \"artist-folder\""},
      {{"copy", Root(), "number", "--rows"}, "--rows needs a file name"},
      {{"write", scratch_ / "none.tsv", "--v1"}, "cannot read \"" + scratch_ / "none.tsv" + "\""},
      {{"write", Root(), "--v1"}, "Is a directory"},
      {{"write", scratch_ / "short.tsv", "--v1", "--v2"}, "line 3: 3 cells instead of 11"},
      {{"write", scratch_ / "escape.tsv", "--v1"}, "line 2: bad escape \"\\x\""},
      {{"write", scratch_ / "header.tsv", "--v1"}, "line 1: the first line is not the header"},
      {{"write", scratch_ / "trailing.tsv", "--v1"},
       "line " + std::to_string(std::count(edited.begin(), edited.end(), '\n') + 1)},
      {{"copy", Root(), "number", "--rows", scratch_ / "short.tsv"}, "line 3"},
      {{"rename", Root(), "number", "--rows", scratch_ / "escape.tsv"}, "line 2"},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args);
    SCOPED_TRACE(result.err);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // Exactly one line, ending the message.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_TRUE(result.err.ends_with("\n"));
    EXPECT_TRUE(result.err.starts_with("tessaline-cli: "));
    EXPECT_NE(result.err.find(c.problem), std::string::npos);
    EXPECT_NE(result.err.find("; usage: tessaline-cli "), std::string::npos);
  }
  // A blank folder gets Search's own message.
  for (const char* command : {"scan", "strip", "copy"}) {
    std::vector<std::string> args{command, " \t "};
    if (std::string(command) == "copy") args.push_back("number");
    const CliResult result = Run(args);
    EXPECT_EQ(result.status, 2) << command;
    EXPECT_EQ(result.out, "") << command;
    EXPECT_EQ(result.err, "You must enter a pathname !\n") << command;
  }
  // An empty folder with a rows file that does not exist is refused too.
  EXPECT_EQ(Run({"copy", "", "number", "--rows", RowsFile() + "x"}).status, 2);
  // Checked once, after every refused call.
  EXPECT_EQ(Snapshot(Root()), before);
}

TEST_F(CliTest, AFailedWalkPrintsTheRowsFoundThenItsMessage) {
  const CliResult missing = Run({"scan", Root() + "/nowhere"});
  EXPECT_EQ(missing.status, 1);
  // Even with nothing found, the header line is printed before the error.
  EXPECT_EQ(missing.out, cli::HeaderLine() + "\n");
  EXPECT_EQ(missing.err,
            "Error during the search operation !\nNo such folder: " + Root() + "/nowhere\n");
  EXPECT_EQ(Run({"strip", Root() + "/nowhere", "--v1"}).status, 1);

  // A folder the walk cannot list, for a user other than root, after a file it can read.
  if (!testing_support::IsRoot()) GTEST_SKIP() << "needs root to switch users";
  MakeTree(Root(), true);
  // Each folder on the way gets 0755 so the other user can reach the tree; odd then gets 0 so its
  // listing fails.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  for (const char* folder : {"/Abba", "/Abba/Arrival", "/odd"})
    ASSERT_EQ(chmod((Root() + folder).c_str(), 0755), 0);
  ASSERT_EQ(chmod((Root() + "/odd").c_str(), 0), 0);
  // The other user must be able to create cli.out and cli.err in scratch.
  ASSERT_EQ(chmod(scratch_.path().c_str(), 0777), 0);
  const CliResult locked = RunCli({"scan", Root()}, scratch_,
                                  {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  EXPECT_EQ(locked.status, 1) << locked.err;
  const Rows rows = ParseRows(locked.out);
  // The walk takes top.mp3, then fails on odd and stops, so Abba/Arrival's rows never come.
  ASSERT_EQ(rows.size(), 1u);  // the walk stops at odd, before it reaches Abba/Arrival
  EXPECT_EQ(rows[0][core::colFilename], "top.mp3");
  EXPECT_EQ(locked.err,
            "Error during the search operation !\nPermission denied: " + Root() + "/odd\n");
  chmod((Root() + "/odd").c_str(), 0755);
}

TEST_F(CliTest, ACopyThatCannotBeMadeIsNamedAndTheRestGoesOn) {
  MakeTree(Root(), true);
  std::string rows = Run({"scan", Root()}).out;
  Edit(rows, "\tOdd\tNames\t", "\tBlocked\tNames\t");
  WriteFile(RowsFile(), rows);
  TempDir target;
  // A regular file sits where the Blocked artist folder must go, so only that row's copy fails.
  WriteFile(target / "Blocked", "a file where the artist folder would go");
  const CliResult copy = Run({"copy", target.path(), "artist-folder", "--rows", RowsFile()});
  EXPECT_EQ(copy.status, 1);
  // The stderr message names the source with its raw bytes, tab and newline included, not the
  // escaped form rows use.
  EXPECT_EQ(copy.err, "tessaline-cli: " + Root() + "/odd/a\tb\nc\\d\re\xFF.mp3: not copied to " +
                          target.path() +
                          "/Blocked/Blocked - Names.mp3: clash with an existing file\n");
  // The other rows are done.
  EXPECT_TRUE(std::filesystem::exists(target / "Abba/Abba - SOS.mp3"));
  // The blocking file keeps its bytes.
  EXPECT_EQ(ReadFile(target / "Blocked"), "a file where the artist folder would go");
}

TEST_F(CliTest, EveryRowOfALargeTreeIsListedAndWritten) {
  // 10 001 files: scan lists them all, write takes back a row file of as many rows.
  constexpr int kFiles = 10001;
  // Root does not exist yet; MakeTree is not used here.
  ASSERT_EQ(mkdir(Root().c_str(), 0755), 0);
  for (int i = 1; i <= kFiles; ++i)
    WriteFile(Root() + "/" + std::to_string(i) + ".mp3", ToneAudio());
  const CliResult scan = Run({"scan", Root()});
  EXPECT_EQ(scan.status, 0);
  EXPECT_EQ(scan.err, "");
  const Rows rows = ParseRows(scan.out);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFiles));
  // Numbers run from 1 to the last row.
  EXPECT_EQ(rows.back()[core::colNumber], "10001");

  // Every row gets a title, as a script would write it.
  std::string edited = cli::HeaderLine() + "\n";
  for (TTrackList::TRow row : rows) {
    row[core::colTitle] = "Title " + row[core::colNumber];
    for (int c = 0; c < core::ColCount; ++c) edited += (c ? "\t" : "") + row[c];
    edited += "\n";
  }
  WriteFile(RowsFile(), edited);
  const CliResult write = Run({"write", RowsFile(), "--v1"});
  EXPECT_EQ(write.status, 0) << write.err;
  const Rows after = ParseRows(Run({"scan", Root()}).out);
  ASSERT_EQ(after.size(), rows.size());
  // First, 10 000th and last rows: the title written is back, and the file keeps its name.
  for (const std::size_t i : {std::size_t{0}, std::size_t{9999}, std::size_t{10000}}) {
    EXPECT_EQ(after[i][core::colTitle], "Title " + std::to_string(i + 1));
    EXPECT_EQ(after[i][core::colFilename], rows[i][core::colFilename]);
  }
}

TEST_F(CliTest, ProgressReachesATerminalOnly) {
  MakeTree(Root(), true);
  // Standard error is a file here, so no progress is written.
  const CliResult piped = Run({"strip", Root(), "--v1", "--v2"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");

  // The strip above removed both tags; rewriting the tree gives the terminal run tags to strip
  // again.
  MakeTree(Root(), true);
  const CliResult shown = RunCliOnTerminal({"strip", Root(), "--v1", "--v2"});
  EXPECT_EQ(shown.status, 0);
  // Four files, two passes: 25, 50, 75, 100 twice, and the found count of both scans.
  EXPECT_NE(shown.err.find("\r[##########..............................] 25%"), std::string::npos)
      << shown.err;
  EXPECT_NE(shown.err.find("] 100%"), std::string::npos);
  EXPECT_NE(shown.err.find("1 mp3 files"), std::string::npos);
  // A carriage return and the erase-line escape clear the progress line at the end.
  EXPECT_TRUE(shown.err.ends_with("\r\033[K"));  // the terminal's line is left clean
}

TEST_F(CliTest, HelpAndVersion) {
  const CliResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Tessaline v.1.0.\n");
  // --help after a command still prints help covering every command and method.
  const CliResult help = Run({"scan", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"scan DIR", "write ROWS.tsv [--v1] [--v2]", "strip DIR [--v1] [--v2]",
                           "copy DIR METHOD [--rows ROWS.tsv]", "rename DIR METHOD",
                           "artist-folder-title", "number", "Example", "sed "})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}
