// Compressed (zlib) and encrypted ID3v2 frames: a load shows the inflated text of a compressed
// frame of a field and nothing of an encrypted one, a save carries both byte for byte unless
// their field changed, and bad compressed data shows nothing, whatever sizes the frame states.
// Each hand-made tag is checked against mutagen (tests/tags/id3v2_mutagen.py), which inflates.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "ID3v2TestBytes.h"
#include "Mutagen.h"
#include "Shell.h"
#include "TestFiles.h"
#include "tags/ID3v2.h"
#include "tags/ID3v2Inflate.h"

using id3test::Audio;
using id3test::Be32;
using id3test::Comm;
using id3test::Frame;
using id3test::MutagenRead;
using id3test::Synchsafe;
using id3test::Tag;
using id3test::Text;
using id3test::Unsync;
using testing_support::Lines;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace std::string_literals;

namespace {

bool HaveMutagen() { return testing_support::HaveMutagen(TESSALINE_PYTHON); }

// `bytes` as a zlib stream, by zlib's compress().
std::string Zlib(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  const int rc = compress(reinterpret_cast<Bytef*>(out.data()), &size,
                          reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  EXPECT_EQ(rc, Z_OK);
  out.resize(size);
  return out;
}

const std::string kTitle = Text("Packed title");

}  // namespace

// Each frame of a field, compressed or encrypted in a tag of its version beside a plain artist:
// LoadTag shows what mutagen shows (but for a grouped frame, which mutagen drops: it takes the
// group id for the start of the zlib data), an unchanged save writes nothing, a new artist keeps
// the frame byte for byte, and a change of its own field replaces it by a plain frame.
TEST(ID3v2Compressed, ReadCarriedAndReplaced) {
  const std::string packed = Zlib(kTitle);
  const std::string comment = Comm("", "Packed comment");
  const std::uint32_t size = static_cast<std::uint32_t>(kTitle.size());
  struct {
    const char* what;
    int version;
    std::string frame;  // the frame under test
    std::string shown;  // the title (the comment for COMM) LoadTag shows
    bool mutagenShows;  // mutagen shows the same text
    std::string TID3v2::*field = &TID3v2::Title;
    std::string before = "", after = "";  // other frames of the field
  } cases[] = {
      {"2.3 compressed", 3, Frame(3, "TIT2", Be32(size) + packed, 0, 0x80), "Packed title", true},
      {"2.3 compressed, grouped", 3, Frame(3, "TIT2", Be32(size) + "\x07" + packed, 0, 0xA0),
       "Packed title", false},
      {"2.3 compressed, stated size 4 GB", 3,
       Frame(3, "TIT2", "\xFF\xFF\xFF\xFF"s + packed, 0, 0x80), "Packed title", true},
      {"2.3 compressed comment", 3,
       Frame(3, "COMM", Be32(static_cast<std::uint32_t>(comment.size())) + Zlib(comment), 0, 0x80),
       "Packed comment", true, &TID3v2::Comment},
      {"2.4 compressed", 4, Frame(4, "TIT2", Synchsafe(size) + packed, 0, 0x09), "Packed title",
       true},
      {"2.4 compressed, grouped", 4, Frame(4, "TIT2", "\x07" + Synchsafe(size) + packed, 0, 0x49),
       "Packed title", false},
      {"2.4 compressed, unsynchronised", 4,
       Frame(4, "TIT2", Synchsafe(size) + Unsync(packed), 0, 0x0B), "Packed title", true},
      {"2.4 length indicator larger than the frame", 4,
       Frame(4, "TIT2", Synchsafe(0x0FFFFFFF) + packed, 0, 0x09), "Packed title", true},
      {"2.3 encrypted", 3, Frame(3, "TIT2", "\x80secret"s, 0, 0x40), "", true},
      {"2.4 encrypted, then a plain title", 4, Frame(4, "TIT2", "\x80secret"s, 0, 0x04), "Plain",
       true, &TID3v2::Title, "", Frame(4, "TIT2", Text("Plain"))},
      {"2.3 plain title, then an encrypted one", 3, Frame(3, "TIT2", "\x80secret"s, 0, 0x40),
       "Plain", true, &TID3v2::Title, Frame(3, "TIT2", Text("Plain"))},
  };
  const std::string audio = Audio();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = c.field == &TID3v2::Title ? "TIT2" : "COMM";
    const std::string tag =
        Tag(c.version, c.before + c.frame + c.after + Frame(c.version, "TPE1", Text("Artist")));
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, tag + audio);
    const std::string line = id == "TIT2" ? "TIT2\t" + c.shown : "COMM\teng\t\t" + c.shown;
    Lines before;
    if (HaveMutagen()) {
      before = MutagenRead(name);
      const bool shows = std::find(before.begin(), before.end(), line) != before.end();
      EXPECT_EQ(shows, c.mutagenShows && !c.shown.empty()) << testing::PrintToString(before);
    }

