#include "FuzzTargets.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Text.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"
#include "tags/ID3v2Frame.h"
#include "tags/ID3v2Recode.h"

using namespace std::string_literals;

namespace fuzz {
namespace {

bool WriteWhole(const std::string& name, std::string_view bytes) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  return close(fd) == 0 && ok;
}

std::string ReadWhole(const std::string& name) {
  std::string bytes;
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<cannot open>";
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fd);
  return bytes;
}

// Whether `folder` holds a temporary file of a save: a hidden ".tessaline-" name, or a "<name>~".
bool TemporaryFileIn(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".tessaline-") || name.ends_with("~")) return true;
  }
  return false;
}

// The characters of well-formed UTF-8 `text`.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// What a trim leaves as it is.
bool EndsTrimmed(const std::string& text) {
  return platform::TrimRightView(text).size() == text.size();
}
bool Trimmed(const std::string& text) { return platform::TrimView(text).size() == text.size(); }

// ---------------------------------------------------------------------------------------------
// ID3v1

bool SameFieldsV1(const TID3v1& a, const TID3v1& b) {
  return a.Title == b.Title && a.Artist == b.Artist && a.Album == b.Album && a.Year == b.Year &&
         a.Comment == b.Comment && a.Track == b.Track && a.GenreCode == b.GenreCode;
}

bool AtDefaultsV1(const TID3v1& t) {
  return !t.TagFound && t.Revision == 1 && SameFieldsV1(t, TID3v1());
}

// ---------------------------------------------------------------------------------------------
// ID3v2

bool SameFieldsV2(const TID3v2& a, const TID3v2& b) {
  return a.Title == b.Title && a.Artist == b.Artist && a.Album == b.Album && a.Year == b.Year &&
         a.Genre == b.Genre && a.Comment == b.Comment && a.Track == b.Track;
}

bool AtDefaultsV2(const TID3v2& t) {
  return !t.TagFound && t.MajorVersion == 0 && t.TagLength == 0 && t.TagOffset == 0 &&
         SameFieldsV2(t, TID3v2());
}

// Where a tag appended at the end of `bytes` lies, from the layout alone: a footer "3DI" of
// version 4 with the footer flag ends the file or, when the last 128 bytes begin "TAG", ends where
// they begin; the header its size points to says "ID3" and repeats the footer's seven other
// bytes. Length 0 when there is none.
struct Span {
  std::size_t offset = 0, length = 0;
};
Span AppendedIn(std::string_view bytes) {
  std::size_t end = bytes.size();
  if (end >= 128 && bytes.substr(end - 128, 3) == "TAG") end -= 128;
  if (end < 10) return {};
  const std::string_view footer = bytes.substr(end - 10, 10);
  if (footer.substr(0, 3) != "3DI" || footer[3] != 4 || (footer[5] & 0x10) == 0) return {};
  std::size_t size = 0;
  for (std::size_t i = 6; i < 10; ++i) {
    const auto c = static_cast<unsigned char>(footer[i]);
    if (c & 0x80) return {};
    size = size << 7 | c;
  }
  if (size + 20 > end) return {};
  const std::size_t offset = end - (size + 20);
  if (bytes.substr(offset, 3) != "ID3" || bytes.substr(offset + 3, 7) != footer.substr(3))
    return {};
  return {offset, size + 20};
}

// `bytes` without the bytes of `span`.
std::string Without(std::string_view bytes, Span span) {
  return std::string(bytes.substr(0, span.offset)).append(bytes.substr(span.offset + span.length));
}

