/*
 * Provides the byte-level pieces of a tag: 28-bit synchsafe and big-endian integers, the 10-byte
 * tag header, and frame headers in their three layouts. It also reads tag bytes from a buffer
 * backed by the file, tests whether a 2.4 tag writes its sizes as plain numbers, and maps frame
 * ids to fields through keys computed at compile time from kFrameTable. Frame status is held in
 * the 2.3 bit layout for every version.
 */
#include "tags/ID3v2Frame.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"

namespace id3v2 {

namespace {

// A frame id of three or four letters as one number, for quick comparison; 0 for no id.
constexpr std::uint32_t IdKey(std::string_view id) {
  std::uint32_t key = 0;
  // Bytes are packed big-endian, 8 bits each, and an empty id or an empty table cell gives 0.
  for (char c : id) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}

// The keys of one column of the frame table.
constexpr std::array<std::uint32_t, kFieldCount> KeysOf(std::string_view FieldFrames::*column) {
  std::array<std::uint32_t, kFieldCount> keys{};
  for (std::size_t i = 0; i < kFieldCount; ++i) keys[i] = IdKey(kFrameTable[i].*column);
  return keys;
}

constexpr auto kKeys22 = KeysOf(&FieldFrames::v22);
constexpr auto kKeys23 = KeysOf(&FieldFrames::v23);
constexpr auto kKeys24 = KeysOf(&FieldFrames::v24);

std::optional<Field> Find(const std::array<std::uint32_t, kFieldCount>& keys, std::uint32_t key) {
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (keys[i] == key) return static_cast<Field>(i);
  return std::nullopt;
}

}  // namespace

bool ParseSynchsafe(const unsigned char* p, std::uint32_t& value) {
  // A byte with bit 7 set is no synchsafe number, and `value` is then left as it was.
  if ((p[0] | p[1] | p[2] | p[3]) & 0x80) return false;
  // Each byte carries seven bits: 00 00 02 01 reads as 2 * 128 + 1 = 257.
  value =
      (std::uint32_t{p[0]} << 21) | (std::uint32_t{p[1]} << 14) | (std::uint32_t{p[2]} << 7) | p[3];
  return true;
}

void RenderSynchsafe(std::uint32_t value, unsigned char* p) {
  for (int i = 0; i < 4; ++i) p[i] = (value >> (7 * (3 - i))) & 0x7F;
}

std::uint32_t ParseBigEndian(const unsigned char* p, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

void RenderBigEndian(std::uint32_t value, std::size_t bytes, unsigned char* p) {
  for (std::size_t i = 0; i < bytes; ++i) p[i] = (value >> (8 * (bytes - 1 - i))) & 0xFF;
}

bool TagHeader::Parse(const void* bytes) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  Major = p[3];
  Revision = p[4];
  Flags = p[5];
  std::uint32_t size = 0;
  // An invalid size leaves BodySize at -1, while the result tells only of the "ID3" mark, so
  // callers must test both.
  BodySize = ParseSynchsafe(p + 6, size) ? std::int64_t{size} : -1;
  return std::memcmp(p, "ID3", 3) == 0;
}

void TagHeader::Render(void* out) const {
  auto* p = static_cast<unsigned char*>(out);
  std::memcpy(p, "ID3", 3);
  p[3] = Major;
  p[4] = Revision;
  p[5] = Flags;
  RenderSynchsafe(static_cast<std::uint32_t>(BodySize), p + 6);
}

bool FrameHeader::Parse(int version, const unsigned char* p) {
  // A first byte that is no capital letter, such as the zero of padding, marks no frame.
  if (p[0] < 'A' || p[0] > 'Z') return false;
  if (version == 2) {
    Id = std::string_view(reinterpret_cast<const char*>(p), 3);
    Size = ParseBigEndian(p + 3, 3);
    Status = Format = 0;
    return true;
  }
  // Id and Format are set before the 2.4 size is checked, so a header whose size is no synchsafe
  // number still carries its id.
  Id = std::string_view(reinterpret_cast<const char*>(p), 4);
  Format = p[9];
  if (version == 4) {
    // The 2.4 status bits 0abc0000 move one place left into the 2.3 places abc00000, so 0x40
    // becomes 0x80; Render shifts them back.
    Status = static_cast<std::uint8_t>((p[8] << 1) & 0xE0);
    return ParseSynchsafe(p + 4, Size);
  }
  Status = p[8];
  Size = ParseBigEndian(p + 4, 4);
  return true;
}

void FrameHeader::Render(int version, void* out) const {
  auto* p = static_cast<unsigned char*>(out);
  std::memcpy(p, Id.data(), Id.size());
  if (version == 2) {
    RenderBigEndian(Size, 3, p + 3);
    return;
  }
  if (version == 4) {
    RenderSynchsafe(Size, p + 4);
    p[8] = static_cast<unsigned char>((Status >> 1) & 0x70);
  } else {
    RenderBigEndian(Size, 4, p + 4);
    p[8] = Status;
  }
  p[9] = Format;
}

bool IsFrameId(std::string_view id) {
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

const unsigned char* TagBytes::At(std::int64_t pos, std::size_t size, unsigned char* buffer) const {
  // A range wholly inside the buffered bytes is returned in place. One reaching past them, even in
  // part, is read from the file, and the result is nullptr without a file or on a short read.
  if (pos + static_cast<std::int64_t>(size) <= length) return bytes + pos;
  return file && file->ReadExactAt(pos, buffer, size) ? buffer : nullptr;
}

const unsigned char* TagBytes::At(std::int64_t pos, std::size_t size, std::string& buffer) const {
  if (pos + static_cast<std::int64_t>(size) <= length) return bytes + pos;
  if (!file) return nullptr;
  buffer.resize(size);
  return At(pos, size, reinterpret_cast<unsigned char*>(buffer.data()));
}

namespace {

// Where a walk over 2.4 frames with one reading of their sizes stops, and whether it ends cleanly
// there: at the end of the frames or at padding.
struct WalkEnd {
  std::int64_t pos;
  bool clean;
};

WalkEnd WalkSizes24(const TagBytes& tag, std::int64_t end, bool plain) {
  constexpr auto kHeader = static_cast<std::int64_t>(FrameHeader::SizeIn(4));
  std::int64_t pos = TagHeader::kSize;
  while (pos < end) {
    unsigned char own[kHeader];
    const auto count = static_cast<std::size_t>(std::min(kHeader, end - pos));
    const unsigned char* p = tag.At(pos, count, own);
    if (!p) return {pos, false};
    // Zeros where the id begins are padding, so the walk ends cleanly there.
    if (std::all_of(p, p + std::min<std::size_t>(count, 4), [](unsigned char c) { return c == 0; }))
      return {pos, true};
    FrameHeader h;
    // The walk stops unclean with fewer than 10 bytes left or no header. In the plain walk, a
    // header whose size is not synchsafe still passes when its id was read.
    if (count < kHeader || (!h.Parse(4, p) && !(plain && !h.Id.empty()))) return {pos, false};
    const std::uint32_t size = plain ? ParseBigEndian(p + 4, 4) : h.Size;
    // A frame running past `end` stops the walk unclean.
    if (size > end - pos - kHeader) return {pos, false};
    pos += kHeader + size;
  }
  return {pos, true};
}

}  // namespace

bool PlainSizes24(const TagBytes& tag, std::int64_t end) {
  const WalkEnd synchsafe = WalkSizes24(tag, end, false);
  // Plain sizes are chosen only when the synchsafe walk fails and the plain one either ends
  // cleanly or gets further. For example, a 200-byte frame written 00 00 00 C8 breaks the
  // synchsafe walk at that frame.
  if (synchsafe.clean) return false;
  const WalkEnd plain = WalkSizes24(tag, end, true);
  return plain.clean || plain.pos > synchsafe.pos;
}

std::optional<Field> FieldOf(int version, std::string_view id) {
  // A frame header's id has three letters (2.2) or four; neither key is 0.
  const auto* p = reinterpret_cast<const unsigned char*>(id.data());
  const std::uint32_t key =
      id.size() == 4 ? (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                           (std::uint32_t{p[2]} << 8) | p[3]
      : id.size() == 3 ? (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]
                       : IdKey(id);
  if (version == 2) return Find(kKeys22, key);
  if (auto field = Find(kKeys23, key)) return field;
  // Ids of 2.3 and 2.4 tags are looked up in the 2.3 column first. Key 0 is kept out of the 2.4
  // column, where it would match any row with an empty 2.4 cell.
  return version == 4 && key != 0 ? Find(kKeys24, key) : std::nullopt;
}

}  // namespace id3v2
