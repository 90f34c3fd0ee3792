#pragma once
// The pieces of an ID3v2 tag, each parsed from its bytes and rendered back to them: the size
// codings, the tag header, the frame header, the walk over a tag's frames, and the table of the
// frames Tessaline edits.
//
// Tag header (10 bytes): "ID3", major version, revision, flags, tag size as four 7-bit groups
// (most significant first) counting the bytes after the header.
// Frame header in versions 2.3 and 2.4 (10 bytes): id (4), body size (4; plain big-endian in
// 2.3, four 7-bit groups in 2.4), status flags, format flags. Version 2.2 (6 bytes): id (3), body
// size (3, big-endian).
//
//   id3v2::TagHeader header;
//   if (header.Parse(bytes) && header.Length() > 0) { /* a tag of header.Length() bytes */ }

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class File;
}

namespace id3v2 {

// --- Size codings -------------------------------------------------------------------------------

// The largest number four 7-bit groups hold.
inline constexpr std::uint32_t kMaxSynchsafe = 0x0FFFFFFF;

// Four 7-bit groups at `p`, most significant first. False when a byte has bit 7 set: such bytes
// hold no size.
bool ParseSynchsafe(const unsigned char* p, std::uint32_t& value);
// `value` (at most kMaxSynchsafe) as four 7-bit groups at `p`.
void RenderSynchsafe(std::uint32_t value, unsigned char* p);
// A plain big-endian number of `bytes` bytes (1 to 4) at `p`.
std::uint32_t ParseBigEndian(const unsigned char* p, std::size_t bytes);
// `value` as a plain big-endian number of `bytes` bytes (1 to 4) at `p`; higher bits are lost.
void RenderBigEndian(std::uint32_t value, std::size_t bytes, unsigned char* p);

// --- Tag header ---------------------------------------------------------------------------------

struct TagHeader {
  static constexpr std::size_t kSize = 10;

  std::uint8_t Major = 3;
  std::uint8_t Revision = 0;
  // Unsynchronisation, extended header, ...: anything but 0 changes the layout of the frames.
  std::uint8_t Flags = 0;
  // The bytes after the header, as its size field says; -1 when the field holds no size (a byte
  // with bit 7 set).
  std::int64_t BodySize = 0;

  // Reads the kSize bytes at `bytes`. False when they do not begin with "ID3": no tag.
  bool Parse(const void* bytes);
  // Writes the kSize bytes of this header to `out`. BodySize must lie in 0 to kMaxSynchsafe.
  void Render(void* out) const;
  // Whether a 10-byte footer follows the frames (2.4, flag 0x10).
  bool HasFooter() const { return Major == 4 && (Flags & 0x10) != 0; }
  // The length of the whole tag the header declares, itself and a footer included; -1 when it
  // holds no size.
  std::int64_t Length() const {
    return BodySize < 0 ? -1 : BodySize + std::int64_t{kSize} * (HasFooter() ? 2 : 1);
  }
};

// --- Frame header -------------------------------------------------------------------------------

struct FrameHeader {
  // Three letters in version 2.2, four in the others; parsed, it points into the parsed bytes.
  std::string_view Id;
  // The size of the body.
  std::uint32_t Size = 0;
  // The status flags in the places version 2.3 gives them (0x80 tag alter preservation, 0x40
  // file alter preservation, 0x20 read only); version 2.4 keeps them one bit lower. Version 2.2
  // has none.
  std::uint8_t Status = 0;
  // The format flags as the parsed version places them (compression, encryption,
  // unsynchronisation...): a frame with any is not plain; 0 when rendered in another version.
  std::uint8_t Format = 0;

  // The bytes of a frame header in a tag of `version`: 6 in 2.2, 10 in the others.
  static constexpr std::size_t SizeIn(int version) { return version == 2 ? 6 : 10; }

  // Reads the header at `p` (SizeIn(version) bytes). False when no frame starts there: the id
  // does not begin with an upper-case letter (padding or garbage), or a 2.4 size byte has bit 7
  // set.
  bool Parse(int version, const unsigned char* p);
  // Writes the SizeIn(version) bytes of this header to `out`. Id has the length of the version's
  // ids, and Size fits its size field.
  void Render(int version, void* out) const;
};

// Frame ids are made of upper-case letters and digits.
bool IsFrameId(std::string_view id);

// --- The frames of a tag ------------------------------------------------------------------------

// The bytes of a tag at the start of a file: the first `length` of them in memory at `bytes`, the
// rest, when `file` is given, read from it at the same offsets.
struct TagBytes {
  const unsigned char* bytes = nullptr;
  std::int64_t length = 0;
  const platform::File* file = nullptr;