// The rest of CheckID3v2 for a file whose only tag is the appended one `appended` of `input`,
// after a save of the fields `expected` that wrote `saved`: the tag replaced where it lay, by a
// 2.4 tag with its footer, every other byte (`rest`) kept.
std::string CheckSavedAppended(std::string_view input, Span appended, const std::string& saved,
                               const std::string& rest, const TID3v2& expected, TID3v2& tag,
                               const std::string& name, const std::string& folder) {
  const std::string_view before = input.substr(0, appended.offset);
  const std::string_view after = input.substr(appended.offset + appended.length);
  if (saved.size() < before.size() + after.size() + 20 || !saved.starts_with(before) ||
      !saved.ends_with(after))
    return "SaveTag did not keep the bytes around the appended tag";
  const std::string newTag = saved.substr(before.size(), saved.size() - rest.size());
  if (newTag.compare(0, 6, "ID3\x04\0\x10"s) != 0 ||
      newTag.compare(newTag.size() - 10, 3, "3DI") != 0 ||
      newTag.compare(newTag.size() - 7, 7, newTag, 3, 7) != 0)
    return "the saved appended tag is no 2.4 tag with its footer";
  TID3v2 back;
  if (!back.LoadTag(name)) return "the saved file does not load";
  // Audio shorter than a trailer can show "TAG" where a trailer would begin; the tag is then
  // looked for before it, and not found.
  if (AppendedIn(saved).length == 0)
    return back.TagFound ? "a tag found past a trailer" : std::string();
  if (!back.TagFound || back.MajorVersion != 4 ||
      back.TagOffset != static_cast<std::int64_t>(before.size()) ||
      static_cast<std::size_t>(back.TagLength) != newTag.size())
    return "the saved appended tag does not load where it was written";
  if (back.Title != platform::Trim(expected.Title) ||
      back.Artist != platform::Trim(expected.Artist) ||
      back.Album != platform::Trim(expected.Album) || back.Year != platform::Trim(expected.Year) ||
      back.Comment != platform::Trim(expected.Comment) || back.Track != expected.Track ||
      platform::TrimView(back.Genre) != platform::TrimView(TID3v2::CleanGenre(expected.Genre)))
    return "a saved field of the appended tag reads back otherwise";
  if (!tag.SaveTag(name) || ReadWhole(name) != saved) return "a second save changed the file";
  if (!tag.RemoveTag(name)) return "RemoveTag of a saved appended tag failed";
  if (TemporaryFileIn(folder)) return "RemoveTag left a temporary file behind";
  if (ReadWhole(name) != rest) return "RemoveTag did not leave exactly the bytes around the tag";
  return {};
}

// CheckID3v1 with the trailer in `page`.
std::string CheckID3v1In(std::string_view input, const std::string& folder,
                         const platform::TCodePage& page) {
  const std::string name = folder + "/v1.mp3";
  if (!WriteWhole(name, input)) return "cannot write the input file";
  const std::size_t size = input.size();

  TID3v1 tag;
  tag.CodePage = page;
  const bool loaded = tag.LoadTag(name);
  if (loaded != (size >= 128)) return "LoadTag's result does not follow the file size";
  if (!loaded) {
    if (!AtDefaultsV1(tag)) return "a failed LoadTag left fields set";
    if (tag.SaveTag(name)) return "SaveTag succeeded on a file shorter than a trailer";
    if (tag.RemoveTag(name)) return "RemoveTag succeeded on a file shorter than a trailer";
    if (ReadWhole(name) != input) return "a file shorter than a trailer was changed";
    return {};
  }

  const bool trailer = input.substr(size - 128, 3) == "TAG";
  if (tag.TagFound != trailer) return "TagFound does not say whether the file ends in \"TAG\"";
  if (!trailer && !AtDefaultsV1(tag)) return "fields set from a file without a trailer";
  // Each byte of the trailer is at most one character, read as UTF-8.
  for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Comment, &tag.Year})
    if (!platform::IsUtf8(*text) || !EndsTrimmed(*text)) return "a text field as read";
  for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Comment})
    if (Characters(*text) > TID3v1::TextLength) return "a text field longer than its width";
  if (Characters(tag.Year) > TID3v1::YearLength) return "the year longer than its width";
  if (tag.Revision != 1 && tag.Revision != 2) return "a revision other than 1 or 2";
  if (tag.Revision == 1 && tag.Track != 0) return "a track in an ID3v1.0 trailer";
  if (tag.Revision == 2 && Characters(tag.Comment) > 28) return "an ID3v1.1 comment over 28";

  // What was read, saved, reads back the same; the bytes before the trailer never change.
  const std::string audio(input.substr(0, trailer ? size - 128 : size));
  const TID3v1 read = tag;
  if (!tag.SaveTag(name)) return "SaveTag of the fields read failed";
  const std::string saved = ReadWhole(name);
  if (saved.size() != audio.size() + 128 || saved.compare(0, audio.size(), audio) != 0)
    return "SaveTag changed the bytes before the trailer";
  TID3v1 back;
  back.CodePage = page;
  if (!back.LoadTag(name) || !back.TagFound) return "the saved trailer does not load";
  if (!SameFieldsV1(back, read)) return "the saved trailer reads back other fields";
  // A blank at byte 125 marks ID3v1.1 even with track 0; a save writes zeros there instead.
  const std::uint8_t revision = read.Revision == 2 && read.Track == 0 ? 1 : read.Revision;
  if (back.Revision != revision) return "the saved trailer reads back another revision";

  if (!tag.SaveTag(name) || ReadWhole(name) != saved) return "a second save changed the file";
  if (!tag.RemoveTag(name)) return "RemoveTag of a saved trailer failed";
  if (ReadWhole(name) != audio) return "RemoveTag left other bytes than those before the trailer";
  return {};
}

