#pragma once
// The ID3v2 tag at the start of an MP3 file: reading seven text fields, writing a version 2.3 tag
// in front of the audio, and stripping the tag.
//
// Header (10 bytes): "ID3", major version, revision, flags, tag size as four 7-bit groups (most
// significant first) counting the bytes after the header.
// Frame in versions 2.3 and 2.4: id (4), body size (4; plain big-endian in 2.3, four 7-bit groups
// in 2.4), status flags, format flags, body. Version 2.2: id (3), body size (3, big-endian), body.
// Text frame body: encoding byte (0 Latin-1, 1 UTF-16 with a byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8), then the text. Comment body: encoding byte, language (3), short
// description ended by a zero character, then the text.
//
// Written tags are version 2.3: the seven frames below in table order, each with flags 0 and
// encoding byte 0, then the frames of the present tag that Tessaline does not edit, carried over;
// no padding. Every change goes through a temporary file beside the file (platform::TSaveFile)
// that replaces it in one rename, so a failure at any point leaves the file as it was.
//
// Texts are in the ANSI code page (Windows-1252, see platform/CodePage.h). Every operation
// returns false instead of throwing.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class File;
}

// The frames Tessaline reads and writes, in writing order; the index is the FrameTexts slot.
inline constexpr std::array<std::string_view, 7> FrameIds = {
    "TIT2",  // 0 Title
    "TPE1",  // 1 Artist
    "TALB",  // 2 Album
    "TRCK",  // 3 Track
    "TYER",  // 4 Year ("TDRC" in version 2.4)
    "TCON",  // 5 Genre
    "COMM",  // 6 Comment
};

// The working record of one read or write.
struct TagInfo {
  // The 10 header bytes, in file order.
  char Id[3] = {};
  std::uint8_t VersionMajor = 0;
  std::uint8_t VersionRevision = 0;
  std::uint8_t Flags = 0;
  std::uint8_t SizeBytes[4] = {};

  // Size of the whole file, taken with the header.
  std::int64_t FileSize = 0;
  // The last 128 bytes of the file begin with "TAG": an ID3v1 trailer the tag cannot reach into.
  bool TrailerFound = false;

  // Text of each FrameIds slot, decoded to the code page; empty when absent. The comment slot
  // holds the comment's text alone.
  std::array<std::string, 7> FrameTexts;
  // Whole frames of the present tag that a save carries over, already in version 2.3 layout.
  std::string OtherFrames;
};

class TID3v2 {
 public:
  // Set by LoadTag: "ID3" begins the file; header byte 3; whole tag length with the header, 0
  // when there is no tag or its size is invalid.
  bool TagFound;
  std::uint8_t MajorVersion;
  std::int32_t TagLength;

  std::string Title, Artist, Album;
  std::uint8_t Track;  // 0 = none
  std::string Year, Genre, Comment;

  TID3v2();

  void ClearFields();

  // Store the text without its trailing run of characters 0 to 32; leading blanks stay.
  void SetTitle(const std::string& text);
  void SetArtist(const std::string& text);
  void SetAlbum(const std::string& text);
  void SetYear(const std::string& text);
  void SetGenre(const std::string& text);
  void SetComment(const std::string& text);
  void SetTrack(std::uint8_t value);

  // Clears the fields and reads the tag of `name`. True when the file's first 10 bytes could be
  // read, tag or not (TagFound tells); false, with the fields cleared, when the file cannot be
  // opened or is shorter than 10 bytes. Texts are read from tags of versions 2.2, 2.3 and 2.4
  // (2.2 and 2.4 only with header flags 0).
  bool LoadTag(const std::string& name);
  // The same, from a file its caller has opened for reading (so one open serves both tags).
  bool LoadTag(const platform::File& file);
  // Writes the file anew with a version 2.3 tag built from the fields in place of the present
  // tag. True when the file now holds that tag (also when it held it already and was left alone).
  bool SaveTag(const std::string& name);
  // Writes the file anew without its tag. False when the file does not begin with "ID3".
  bool RemoveTag(const std::string& name);

  // The steps, public for inspection.

  // Reads the 10 header bytes, the file size and whether an ID3v1 trailer ends the file. False
  // when fewer than 10 bytes could be read.
  static bool ReadHeader(const std::string& name, TagInfo& info);
  static bool ReadHeader(const platform::File& file, TagInfo& info);
  // Whole tag length from the size bytes, header included; 0 when a size byte has bit 7 set,
  // when the tag would run past the end of the file, or into an ID3v1 trailer.
  static std::int32_t GetTagLength(const TagInfo& info);
  static std::uint32_t SwapBytes32(std::uint32_t value);
  // Fills FrameTexts from the frames of the tag whose header `info` holds.
  static void ScanFrames(const std::string& name, TagInfo& info);
  static void ScanFrames(const platform::File& file, TagInfo& info);
  // The track number of a "TRCK" text: the part before "/" read as a 32-bit integer, decimal or
  // hexadecimal after "$", "x" or "0x"; 0 when it is not a number.
  static std::int32_t ParseTrack(const std::string& text);
  // The genre of a "TCON" text: trimmed, then everything up to its last ")" removed.
  static std::string CleanGenre(const std::string& text);
  // Fills the header fields for a version 2.3 tag holding the non-empty FrameTexts and
  // OtherFrames. False when that tag would be too large for its size field.
  static bool BuildHeader(TagInfo& info);
  // Writes `name` anew: `newTag` (none when null), then everything after the present tag. With no
  // new tag and no present tag, false. When the new tag equals the bytes it would replace,
  // nothing is written.
  static bool RewriteFile(const std::string& name, const std::string* newTag);

 private:
  // The file a save rewrites, opened once for both of its steps, and the bytes of its start read
  // so far.
  struct PresentFile;
  // Carries the frames of the present tag of the file that a save keeps into info.OtherFrames.
  // False when there is such a tag but it cannot be read.
  static bool CollectOtherFrames(PresentFile& present, TagInfo& info);
  // RewriteFile, reading the present file through `present` when given.
  static bool Rewrite(const std::string& name, const std::string* newTag, PresentFile* present);
};