  // The `size` bytes at `pos`: where they lie in memory, else read into `buffer` (of at least
  // `size` bytes). Null when they cannot be read.
  const unsigned char* At(std::int64_t pos, std::size_t size, unsigned char* buffer) const;
  // The same, read into `buffer` resized to `size`.
  const unsigned char* At(std::int64_t pos, std::size_t size, std::string& buffer) const;
};

// Whether the frame sizes of the 2.4 tag whose frames end at `end` are plain big-endian numbers,
// as some writers put there, rather than 7-bit groups: one answer for the whole tag, so that
// every walk over the same bytes finds the same frames. The frames are walked with the 7-bit
// reading; when that walk does not end cleanly (at `end` or at padding, an id of zero bytes), it
// is plain when the walk with plain numbers does, or gets further. Ties go to 7-bit groups.
bool PlainSizes24(const TagBytes& tag, std::int64_t end);

// Calls visit(pos, header) for each frame of the tag of `version` whose frames end at `end`, in
// their order: `pos` is where its header begins, its body follows the header. The walk begins
// after the tag header and stops where no frame header parses (padding or garbage), where a
// frame would run past `end`, or where a header cannot be read. 2.4 sizes are read as
// PlainSizes24 tells, asked once, at the first size that reads two ways (128 or more, or a byte
// with bit 7 set); smaller sizes read the same both ways. `header.Id` is valid during the call
// only.
template <typename Visit>
void WalkFrames(const TagBytes& tag, int version, std::int64_t end, Visit visit) {
  const auto headerSize = static_cast<std::int64_t>(FrameHeader::SizeIn(version));
  unsigned char own[FrameHeader::SizeIn(3)];
  std::optional<bool> plain;  // 2.4: the tag's reading of sizes, once needed
  for (std::int64_t pos = TagHeader::kSize; pos + headerSize <= end;) {
    const unsigned char* bytes = tag.At(pos, FrameHeader::SizeIn(version), own);
    FrameHeader h;
    if (!bytes) break;
    const bool parsed = h.Parse(version, bytes);
    if (version == 4 && (parsed ? h.Size >= 0x80 : !h.Id.empty())) {
      if (!plain) plain = PlainSizes24(tag, end);
      if (*plain)
        h.Size = ParseBigEndian(bytes + 4, 4);
      else if (!parsed)
        break;
    } else if (!parsed) {
      break;
    }
    if (h.Size > end - pos - headerSize) break;  // runs past the tag: not a frame of it
    visit(pos, h);
    pos += headerSize + h.Size;
  }
}

// --- The frames Tessaline edits -----------------------------------------------------------------

// The seven fields, in the order a save writes their frames.
enum class Field { Title, Artist, Album, Track, Year, Genre, Comment };
inline constexpr std::size_t kFieldCount = 7;

constexpr std::size_t Index(Field field) { return static_cast<std::size_t>(field); }

// The frame ids of one field: in version 2.2; in 2.3, which 2.4 reads too; and the one 2.4 adds.
struct FieldFrames {
  Field field;
  std::string_view v22, v23, v24;
};

// Text frames, but for the comment. A save writes the 2.3 ids, or in a 2.4 tag the id 2.4 adds
// where there is one.
inline constexpr std::array<FieldFrames, kFieldCount> kFrameTable = {{
    {Field::Title, "TT2", "TIT2", ""},
    {Field::Artist, "TP1", "TPE1", ""},
    {Field::Album, "TAL", "TALB", ""},
    {Field::Track, "TRK", "TRCK", ""},
    {Field::Year, "TYE", "TYER", "TDRC"},
    {Field::Genre, "TCO", "TCON", ""},
    {Field::Comment, "COM", "COMM", ""},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kFieldCount; ++i)
        if (Index(kFrameTable[i].field) != i) return false;
      return true;
    }(),
    "kFrameTable lists the fields in their order");

// The id a save gives the frame of `frames` in a tag of `version` (3 or 4).
constexpr std::string_view IdIn(const FieldFrames& frames, int version) {
  return version == 4 && !frames.v24.empty() ? frames.v24 : frames.v23;
}

// The field that a frame of a tag of `version` fills, by its id; none for the other frames.
std::optional<Field> FieldOf(int version, std::string_view id);

}  // namespace id3v2
