#include "tags/ID3v2.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"

using platform::File;
using platform::Trim;
using platform::TrimInPlace;
using platform::TrimRight;

namespace {

constexpr std::int64_t kHeaderSize = 10;
// A read takes at most this many bytes of a frame body.
constexpr std::size_t kMaxBodyRead = 250;
// The largest size four 7-bit groups hold.
constexpr std::uint64_t kMaxTagSize = 0x0FFFFFFF;
constexpr int kYearSlot = 4;
constexpr int kCommentSlot = 6;
// The FrameIds slots in version 2.2, whose ids have three letters.
constexpr std::array<std::string_view, 7> kFrameIds22 = {"TT2", "TP1", "TAL", "TRK",
                                                         "TYE", "TCO", "COM"};

bool IsId3(const TagInfo& info) { return std::memcmp(info.Id, "ID3", 3) == 0; }

std::uint32_t ReadBigEndian32(const unsigned char* p) {
  std::uint32_t raw;
  std::memcpy(&raw, p, 4);
  return std::endian::native == std::endian::little ? TID3v2::SwapBytes32(raw) : raw;
}

void AppendBigEndian32(std::string& out, std::uint32_t value) {
  if (std::endian::native == std::endian::little) value = TID3v2::SwapBytes32(value);
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

struct FrameHeader {
  std::string_view id;
  std::uint32_t size = 0;
  unsigned char status = 0;  // status flags (2.3 and 2.4)
  unsigned char format = 0;  // format flags: compression, encryption, unsynchronisation...
};

int FrameHeaderSize(int version) { return version == 2 ? 6 : 10; }

// Reads the frame header at `p` (FrameHeaderSize bytes). False when no frame starts there: the
// id does not begin with an upper-case letter (padding or garbage), or a 2.4 size byte has bit 7
// set.
bool ParseFrameHeader(int version, const unsigned char* p, FrameHeader& h) {
  if (p[0] < 'A' || p[0] > 'Z') return false;
  if (version == 2) {
    h.id = std::string_view(reinterpret_cast<const char*>(p), 3);
    h.size = (std::uint32_t{p[3]} << 16) | (std::uint32_t{p[4]} << 8) | p[5];
    return true;
  }
  h.id = std::string_view(reinterpret_cast<const char*>(p), 4);
  h.status = p[8];
  h.format = p[9];
  if (version == 4) {
    if ((p[4] | p[5] | p[6] | p[7]) & 0x80) return false;
    h.size = (std::uint32_t{p[4]} << 21) | (std::uint32_t{p[5]} << 14) |
             (std::uint32_t{p[6]} << 7) | p[7];
  } else {
    h.size = ReadBigEndian32(p + 4);
  }
  return true;
}

bool IsValidFrameId(std::string_view id) {
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// A frame id of three or four letters as one number, for quick comparison.
constexpr std::uint32_t IdKey(std::string_view id) {
  std::uint32_t key = 0;
  for (char c : id) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}

template <std::size_t N>
constexpr std::array<std::uint32_t, N> IdKeys(const std::array<std::string_view, N>& ids) {
  std::array<std::uint32_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = IdKey(ids[i]);
  return keys;
}

constexpr auto kKeys = IdKeys(FrameIds);
constexpr auto kKeys22 = IdKeys(kFrameIds22);

// The FrameTexts slot a frame id fills in a tag of `version`, or -1.
int SlotOf(int version, std::string_view id) {
  // A frame header's id has three letters (2.2) or four.
  const auto* p = reinterpret_cast<const unsigned char*>(id.data());
  const std::uint32_t key =
      id.size() == 4 ? (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                           (std::uint32_t{p[2]} << 8) | p[3]
      : id.size() == 3 ? (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]
                       : IdKey(id);
  const auto& keys = version == 2 ? kKeys22 : kKeys;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return static_cast<int>(i);
  if (version == 4 && key == IdKey("TDRC")) return kYearSlot;
  return -1;
}

bool IsUtf16(int encoding) { return encoding == 1 || encoding == 2; }

// Text bytes in `encoding` (0 to 3) to the code page. Latin-1 is taken as its bytes. `cut`: the
// bytes were cut off after kMaxBodyRead, so a character split there is dropped, not shown as "?".
std::string DecodeText(int encoding, std::string_view bytes, bool cut) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (IsUtf16(encoding)) {
    // Without a byte-order mark, a text that begins with a zero byte is taken as big-endian.
    bool big = encoding == 2 || (bytes.size() >= 2 && ((byte(0) == 0xFE && byte(1) == 0xFF) ||
                                                       (byte(0) == 0 && byte(1) != 0)));
    if (cut) {
      bytes = bytes.substr(0, bytes.size() & ~std::size_t{1});
      std::size_t n = bytes.size();
      if (n >= 2 && (byte(n - (big ? 2 : 1)) & 0xFC) == 0xD8) bytes.remove_suffix(2);
    }
    return platform::Utf16ToAnsi(bytes, big);
  }
  if (encoding == 3) {
    if (cut) bytes = bytes.substr(0, platform::Utf8WholeLength(bytes));
    return platform::Utf8ToAnsi(std::string(bytes));
  }
  return std::string(bytes);
}

// The text of a text frame's body. A body whose encoding byte is unknown is taken whole as
// single-byte text; the trim of the field then removes a low encoding byte.
// DecodeText into `out`; single-byte text is copied into the storage `out` already has.
void DecodeTextInto(std::string& out, int encoding, std::string_view bytes, bool cut) {
  if (encoding == 0)
    out.assign(bytes);
  else
    out = DecodeText(encoding, bytes, cut);
}

void ReadText(std::string& out, std::string_view body, bool cut) {
  if (body.empty()) {
    out.clear();
    return;
  }
  int encoding = static_cast<unsigned char>(body[0]);
  if (encoding > 3)
    out.assign(body);
  else
    DecodeTextInto(out, encoding, body.substr(1), cut);
}

// Reads a comment body: encoding, language (3 bytes), short description, its terminator (one
// zero byte, two in UTF-16), text. True when the description is empty; `text`, when given, then
// receives the comment's text.
bool ReadComment(std::string_view body, bool cut, std::string* text) {
  if (body.empty()) {
    if (text) text->clear();
    return true;
  }
  int encoding = static_cast<unsigned char>(body[0]);
  if (encoding > 3) encoding = 0;
  std::string_view rest = body.substr(std::min<std::size_t>(4, body.size()));
  std::size_t end = std::string_view::npos;
  if (IsUtf16(encoding)) {
    for (std::size_t k = 0; k + 1 < rest.size(); k += 2)
      if (rest[k] == 0 && rest[k + 1] == 0) {
        end = k;
        break;
      }
  } else {
    end = rest.find('\0');
  }
  std::string_view description = rest.substr(0, end);
  if (!DecodeText(encoding, description, false).empty()) return false;
  if (text) {
    std::string_view after;
    if (end != std::string_view::npos) after = rest.substr(end + (IsUtf16(encoding) ? 2 : 1));
    DecodeTextInto(*text, encoding, after, cut);
  }
  return true;
}

// A save replaces this frame of the present tag by its own: one of the seven, a comment only
// when its description is empty.
bool IsReplacedFrame(int version, const FrameHeader& h, std::string_view body) {
  int slot = SlotOf(version, h.id);
  if (slot < 0) return false;
  if (slot != kCommentSlot) return true;
  return ReadComment(body, false, nullptr);
}

}  // namespace

TID3v2::TID3v2() { ClearFields(); }

void TID3v2::ClearFields() {
  TagFound = false;
  MajorVersion = 0;
  TagLength = 0;
  Title.clear();
  Artist.clear();
  Album.clear();
  Track = 0;
  Year.clear();
  Genre.clear();
  Comment.clear();
}

void TID3v2::SetTitle(const std::string& text) { Title = TrimRight(text); }
void TID3v2::SetArtist(const std::string& text) { Artist = TrimRight(text); }
void TID3v2::SetAlbum(const std::string& text) { Album = TrimRight(text); }
void TID3v2::SetYear(const std::string& text) { Year = TrimRight(text); }
void TID3v2::SetGenre(const std::string& text) { Genre = TrimRight(text); }
void TID3v2::SetComment(const std::string& text) { Comment = TrimRight(text); }
void TID3v2::SetTrack(std::uint8_t value) { Track = value; }

std::uint32_t TID3v2::SwapBytes32(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

bool TID3v2::ReadHeader(const std::string& name, TagInfo& info) {
  File file;
  return file.Open(name, File::Mode::Read) && ReadHeader(file, info);
}

namespace {

// The tag length the four size bytes declare, header included; -1 when one has bit 7 set.
std::int64_t DeclaredLength(const std::uint8_t* b) {
  if ((b[0] | b[1] | b[2] | b[3]) & 0x80) return -1;
  return (std::int64_t{b[0]} << 21) + (std::int64_t{b[1]} << 14) + (std::int64_t{b[2]} << 7) +
         b[3] + kHeaderSize;
}
std::int64_t DeclaredLength(const TagInfo& info) { return DeclaredLength(info.SizeBytes); }

// The first bytes of a file: the header and, in a typical tag, every frame. The first read takes
// one page, which holds most tags whole; a longer tag is read on to its end, up to kSize bytes, in
// one more call. A frame beyond them (after a large picture, say) is read on its own.
struct FileStart {
  static constexpr std::int64_t kFirstRead = 4 * 1024;
  static constexpr std::int64_t kSize = 16 * 1024;
  unsigned char bytes[kSize];
  std::int64_t length = 0;  // bytes read

  bool Read(const File& file) {
    length = file.ReadAt(0, bytes, kFirstRead);
    if (length < kHeaderSize) return false;
    if (length < kFirstRead || std::memcmp(bytes, "ID3", 3) != 0) return true;
    const std::int64_t want = std::min(DeclaredLength(bytes + 6), kSize) - length;
    if (want > 0) {
      const std::int64_t more = file.ReadAt(length, bytes + length, static_cast<std::size_t>(want));
      if (more > 0) length += more;
    }
    return true;
  }
};

void ParseHeader(const unsigned char* header, TagInfo& info) {
  std::memcpy(info.Id, header, 3);
  info.VersionMajor = header[3];
  info.VersionRevision = header[4];
  info.Flags = header[5];
  std::memcpy(info.SizeBytes, header + 6, 4);
}

// Whether an ID3v1 trailer ends the file. Only a tag whose declared end reaches into the last
// 128 bytes is measured against it, so most files need no look.
bool TrailerInTheWay(const File& file, const TagInfo& info) {
  const std::int64_t length = DeclaredLength(info);
  if (!IsId3(info) || info.FileSize < 128 || length <= info.FileSize - 128) return false;
  char trailer[3];
  return file.ReadExactAt(info.FileSize - 128, trailer, sizeof trailer) &&
         std::memcmp(trailer, "TAG", 3) == 0;
}

// Fills `info` from the file's first 10 bytes `header`, with the file's size and whether an
// ID3v1 trailer stands in the tag's way. False when the size cannot be had.
bool TakeHeader(const File& file, const void* header, TagInfo& info) {
  info.FileSize = file.Size();
  if (info.FileSize < 0) return false;
  ParseHeader(static_cast<const unsigned char*>(header), info);
  info.TrailerFound = TrailerInTheWay(file, info);
  return true;
}

// Fills the texts of the seven slots from the frames of the tag whose header `info` holds:
// `texts[slot]` when given, else info.FrameTexts[slot]. `start`, when given, holds the file's
// first bytes.
void ScanTagFrames(const File& file, TagInfo& info, const FileStart* start,
                   std::string* const* texts = nullptr) {
  const int version = info.VersionMajor;
  const int headerSize = FrameHeaderSize(version);
  const std::int64_t end = TID3v2::GetTagLength(info);
  FileStart own_start;
  if (!start) {
    if (!own_start.Read(file)) own_start.length = 0;
    start = &own_start;
  }
  unsigned char own[10 + kMaxBodyRead];
  std::int64_t pos = kHeaderSize;
  while (pos + headerSize <= end) {
    // The frame header and as much of the body as the scan uses.
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - pos, sizeof own));
    const unsigned char* buffer = own;
    if (pos + static_cast<std::int64_t>(want) <= start->length)
      buffer = start->bytes + pos;
    else if (!file.ReadExactAt(pos, own, want))
      break;
    FrameHeader h;
    if (!ParseFrameHeader(version, buffer, h)) break;
    if (h.size > end - pos - headerSize) break;  // runs past the tag: not a frame of it
    int slot = SlotOf(version, h.id);
    // A 2.4 frame with format flags is compressed, encrypted or unsynchronised: not plain text.
    if (slot >= 0 && !(version == 4 && h.format != 0)) {
      std::size_t n = std::min<std::size_t>(h.size, kMaxBodyRead);
      std::string_view body(reinterpret_cast<const char*>(buffer) + headerSize, n);
      bool cut = h.size > n;
      // A comment with a description leaves the slot as it was.
      std::string& text = texts ? *texts[slot] : info.FrameTexts[slot];
      if (slot != kCommentSlot)
        ReadText(text, body, cut);
      else
        ReadComment(body, cut, &text);
    }
    pos += headerSize + h.size;
  }
}

}  // namespace

bool TID3v2::ReadHeader(const File& file, TagInfo& info) {
  unsigned char header[kHeaderSize];
  return file.ReadExactAt(0, header, sizeof header) && TakeHeader(file, header, info);
}

std::int32_t TID3v2::GetTagLength(const TagInfo& info) {
  // A byte with bit 7 set is no 7-bit group: the size is garbage, and skipping by it would
  // throw away audio.
  const std::int64_t length = DeclaredLength(info);
  if (length < 0 || length > info.FileSize) return 0;
  if (info.TrailerFound && length > info.FileSize - 128) return 0;
  return static_cast<std::int32_t>(length);
}

void TID3v2::ScanFrames(const std::string& name, TagInfo& info) {
  File file;
  if (file.Open(name, File::Mode::Read)) ScanFrames(file, info);
}

void TID3v2::ScanFrames(const File& file, TagInfo& info) { ScanTagFrames(file, info, nullptr); }

std::int32_t TID3v2::ParseTrack(const std::string& text) {
  std::string_view number = platform::TrimView(text);
  number = number.substr(0, number.find('/'));
  std::int32_t value = 0;
  return platform::ParseInt32(number, value) ? value : 0;
}

std::string TID3v2::CleanGenre(const std::string& text) {
  std::string s = Trim(text);
  std::size_t close = s.rfind(')');
  if (close != std::string::npos) s.erase(0, close + 1);
  return s;
}

bool TID3v2::LoadTag(const std::string& name) {
  File file;
  if (file.Open(name, File::Mode::Read)) return LoadTag(file);
  ClearFields();
  return false;
}

bool TID3v2::LoadTag(const File& file) {
  ClearFields();
  TagInfo info;
  // One read takes the header and the frames of a typical tag.
  FileStart start;
  if (!start.Read(file) || !TakeHeader(file, start.bytes, info)) return false;
  if (!IsId3(info)) return true;
  TagFound = true;
  MajorVersion = info.VersionMajor;
  TagLength = GetTagLength(info);
  // Versions 2.2 and 2.4 are read only when no header flag (unsynchronisation, extended header,
  // compression) changes the frames' layout.
  bool readable =
      MajorVersion == 3 || ((MajorVersion == 2 || MajorVersion == 4) && info.Flags == 0);
  if (!readable || TagLength == 0) return true;
  // The texts are decoded straight into the fields (empty now), so a reused tag decodes in the
  // storage it has; the track and genre texts are read from the frame texts.
  auto& t = info.FrameTexts;
  std::string* const texts[] = {&Title, &Artist, &Album, &t[3], &Year, &t[5], &Comment};
  ScanTagFrames(file, info, &start, texts);
  for (std::string* text : {&Title, &Artist, &Album, &Year, &Comment}) TrimInPlace(*text);
  Track = static_cast<std::uint8_t>(static_cast<std::uint32_t>(ParseTrack(t[3])));
  Genre = CleanGenre(t[5]);
  return true;
}

bool TID3v2::BuildHeader(TagInfo& info) {
  std::uint64_t size = info.OtherFrames.size();
  for (const std::string& text : info.FrameTexts)
    if (!text.empty()) size += text.size() + 11;  // frame header and encoding byte
  if (size > kMaxTagSize) return false;
  std::memcpy(info.Id, "ID3", 3);
  info.VersionMajor = 3;
  info.VersionRevision = 0;
  info.Flags = 0;
  for (int i = 0; i < 4; ++i) info.SizeBytes[i] = (size >> (7 * (3 - i))) & 0x7F;
  return true;
}

struct TID3v2::PresentFile {
  File file;
  // The header, and the whole present tag when it has frames to carry.
  std::string start;
};

bool TID3v2::CollectOtherFrames(PresentFile& present, TagInfo& info) {
  info.OtherFrames.clear();
  // Without a readable present tag there is nothing to carry; the rewrite tells whether the
  // file can be written at all.
  const File& file = present.file;
  std::string& start = present.start;
  if (!file.IsOpen()) return true;
  start.resize(FileStart::kFirstRead);
  const std::int64_t got = file.ReadAt(0, start.data(), start.size());
  start.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  TagInfo header;
  if (start.size() < kHeaderSize || !TakeHeader(file, start.data(), header)) return true;
  if (!IsId3(header) || header.Flags != 0) return true;
  const int version = header.VersionMajor;
  const auto length = static_cast<std::size_t>(GetTagLength(header));
  if ((version != 3 && version != 4) || length == 0) return true;
  if (start.size() < length) {
    const std::size_t have = start.size();
    start.resize(length);
    if (!file.ReadExactAt(static_cast<std::int64_t>(have), start.data() + have, length - have)) {
      start.resize(have);
      return false;
    }
  }
  const std::string_view tag = std::string_view(start).substr(kHeaderSize, length - kHeaderSize);

  const auto* p = reinterpret_cast<const unsigned char*>(tag.data());
  std::size_t pos = 0;
  while (tag.size() - pos >= 10) {
    FrameHeader h;
    if (!ParseFrameHeader(version, p + pos, h) || !IsValidFrameId(h.id)) break;
    if (h.size > tag.size() - pos - 10) break;
    std::string_view body = tag.substr(pos + 10, h.size);
    // An empty frame holds nothing, and some readers stop at one.
    if (h.size > 0 && !IsReplacedFrame(version, h, body)) {
      if (version == 3) {
        info.OtherFrames.append(tag.substr(pos, 10 + h.size));
      } else if (h.format == 0) {
        // 2.4 keeps the status flags one bit lower than 2.3; the size becomes a plain number.
        info.OtherFrames.append(h.id);
        AppendBigEndian32(info.OtherFrames, h.size);
        info.OtherFrames.push_back(static_cast<char>((h.status << 1) & 0xE0));
        info.OtherFrames.push_back('\0');
        info.OtherFrames.append(body);
      }
    }
    pos += 10 + h.size;
  }
  return true;
}

bool TID3v2::SaveTag(const std::string& name) {
  TagInfo info;
  info.FrameTexts = {Title,
                     Artist,
                     Album,
                     Track != 0 ? std::to_string(Track) : std::string(),
                     Year,
                     Genre,
                     Comment.empty() ? std::string() : std::string("eng\0", 4) + Comment};
  // One open serves both steps: the present tag is read once, for the frames to carry and to
  // tell whether the new tag changes anything.
  PresentFile present;
  present.file.Open(name, File::Mode::Read);
  if (!CollectOtherFrames(present, info) || !BuildHeader(info)) return false;

  std::string tag;
  tag.append(info.Id, 3);
  tag.push_back(static_cast<char>(info.VersionMajor));
  tag.push_back(static_cast<char>(info.VersionRevision));
  tag.push_back(static_cast<char>(info.Flags));
  tag.append(reinterpret_cast<const char*>(info.SizeBytes), 4);
  for (std::size_t slot = 0; slot < FrameIds.size(); ++slot) {
    const std::string& text = info.FrameTexts[slot];
    if (text.empty()) continue;
    tag.append(FrameIds[slot]);
    AppendBigEndian32(tag, static_cast<std::uint32_t>(text.size() + 1));
    tag.append(3, '\0');  // two flag bytes, encoding byte 0
    tag.append(text);
  }
  tag.append(info.OtherFrames);
  return Rewrite(name, &tag, &present);
}

bool TID3v2::RemoveTag(const std::string& name) { return RewriteFile(name, nullptr); }

bool TID3v2::RewriteFile(const std::string& name, const std::string* newTag) {
  return Rewrite(name, newTag, nullptr);
}

bool TID3v2::Rewrite(const std::string& name, const std::string* newTag, PresentFile* present) {
  // The save's own open reads the same file `name` stands for. That it opened tells that the file
  // exists and is no folder; should it be gone since, giving it write permission fails.
  const File* source = present && present->file.IsOpen() ? &present->file : nullptr;
  if (!source && !platform::FileExists(name)) return false;
  bool isLink = false;
  if (!platform::SetFileAttributesNone(name, isLink)) return false;
  // The file a symbolic link points to is rewritten; the link stays a link. (A file reached
  // through a linked folder is in that folder already: the temporary file goes beside it.) A link
  // is read again through the name it resolves to now, so what is copied and what is replaced
  // are the same file.
  const std::string target = isLink ? platform::RealPath(name) : name;
  if (target.empty()) return false;
  File own;
  if (isLink || !source) {
    if (!own.Open(target, File::Mode::Read)) return false;
    source = &own;
  }
  const std::string_view tag = newTag ? std::string_view(*newTag) : std::string_view();
  // The present header, and as many bytes as the new tag takes: a tag saved again unchanged is
  // known without reading more.
  const std::size_t wanted = std::max<std::size_t>(tag.size(), kHeaderSize);
  std::string read;
  std::string_view start = source != &own ? std::string_view(present->start) : std::string_view();
  if (start.size() < wanted) {
    read.resize(wanted);
    const std::int64_t got = source->ReadAt(0, read.data(), read.size());
    read.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    start = read;
  }
  TagInfo info;
  if (start.size() < kHeaderSize || !TakeHeader(*source, start.data(), info)) return false;
  const bool hasTag = IsId3(info);
  if (!newTag && !hasTag) return false;
  // A size past the end of the file (or into an ID3v1 trailer) skips nothing.
  const std::int64_t skip = hasTag ? GetTagLength(info) : 0;

  // Replacing bytes by the same bytes: leave the file alone.
  if (static_cast<std::int64_t>(tag.size()) == skip) {
    if (start.size() < tag.size()) return false;
    if (start.substr(0, tag.size()) == tag) return true;
  }

  // The new content goes to a temporary file beside the file and replaces it in one rename, so
  // the file holds either its old or its new content, whatever happens.
  const int mode = source->Permissions();
  if (mode < 0) return false;
  platform::TSaveFile save(target);
  save.Open();
  save.Write(tag.data(), tag.size());
  save.CopyFrom(*source, skip);
  save.SetOwnerOf(*source);  // where allowed; before the mode, which a change of owner may clear
  save.SetPermissions(static_cast<unsigned>(mode) | 0200);  // + u+w
  return save.Commit();
}