    TID3v2 loaded;
    ASSERT_TRUE(loaded.LoadTag(name));
    EXPECT_EQ(loaded.*c.field, c.shown);
    EXPECT_EQ(loaded.Artist, "Artist");
    ASSERT_TRUE(loaded.SaveTag(name));
    EXPECT_TRUE(ReadFile(name) == tag + audio);  // nothing changed: nothing written

    loaded.SetArtist("New");
    ASSERT_TRUE(loaded.SaveTag(name));
    std::string saved = ReadFile(name);
    EXPECT_NE(saved.find(c.frame), std::string::npos) << "the frame is carried byte for byte";
    if (HaveMutagen()) {
      Lines expected = before;
      for (std::string& l : expected)
        if (l == "TPE1\tArtist") l = "TPE1\tNew";
      EXPECT_EQ(MutagenRead(name), expected);
    }
    TID3v2 back;
    ASSERT_TRUE(back.LoadTag(name));
    EXPECT_EQ(back.*c.field, c.shown);
    EXPECT_EQ(back.Artist, "New");

    (back.*c.field) = "Edited";
    ASSERT_TRUE(back.SaveTag(name));
    saved = ReadFile(name);
    EXPECT_EQ(saved.find(c.frame), std::string::npos) << "the frame is replaced";
    ASSERT_TRUE(back.LoadTag(name));
    EXPECT_EQ(back.*c.field, "Edited");
    if (HaveMutagen()) {
      const std::string edited = id == "TIT2" ? "TIT2\tEdited" : "COMM\teng\t\tEdited";
      EXPECT_EQ(MutagenRead(name),
                (Lines{"version\t" + std::to_string(c.version), edited, "TPE1\tNew"}));
    }
  }
}

// Compressed data that cannot be shown: that frame shows nothing (an earlier frame of the field
// stays), and a save carries it byte for byte.
TEST(ID3v2Compressed, BadDataShowsNothing) {
  const std::string packed = Zlib(kTitle);
  const std::string zeros = Text(std::string(8 * 1024 * 1024, '\0'));
  struct {
    const char* what;
    int version;
    std::string frame;
  } cases[] = {
      {"not zlib data", 3, Frame(3, "TIT2", Be32(12) + "not zlib....", 0, 0x80)},
      {"zlib data cut short", 4,
       Frame(4, "TIT2", Synchsafe(12) + packed.substr(0, packed.size() / 2), 0, 0x09)},
      {"8 MB of zeros", 3,
       Frame(3, "TIT2", Be32(static_cast<std::uint32_t>(zeros.size())) + Zlib(zeros), 0, 0x80)},
      {"no room for the stated size", 3, Frame(3, "TIT2", "\0\0"s, 0, 0x80)},
      {"no room for the group id", 4, Frame(4, "TIT2", "", 0, 0x48)},
  };
  const std::string audio = Audio();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = Tag(c.version, Frame(c.version, "TIT2", Text("Plain")) + c.frame +
                                               Frame(c.version, "TPE1", Text("Artist")));
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, tag + audio);
    TID3v2 loaded;
    ASSERT_TRUE(loaded.LoadTag(name));
    EXPECT_EQ(loaded.Title, "Plain");
    ASSERT_TRUE(loaded.SaveTag(name));
    EXPECT_TRUE(ReadFile(name) == tag + audio);
    loaded.SetArtist("New");
    ASSERT_TRUE(loaded.SaveTag(name));
    EXPECT_NE(ReadFile(name).find(c.frame), std::string::npos);
    ASSERT_TRUE(loaded.LoadTag(name));
    EXPECT_EQ(loaded.Title, "Plain");
  }
}

// The cap holds at its edge: as many bytes as it allows inflate, one more do not.
TEST(ID3v2Compressed, InflateStopsAtTheCap) {
  std::string out;
  EXPECT_TRUE(id3v2::Inflate(Zlib(std::string(id3v2::kMaxInflated, 'a')), out));
  EXPECT_EQ(out, std::string(id3v2::kMaxInflated, 'a'));
  EXPECT_FALSE(id3v2::Inflate(Zlib(std::string(id3v2::kMaxInflated + 1, 'a')), out));
  EXPECT_TRUE(id3v2::Inflate(Zlib(""), out));
  EXPECT_EQ(out, "");
}