// The recode of the tag the input begins with, in a page its size picks: a recoded tag is one
// whose header a parse reads back, with nothing left to recode.
std::string CheckRecode(std::string_view input) {
  const auto pages = platform::TCodePage::All();
  const auto page = platform::TCodePage::Find(pages[input.size() % pages.size()].iconvName);
  std::string once, twice, recoded, again;
  if (!id3v2::RecodeTag(input, *page, once, recoded)) return {};
  id3v2::TagHeader header;
  if (!header.Parse(once.data()) || header.Length() != static_cast<std::int64_t>(once.size()))
    return "a recoded tag whose header does not give its length";
  if (!id3v2::RecodeTag(once, *page, twice, again) || !again.empty() || twice != once)
    return "a recoded tag recodes again";
  return {};
}

}  // namespace

std::string CheckID3v1(std::string_view input, const std::string& folder) {
  std::string broken = CheckID3v1In(input, folder, {});
  if (!broken.empty()) return broken;
  // Again in one of the other pages, chosen by the input's size.
  const auto pages = platform::TCodePage::All();
  const auto page = platform::TCodePage::Find(pages[input.size() % pages.size()].iconvName);
  broken = CheckID3v1In(input, folder, *page);
  return broken.empty() ? broken : "code page " + std::to_string(page->Number()) + ": " + broken;
}

