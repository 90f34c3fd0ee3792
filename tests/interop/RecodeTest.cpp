// Legacy code pages on the command line: --codepage and TESSALINE_CODEPAGE read the tags, an
// unknown page is refused, and `recode` turns the hand-made legacy tags into Unicode that mutagen
// and TagLib read right, every other byte of the file kept, journaled so that `undo` takes it
// back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "CliRun.h"
#include "LegacyFixtures.h"
#include "Shell.h"
#include "TestFiles.h"

using testing_support::CliResult;
using testing_support::LegacyTexts;
using testing_support::Lines;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::RunCommand;
using testing_support::ScopedStateFolder;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kPython = TESSALINE_PYTHON;
const std::string kMutagenV2 = kPython + " " + TESSALINE_TAGS_TEST_DIR "/id3v2_mutagen.py";
#ifdef TESSALINE_TAGLIB_TOOL
const std::string kTagLib = TESSALINE_TAGLIB_TOOL;
#else
const std::string kTagLib;
#endif
const std::string kAudio = ReadFile(TESSALINE_FIXTURES_DIR "/tone.mp3");

// A legacy tag, the audio, and an ID3v1 trailer holding the same bytes.
std::string LegacyFile(const testing_support::LegacyText& t) {
  return testing_support::LegacyID3v23Tag(t) + kAudio +
         testing_support::ID3v1Trailer(t.bytes, "", "", "", "", 0, 255);
}

class CodePageCli : public testing::Test {
 protected:
  CliResult Run(std::vector<std::string> args) { return RunCli(std::move(args), scratch_); }
  // The second line of `scan`'s output, its Title cell.
  static std::string FirstTitle(const std::string& out) {
    const std::size_t row = out.find('\n') + 1;
    const std::size_t from = out.find('\t', out.find('\t', row) + 1) + 1;
    return out.substr(from, out.find('\t', from) - from);
  }
  ScopedStateFolder state_;
  TempDir dir_, scratch_;
};

TEST_F(CodePageCli, ThePageComesFromTheOptionOrTheEnvironmentAndAnUnknownOneIsRefused) {
  const auto& cyrillic = LegacyTexts()[0];
  WriteFile(dir_ / "a.mp3", LegacyFile(cyrillic));
  EXPECT_EQ(FirstTitle(Run({"--codepage", "1251", "scan", dir_.path()}).out), cyrillic.text);
  EXPECT_EQ(FirstTitle(Run({"scan", dir_.path(), "--codepage=windows-1251"}).out), cyrillic.text);
  setenv("TESSALINE_CODEPAGE", "cp1251", 1);
  EXPECT_EQ(FirstTitle(Run({"scan", dir_.path()}).out), cyrillic.text);
  // The option wins over the environment.
  EXPECT_NE(FirstTitle(Run({"--codepage", "1252", "scan", dir_.path()}).out), cyrillic.text);
  setenv("TESSALINE_CODEPAGE", "klingon", 1);
  const CliResult badEnvironment = Run({"scan", dir_.path()});
  unsetenv("TESSALINE_CODEPAGE");
  EXPECT_EQ(badEnvironment.status, 2);
  EXPECT_NE(badEnvironment.err.find("\"klingon\" in TESSALINE_CODEPAGE"), std::string::npos);

  const std::string before = ReadFile(dir_ / "a.mp3");
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--codepage", "1259", "scan", dir_.path()}, "unknown code page \"1259\" (1250, 1251,"},
      {{"recode", dir_.path(), "--codepage", "utf-8"}, "unknown code page \"utf-8\""},
      {{"--codepage"}, "--codepage needs a code page"},
      {{"recode", dir_.path()}, "recode needs the code page"},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("950"), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadFile(dir_ / "a.mp3"), before);
}

TEST_F(CodePageCli, RecodeGivesUnicodeOtherTaggersReadAndUndoTakesItBack) {
  if (!testing_support::HaveMutagen(kPython))
    GTEST_SKIP() << "python3-mutagen is not installed for " << kPython;
  if (kTagLib.empty()) GTEST_SKIP() << "built without TagLib (libtag1-dev)";
  for (const auto& t : LegacyTexts()) {
    SCOPED_TRACE(t.page);
    const std::string file = dir_ / "a.mp3";
    const std::string original = LegacyFile(t);
    WriteFile(file, original);

    const CliResult plan = Run({"recode", dir_.path(), "--codepage", t.page, "--dry-run"});
    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out, file + "\tTIT2 TPE1 COMM\twill convert\n");
    EXPECT_EQ(ReadFile(file), original);

    const CliResult run = Run({"recode", dir_.path(), "--codepage", t.page});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string after = ReadFile(file);
    // The encoder frame (not one of the seven), the audio and the ID3v1 trailer are as they were.
    const std::string encoder = testing_support::ID3v23Tag({{"TENC", t.bytes}}).substr(10);
    EXPECT_NE(after.find(encoder), std::string::npos);
    EXPECT_TRUE(after.ends_with(kAudio + original.substr(original.size() - 128)));
    // What the files now hold in Unicode, as the two readers show it. The encoder frame's bytes
    // are legacy text they read as Latin-1.
    for (const std::string& tool : {kMutagenV2, kTagLib}) {
      const std::string copy = scratch_ / "v2.mp3";
      WriteFile(copy, after.substr(0, after.size() - 128));
      Lines read = RunCommand(tool + " read " + Quote(copy));
      std::erase_if(read, [](const std::string& line) { return line.starts_with("TENC"); });
      EXPECT_EQ(read, (Lines{"version\t3", "TIT2\t" + t.text, "TPE1\tA " + t.text,
                             "COMM\teng\t\t" + t.text}))
          << tool;
    }
    // Read with the default page now, the grid shows the same text.
    EXPECT_EQ(FirstTitle(Run({"scan", dir_.path()}).out), t.text);
    // A second recode finds nothing left to convert.
    EXPECT_EQ(Run({"recode", dir_.path(), "--codepage", t.page, "--dry-run"}).out, "");

    const CliResult undo = Run({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(ReadFile(file), original);
  }
}

TEST_F(CodePageCli, AFileRecodeCannotReadIsNamedAndTheExitSaysSo) {
  const auto& t = LegacyTexts().front();
  WriteFile(dir_ / "a.mp3", LegacyFile(t));
  ASSERT_EQ(mkfifo((dir_ / "b.mp3").c_str(), 0600), 0);  // listed, but no file to read
  const CliResult run = Run({"recode", dir_.path(), "--codepage", t.page});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("1 file was not written"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(dir_ / "b.mp3"), std::string::npos) << run.err;
  EXPECT_EQ(FirstTitle(Run({"scan", dir_.path()}).out), t.text);  // a.mp3 converted all the same
}

}  // namespace
