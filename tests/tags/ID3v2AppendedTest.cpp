// 2.4 tags with a footer: appended at the end of a file (before an ID3v1 trailer, after an APE
// tag) and at its start. mutagen does not look for a tag at the end, and TagLib 1.13 reads a tag
// with a footer short of its last frame, so what a load shows is checked against mutagen's
// reading of the same tag bytes put at the start of a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "ID3v2TestBytes.h"
#include "Mutagen.h"
#include "Shell.h"
#include "TestFiles.h"
#include "tags/ID3v2.h"

using id3test::Audio;
using id3test::Comm;
using id3test::FooterTag;
using id3test::Frame;
using id3test::Header;
using id3test::Tag;
using id3test::TagSizeAt;
using id3test::Text;
using id3test::WithoutPadding;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace std::string_literals;

namespace {

ino_t Inode(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
  return st.st_ino;
}

// mutagen's texts of the tag `tag` put before the audio: frame id -> text (a comment's text).
std::map<std::string, std::string> MutagenTexts(const TempDir& dir, const std::string& tag) {
  const std::string name = dir / "mutagen.mp3";
  WriteFile(name, tag + Audio());
  std::map<std::string, std::string> texts;
  for (const std::string& line : id3test::MutagenRead(name)) {
    const std::size_t tab = line.find('\t');
    texts[line.substr(0, tab)] = line.substr(line.rfind('\t') + 1);
  }
  return texts;
}

// An APE tag of one item with its footer.
const std::string kApe = "\x05\0\0\0\0\0\0\0Title\0Hello"s + "APETAGEX"s + "\xD0\x07\0\0"s +
                         "\x2E\0\0\0"s + "\x01\0\0\0"s + "\0\0\0\0"s + std::string(8, '\0');
const std::string kTrailer = "TAG" + std::string(125, 'v');

}  // namespace

// Each layout is read, edited (one field; every other frame and every other byte kept), saved
// unchanged (nothing written) and stripped (the audio, APE tag and trailer left).
TEST(ID3v2Appended, ReadEditedAndStrippedInEveryLayout) {
  const std::string rest = Frame(4, "TPE1", Text("Artist")) +
                           Frame(4, "PRIV", "owner\0\x01\x02\x03"s) +
                           Frame(4, "COMM", Comm("", "Nice"));
  const std::string frames = Frame(4, "TIT2", Text("Old")) + rest;
  const std::string edited = Frame(4, "TIT2", Text("New")) + rest;
  const std::string front =
      Tag(3, Frame(3, "TIT2", Text("Front")) + Frame(3, "TPE1", Text("Lead")));
  const std::string frontEdited =
      Tag(3, Frame(3, "TIT2", Text("New")) + Frame(3, "TPE1", Text("Lead")));
  const std::string audio = Audio();
  struct {
    const char* what;
    std::string start, middle, appended, trailer;
    std::string saved;  // the whole file after the title became "New"
  } cases[] = {
      {"appended at the end", "", audio, FooterTag(frames), "", audio + FooterTag(edited)},
      {"before a trailer", "", audio, FooterTag(frames), kTrailer,
       audio + FooterTag(edited) + kTrailer},
      {"after an APE tag", "", audio + kApe, FooterTag(frames), kTrailer,
       audio + kApe + FooterTag(edited) + kTrailer},
      {"with a tag at the start", front, audio, FooterTag(frames), kTrailer,
       frontEdited + audio + FooterTag(frames) + kTrailer},
      // The footer goes with the other header flags: the header finds a tag at the start.
      {"footer on a tag at the start", FooterTag(frames), audio, "", "", Tag(4, edited) + audio},
  };
  const bool mutagen = testing_support::HaveMutagen(TESSALINE_PYTHON);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    const std::string bytes = c.start + c.middle + c.appended + c.trailer;
    WriteFile(name, bytes);

    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    const std::string& shown = c.start.empty() ? c.appended : c.start;
    EXPECT_TRUE(tag.TagFound);
    EXPECT_EQ(tag.MajorVersion, shown[3]);
    EXPECT_EQ(tag.TagOffset, c.start.empty() ? static_cast<std::int64_t>(c.middle.size()) : 0);
    EXPECT_EQ(tag.TagLength, static_cast<std::int32_t>(shown.size()));
    EXPECT_EQ(tag.Title, shown == front ? "Front" : "Old");
    if (mutagen) {
      auto texts = MutagenTexts(dir, shown);
      EXPECT_EQ(tag.Title, texts["TIT2"]);
      EXPECT_EQ(tag.Artist, texts["TPE1"]);
      EXPECT_EQ(tag.Comment, texts["COMM"]);
    }

    const ino_t inode = Inode(name);
    ASSERT_TRUE(tag.SaveTag(name));
    EXPECT_EQ(Inode(name), inode) << "a save of what was read wrote the file";

    tag.SetTitle("New");
    ASSERT_TRUE(tag.SaveTag(name));
    // A tag at the start may be given padding; an appended tag is written as it is.
    EXPECT_TRUE(WithoutPadding(ReadFile(name), TagSizeAt(c.saved)) == c.saved);
    TID3v2 back;
    ASSERT_TRUE(back.LoadTag(name));
    EXPECT_EQ(back.Title, "New");
    EXPECT_EQ(back.TagOffset, tag.TagOffset);

    ASSERT_TRUE(tag.RemoveTag(name));
    EXPECT_TRUE(ReadFile(name) == c.middle + c.trailer);
    ASSERT_TRUE(back.LoadTag(name));
    EXPECT_FALSE(back.TagFound);
  }
}

// Bytes that look like a footer but do not end a tag are no tag: nothing is found, a strip
// writes nothing, and a save puts a new tag at the start, before every byte of the file.
TEST(ID3v2Appended, FootersThatEndNoTagAreNotTags) {
  const std::string frames = Frame(4, "TIT2", Text("Old"));
  const std::string appended = FooterTag(frames);
  const std::string footer = appended.substr(appended.size() - 10);
  const std::string audio = Audio();
  std::string otherVersion = appended;
  otherVersion[3] = otherVersion[otherVersion.size() - 7] = 3;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"size before the file's start", appended.substr(10)},
      {"a file of the footer alone", footer},
      {"no header where the size points", audio + frames + footer},
      {"a header of another size", audio + Header(4, frames.size() + 2, 0x10) + frames + footer},
      {"a header without the footer flag", audio + Header(4, frames.size()) + frames + footer},
      {"version 2.3", audio + otherVersion},
      {"inside the ID3v1 trailer",
       audio + "TAG" + std::string(128 - 3 - appended.size(), 'x') + appended},
      {"past a tag at the start", Tag(3, Frame(3, "TIT2", Text("Front")) + appended)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, c.bytes);
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    const bool front = c.bytes.starts_with("ID3");
    EXPECT_EQ(tag.TagFound, front);
    EXPECT_EQ(tag.TagOffset, 0);
    if (!front) {
      EXPECT_FALSE(tag.RemoveTag(name));
      EXPECT_TRUE(ReadFile(name) == c.bytes);
      tag.SetTitle("New");
      ASSERT_TRUE(tag.SaveTag(name));
      const std::string saved = Tag(3, Frame(3, "TIT2", Text("New")));
      EXPECT_TRUE(WithoutPadding(ReadFile(name), saved.size()) == saved + c.bytes);
    } else {
      EXPECT_EQ(tag.Title, "Front");
      ASSERT_TRUE(tag.RemoveTag(name));
      EXPECT_TRUE(ReadFile(name).empty());
    }
  }
}