std::string CheckID3v2(std::string_view input, const std::string& folder) {
  if (std::string broken = CheckRecode(input); !broken.empty()) return broken;
  const std::string name = folder + "/v2.mp3";
  if (!WriteWhole(name, input)) return "cannot write the input file";
  const std::size_t size = input.size();

  TID3v2 tag;
  const bool loaded = tag.LoadTag(name);
  if (loaded != (size >= 10)) return "LoadTag's result does not follow the file size";
  if (!loaded) {
    if (!AtDefaultsV2(tag)) return "a failed LoadTag left fields set";
    if (tag.SaveTag(name)) return "SaveTag succeeded on a file shorter than a header";
    if (tag.RemoveTag(name)) return "RemoveTag succeeded on a file shorter than a header";
    if (ReadWhole(name) != input) return "a file shorter than a header was changed";
    if (TemporaryFileIn(folder)) return "a temporary file was left behind";
    return {};
  }

  // A file without a tag at its start is read from its appended tag, if it has one.
  const bool id3 = input.substr(0, 3) == "ID3";
  const Span appended = id3 ? Span() : AppendedIn(input);
  if (tag.TagFound != (id3 || appended.length != 0))
    return "TagFound does not say whether the file begins with \"ID3\" or has an appended tag";
  if (!tag.TagFound && !AtDefaultsV2(tag)) return "fields set from a file without a tag";
  if (appended.length != 0 &&
      (tag.TagOffset != static_cast<std::int64_t>(appended.offset) ||
       static_cast<std::size_t>(tag.TagLength) != appended.length || tag.MajorVersion != 4))
    return "the appended tag is not where its footer says";
  if (id3 && tag.TagOffset != 0) return "a tag at the start read at another offset";
  if (tag.TagLength != 0 && (tag.TagLength < 10 || static_cast<std::size_t>(tag.TagLength) > size))
    return "TagLength outside the file";
  for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Comment})
    if (!Trimmed(*text) || !platform::IsUtf8(*text)) return "a text field as read";
  if (!EndsTrimmed(tag.Genre) || tag.Genre.find(')') != std::string::npos ||
      !platform::IsUtf8(tag.Genre))
    return "the genre as read";

  // Everything but the present tag is the audio, whatever the tag held: after a tag at the
  // start, around an appended one.
  const std::string rest =
      appended.length != 0
          ? Without(input, appended)
          : std::string(input.substr(id3 ? static_cast<std::size_t>(tag.TagLength) : 0));
  const TID3v2 read = tag;
  // A save of the fields read differs in nothing: it writes nothing.
  if (!tag.SaveTag(name)) return "SaveTag of the fields read failed";
  if (TemporaryFileIn(folder)) return "SaveTag left a temporary file behind";
  if (ReadWhole(name) != input) return "SaveTag of the fields read changed the file";

  // Some fields changed, as the last byte of the input picks (always one): texts with
  // characters of ISO-8859-1 only or beyond it, the track one up, the genre a new name.
  const unsigned char pick = size > 0 ? static_cast<unsigned char>(input[size - 1]) : 0;
  const unsigned fields = (pick & 0x7F) != 0 ? pick & 0x7F : 1;
  const std::string more = (pick & 0x80) != 0 ? " \xC3\xA9" : " \xE6\x97\xA5\xF0\x9F\x98\x80";
  TID3v2 expected = read;
  std::string TID3v2::*texts[] = {&TID3v2::Title, &TID3v2::Artist, &TID3v2::Album, &TID3v2::Year,
                                  &TID3v2::Comment};
  for (std::size_t i = 0; i < std::size(texts); ++i)
    if (fields & (1u << i)) expected.*texts[i] = read.*texts[i] + more;
  if (fields & 0x20) expected.Track = static_cast<std::uint8_t>(read.Track + 1);
  if (fields & 0x40) expected.Genre = read.Genre + "x";
  tag.SetTitle(expected.Title);
  tag.SetArtist(expected.Artist);
  tag.SetAlbum(expected.Album);
  tag.SetYear(expected.Year);
  tag.SetComment(expected.Comment);
  tag.SetTrack(expected.Track);
  tag.SetGenre(expected.Genre);
  const bool savedTag = tag.SaveTag(name);
  if (TemporaryFileIn(folder)) return "SaveTag left a temporary file behind";
  const std::string saved = ReadWhole(name);
  if (appended.length != 0) {
    // An appended tag that cannot be brought to plain 2.4 frames is not saved: nothing written.
    if (!savedTag) return saved == input ? std::string() : "a failed save changed the file";
    return CheckSavedAppended(input, appended, saved, rest, expected, tag, name, folder);
  }
  if (!savedTag) return "SaveTag of changed fields failed";
  if (saved.size() < rest.size() + 10 ||
      saved.compare(saved.size() - rest.size(), rest.size(), rest) != 0)
    return "SaveTag did not keep the bytes after the tag";
  const std::size_t newLength = saved.size() - rest.size();

  // A tag of version 2.3 or 2.4 without header flags keeps its version; any other becomes 2.3,
  // but for a 2.4 tag with header flags, which keeps its version when they can be undone.
  const bool known = read.TagLength != 0 && (read.MajorVersion == 3 || read.MajorVersion == 4);
  const bool edited = known && input[5] == 0;
  const bool mayKeep = known && input[5] != 0;
  TID3v2 back;
  if (!back.LoadTag(name) || !back.TagFound ||
      (back.MajorVersion != (edited ? read.MajorVersion : 3) &&
       !(mayKeep && back.MajorVersion == read.MajorVersion)))
    return "the saved tag does not load in the version it should have";
  if (saved[5] != 0) return "a save wrote header flags";
  // A file whose audio is shorter than an ID3v1 trailer can show "TAG" inside the new tag where
  // a trailer would begin; the tag then reads as one of invalid size.
  const bool lookalike = saved.size() >= 128 && newLength > saved.size() - 128 &&
                         saved.compare(saved.size() - 128, 3, "TAG") == 0;
  if (lookalike) return back.TagLength == 0 ? std::string() : "a tag reaching into a trailer";
  if (static_cast<std::size_t>(back.TagLength) != newLength)
    return "the saved tag's length is not what was written in front of the audio";
  // The fields read back as the rules of a load show what was saved; a genre's blanks after
  // its last ")" may go.
  for (std::string TID3v2::*text : texts)
    if (back.*text != platform::Trim(expected.*text)) return "a saved text reads back otherwise";
  if (back.Track != expected.Track) return "the saved track reads back otherwise";
  if (platform::TrimView(back.Genre) != platform::TrimView(TID3v2::CleanGenre(expected.Genre)))
    return "the saved genre reads back otherwise";

  // Saving the same fields again finds nothing to change.
  if (!tag.SaveTag(name) || ReadWhole(name) != saved) return "a second save changed the file";
  if (!tag.RemoveTag(name)) return "RemoveTag of a saved tag failed";
  if (TemporaryFileIn(folder)) return "RemoveTag left a temporary file behind";
  // More tags back to back go too: what is left ends the bytes after the tag.
  // So does a tag appended after them.
  const std::string left = ReadWhole(name);
  const Span appendedAfter = AppendedIn(rest);
  const std::string restCut = Without(rest, appendedAfter);
  auto endsIn = [&left](const std::string& bytes) {
    return left.size() <= bytes.size() &&
           bytes.compare(bytes.size() - left.size(), left.size(), left) == 0;
  };
  if (rest.compare(0, 3, "ID3") == 0 ? !endsIn(rest) && !endsIn(restCut) : left != restCut)
    return "RemoveTag did not leave exactly the bytes after the tag";
  return {};
}

std::string MakeScratchFolder() {
  std::string base = "/dev/shm";
  if (access(base.c_str(), W_OK) != 0) {
    const char* tmp = getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string pattern = base + "/tessaline-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) abort();
  return pattern;
}

}  // namespace fuzz
