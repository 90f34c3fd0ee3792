// Legacy code pages in the tags: ID3v1 and ID3v2 frames of encoding 0 read through the page their
// writer used, ID3v1 written in it, and bytes a page cannot show kept when their field is not
// edited.
#include <gtest/gtest.h>

#include <string>

#include "LegacyFixtures.h"
#include "TagBytes.h"
#include "TestFiles.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"

using testing_support::ID3v1Trailer;
using testing_support::ID3v23Tag;
using testing_support::LegacyTexts;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

platform::TCodePage Page(const char* name) { return platform::TCodePage::Find(name).value(); }

const std::string kAudio = ReadFile(TESSALINE_FIXTURES_DIR "/tone.mp3");

class LegacyText : public testing::Test {
 protected:
  std::string Mp3(const std::string& head, const std::string& tail) {
    const std::string name = dir_ / "a.mp3";
    WriteFile(name, head + kAudio + tail);
    return name;
  }
  TempDir dir_;
};

TEST_F(LegacyText, EachPageReadsItsOwnTextInBothTags) {
  for (const auto& t : LegacyTexts()) {
    SCOPED_TRACE(t.page);
    const std::string file =
        Mp3(testing_support::LegacyID3v23Tag(t), ID3v1Trailer(t.bytes, "", "", "", "", 0, 255));
    TID3v1 v1;
    v1.CodePage = Page(t.page);
    ASSERT_TRUE(v1.LoadTag(file));
    EXPECT_EQ(v1.Title, t.text);
    TID3v2 v2;
    v2.CodePage = Page(t.page);
    ASSERT_TRUE(v2.LoadTag(file));
    EXPECT_EQ(v2.Title, t.text);
    EXPECT_EQ(v2.Artist, "A " + t.text);
    EXPECT_EQ(v2.Comment, t.text);
    // Under the default page the same bytes are Windows-1252 and ISO-8859-1 letters.
    TID3v2 plain;
    ASSERT_TRUE(plain.LoadTag(file));
    EXPECT_NE(plain.Title, t.text);

    // An ID3v1 save of the text in its page gives the writer's bytes back.
    const std::string bare = Mp3("", "");
    TID3v1 out;
    out.CodePage = Page(t.page);
    out.SetTitle(t.text);
    ASSERT_TRUE(out.SaveTag(bare));
    EXPECT_EQ(ReadFile(bare).substr(kAudio.size() + 3, 30), testing_support::Padded(t.bytes, 30));
  }
}

TEST_F(LegacyText, BytesThePageCannotReadShowAsReplacementsAndStayUnlessEdited) {
  // Shift_JIS: a lead byte alone at the field's end. Windows-1251: 0x98 is unassigned.
  const std::string sjis = "\x93\xFA\x93";
  const std::string cyrillic = "\xCA\x98\xCE";
  struct Case {
    const char* page;
    std::string bytes, shown;
  } cases[] = {{"932", sjis, "日\uFFFD"}, {"1251", cyrillic, "К\uFFFDО"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string file = Mp3(ID3v23Tag({{"TIT2", c.bytes}, {"TALB", "Album"}}),
                                 ID3v1Trailer(c.bytes, "Artist", "", "", "", 0, 255));
    TID3v1 v1;
    TID3v2 v2;
    v1.CodePage = v2.CodePage = Page(c.page);
    ASSERT_TRUE(v1.LoadTag(file) && v2.LoadTag(file));
    EXPECT_EQ(v1.Title, c.shown);
    EXPECT_EQ(v2.Title, c.shown);

    // Another field edited: the title's bytes stay as they were in both tags.
    const std::string before = ReadFile(file);
    v1.SetArtist("Other");
    v2.SetAlbum("Other");
    ASSERT_TRUE(v1.SaveTag(file) && v2.SaveTag(file));
    const std::string after = ReadFile(file);
    EXPECT_NE(after.find(ID3v23Tag({{"TIT2", c.bytes}}).substr(10)), std::string::npos);
    EXPECT_EQ(after.substr(after.size() - 125, 30), before.substr(before.size() - 125, 30));

    // The title edited: written anew, a Unicode frame in ID3v2, "?" for U+FFFD in ID3v1.
    v1.SetTitle(c.shown + "!");
    v2.SetTitle(c.shown + "!");
    ASSERT_TRUE(v1.SaveTag(file) && v2.SaveTag(file));
    ASSERT_TRUE(v1.LoadTag(file) && v2.LoadTag(file));
    EXPECT_EQ(v2.Title, c.shown + "!");
    EXPECT_EQ(v1.Title.back(), '!');
    EXPECT_NE(v1.Title.find('?'), std::string::npos);
  }
}

TEST_F(LegacyText, ADoubleBytePageCutsBetweenCharacters) {
  const platform::TCodePage sjis = Page("Shift_JIS");
  // 16 two-byte characters are 32 bytes: 15 fit the title's 30. After one ASCII letter, 14 fit
  // and the 30th byte stays zero, not a lead byte without its trail.
  const std::string sixteen = "日本語テキスト漢字日本語テキスト";
  struct Case {
    std::string text;
    std::size_t bytes;
  } cases[] = {{sixteen, 30}, {"a" + sixteen, 29}};
  for (const Case& c : cases) {
    const std::string file = Mp3("", "");
    TID3v1 tag;
    tag.CodePage = sjis;
    tag.SetTitle(c.text);
    ASSERT_TRUE(tag.SaveTag(file));
    const std::string title = ReadFile(file).substr(kAudio.size() + 3, 30);
    EXPECT_EQ(title.find('\0') == std::string::npos ? 30 : title.find('\0'), c.bytes) << c.text;
    ASSERT_TRUE(tag.LoadTag(file));
    EXPECT_TRUE(c.text.starts_with(tag.Title)) << tag.Title;
    EXPECT_EQ(tag.Title.find("\uFFFD"), std::string::npos);
  }
  // A character the page lacks is "?".
  EXPECT_EQ(sjis.FromUtf8("日\u0E01x"), "\x93\xFA?x");
}

TEST_F(LegacyText, AnEditUnderAnotherPageWritesNoLatin1ThePageWouldMisread) {
  // "Café" in encoding 0 would read back as "Cafй" under Windows-1251.
  const std::string file = Mp3(ID3v23Tag({{"TALB", "Album"}}), "");
  TID3v2 tag;
  tag.CodePage = Page("cp1251");
  ASSERT_TRUE(tag.LoadTag(file));
  tag.SetTitle("Café");
  ASSERT_TRUE(tag.SaveTag(file));
  ASSERT_TRUE(tag.LoadTag(file));
  EXPECT_EQ(tag.Title, "Café");
}

}  // namespace
