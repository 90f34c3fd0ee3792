#include "tags/ID3v2.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/File.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "tags/ID3v2Frame.h"
#include "tags/ID3v2Text.h"

using id3v2::Field;
using id3v2::FrameHeader;
using id3v2::TagHeader;
using platform::File;

namespace {

constexpr std::int64_t kHeaderSize = TagHeader::kSize;

// The text of each field, by its place in the frame table: the tag's own field, or for the track
// and the genre the texts `track` and `genre`. A load decodes into these, a save renders them.
template <typename Tag, typename Text>
std::array<Text*, id3v2::kFieldCount> FieldTexts(Tag& tag, Text& track, Text& genre) {
  std::array<Text*, id3v2::kFieldCount> texts{};
  texts[Index(Field::Title)] = &tag.Title;
  texts[Index(Field::Artist)] = &tag.Artist;
  texts[Index(Field::Album)] = &tag.Album;
  texts[Index(Field::Track)] = &track;
  texts[Index(Field::Year)] = &tag.Year;
  texts[Index(Field::Genre)] = &genre;
  texts[Index(Field::Comment)] = &tag.Comment;
  return texts;
}

// The length the tag of `header` takes at the start of `file` (of `fileSize` bytes): the length
// it declares, or 0 when it declares none or one that runs past the end of the file or into an
// ID3v1 trailer; skipping by such a size would throw away audio. Only a tag that reaches into the
// last 128 bytes is measured against the trailer, so most files need no look.
std::int32_t LengthInFile(const File& file, std::int64_t fileSize, const TagHeader& header) {
  const std::int64_t length = header.Length();
  if (length < 0 || length > fileSize) return 0;
  if (fileSize >= 128 && length > fileSize - 128) {
    char trailer[3];
    if (file.ReadExactAt(fileSize - 128, trailer, sizeof trailer) &&
        std::memcmp(trailer, "TAG", 3) == 0)
      return 0;
  }
  return static_cast<std::int32_t>(length);
}

// --- Loading ------------------------------------------------------------------------------------

// The first bytes of a file: the header and, in a typical tag, every frame. The first read takes
// one page, which holds most tags whole; a longer tag is read on to its end, up to kSize bytes, in
// one more call. A frame beyond them (after a large picture, say) is read on its own.
struct FileStart {
  static constexpr std::int64_t kFirstRead = 4 * 1024;
  static constexpr std::int64_t kSize = 16 * 1024;
  unsigned char bytes[kSize];
  std::int64_t length = 0;  // bytes read

  // False when fewer than the header's 10 bytes could be read.
  bool Read(const File& file) {
    length = file.ReadAt(0, bytes, kFirstRead);
    if (length < kHeaderSize) return false;
    TagHeader header;
    if (length < kFirstRead || !header.Parse(bytes)) return true;
    const std::int64_t want = std::min(header.Length(), kSize) - length;
    if (want > 0) {
      const std::int64_t more = file.ReadAt(length, bytes + length, static_cast<std::size_t>(want));
      if (more > 0) length += more;
    }
    return true;
  }
};

// Decodes the frames of the seven fields, in the tag of `version` that takes the first `end`
// bytes of `file`, into `texts`. `start` holds the file's first bytes. A later frame of a field
// wins; a comment with a description leaves its text as it was.
void ReadFields(const File& file, const FileStart& start, int version, std::int64_t end,
                const std::array<std::string*, id3v2::kFieldCount>& texts) {
  const auto headerSize = static_cast<std::int64_t>(FrameHeader::SizeIn(version));
  unsigned char own[FrameHeader::SizeIn(3) + id3v2::kMaxBodyRead];
  std::int64_t pos = kHeaderSize;
  while (pos + headerSize <= end) {
    // The frame header and as much of the body as a load uses.
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - pos, sizeof own));
    const unsigned char* buffer = own;
    if (pos + static_cast<std::int64_t>(want) <= start.length)
      buffer = start.bytes + pos;
    else if (!file.ReadExactAt(pos, own, want))
      break;
    FrameHeader h;
    if (!h.Parse(version, buffer)) break;
    if (h.Size > end - pos - headerSize) break;  // runs past the tag: not a frame of it
    const auto field = id3v2::FieldOf(version, h.Id);
    // A 2.4 frame with format flags is compressed, encrypted or unsynchronised: not plain text.
    if (field && !(version == 4 && h.Format != 0)) {
      const std::size_t n = std::min<std::size_t>(h.Size, id3v2::kMaxBodyRead);
      const std::string_view body(reinterpret_cast<const char*>(buffer) + headerSize, n);
      const bool cut = h.Size > n;
      std::string& text = *texts[Index(*field)];
      if (*field == Field::Comment)
        id3v2::ReadCommentBody(body, cut, &text);
      else
        id3v2::ReadTextBody(text, body, cut);
    }
    pos += headerSize + h.Size;
  }
}

// --- Saving -------------------------------------------------------------------------------------

// Whether a save carries frames of a tag with this header: versions 2.3 and 2.4 without header
// flags. Other layouts are not walked.
bool Carries(const TagHeader& header) {
  return header.Flags == 0 && (header.Major == 3 || header.Major == 4);
}

// Whether a save puts its own frame in the place of this frame of a present tag of `version`:
// the frame of one of the seven fields; of a comment only one without a description.
bool IsReplaced(int version, const FrameHeader& h, std::string_view body) {
  const auto field = id3v2::FieldOf(version, h.Id);
  if (!field) return false;
  return *field != Field::Comment || id3v2::ReadCommentBody(body, false, nullptr);
}

// Appends a version 2.3 frame with flags 0: its header, then the body `renderBody` appends.
template <typename RenderBody>
void AppendFrame(std::string& out, std::string_view id, RenderBody renderBody) {
  const std::size_t at = out.size();
  out.resize(at + FrameHeader::SizeIn(3));  // the header, once the body's size is known
  renderBody(out);
  FrameHeader header;
  header.Id = id;
  header.Size = static_cast<std::uint32_t>(out.size() - at - FrameHeader::SizeIn(3));
  header.Render(3, out.data() + at);
}

// Appends the frames of the whole tag `present` that a save keeps, in 2.3 layout: a 2.3 frame
// byte for byte, a 2.4 frame under its header rendered for 2.3 (one with format flags is
// dropped). An empty frame holds nothing and some readers stop at one: it is dropped too.
void CarryFrames(std::string_view present, std::string& out) {
  TagHeader header;
  if (present.size() < kHeaderSize || !header.Parse(present.data()) || !Carries(header)) return;
  const int version = header.Major;
  const std::string_view frames = present.substr(kHeaderSize);
  const auto* p = reinterpret_cast<const unsigned char*>(frames.data());
  constexpr std::size_t headerSize = FrameHeader::SizeIn(3);  // in 2.4 too
  std::size_t pos = 0;
  while (frames.size() - pos >= headerSize) {
    FrameHeader h;
    if (!h.Parse(version, p + pos) || !id3v2::IsFrameId(h.Id)) break;
    if (h.Size > frames.size() - pos - headerSize) break;
    const std::string_view body = frames.substr(pos + headerSize, h.Size);
    if (h.Size > 0 && !IsReplaced(version, h, body)) {
      if (version == 3) {
        out.append(frames.substr(pos, headerSize + h.Size));
      } else if (h.Format == 0) {
        out.resize(out.size() + headerSize);
        h.Render(3, out.data() + out.size() - headerSize);
        out.append(body);
      }
    }
    pos += headerSize + h.Size;
  }
}

// The file a save rewrites, opened once for both of its steps, and the bytes of its start read so
// far.
struct PresentFile {
  File file;
  // The first page, and the whole present tag when it has frames to carry.
  std::string start;
};

// Reads the start of the file `present` has open: its first page, and on to the end of a present
// tag whose frames a save carries. `tag` receives that whole tag, or nothing. False when there is
// such a tag but it cannot be read. With no file open there is nothing to read: the rewrite tells
// whether the file can be written at all.
bool ReadPresentTag(PresentFile& present, std::string_view& tag) {
  tag = {};
  const File& file = present.file;
  std::string& start = present.start;
  if (!file.IsOpen()) return true;
  start.resize(FileStart::kFirstRead);
  const std::int64_t got = file.ReadAt(0, start.data(), start.size());
  start.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::int64_t fileSize = file.Size();
  TagHeader header;
  if (start.size() < kHeaderSize || fileSize < 0 || !header.Parse(start.data()) || !Carries(header))
    return true;
  const auto length = static_cast<std::size_t>(LengthInFile(file, fileSize, header));
  if (length == 0) return true;
  if (start.size() < length) {
    const std::size_t have = start.size();
    start.resize(length);
    if (!file.ReadExactAt(static_cast<std::int64_t>(have), start.data() + have, length - have)) {
      start.resize(have);
      return false;
    }
  }
  tag = std::string_view(start).substr(0, length);
  return true;
}

// The file a rewrite reads and replaces: `name` itself, or for a symbolic link the file it
// resolves to, so the link stays a link. (A file reached through a linked folder is in that
// folder already: the temporary file goes beside it.)
struct Target {
  std::string name;
  const File* source = nullptr;  // the file, open for reading
  File own;                      // the source when opened here
};

// Gives the file `name` stands for owner write permission, as every rewrite does first, and finds
// its target. `present`, when its file is open, is a save's own open of `name`: that it opened
// tells that the file exists and is no folder; should it be gone since, giving it write
// permission fails. A link is opened again through the name it resolves to now, so what is copied
// and what is replaced are the same file.
bool FindTarget(const std::string& name, const PresentFile* present, Target& target) {
  target.source = present && present->file.IsOpen() ? &present->file : nullptr;
  if (!target.source && !platform::FileExists(name)) return false;
  bool isLink = false;
  if (!platform::SetFileAttributesNone(name, isLink)) return false;
  target.name = isLink ? platform::RealPath(name) : name;
  if (target.name.empty()) return false;
  if (isLink || !target.source) {
    if (!target.own.Open(target.name, File::Mode::Read)) return false;
    target.source = &target.own;
  }
  return true;
}

// The first `wanted` bytes of the target (fewer at its end): those a save read already when they
// are enough, else read now into `buffer`.
std::string_view StartOf(const Target& target, const PresentFile* present, std::size_t wanted,
                         std::string& buffer) {
  const std::string_view start =
      target.source != &target.own ? std::string_view(present->start) : std::string_view();
  if (start.size() >= wanted) return start;
  buffer.resize(wanted);
  const std::int64_t got = target.source->ReadAt(0, buffer.data(), buffer.size());
  buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return buffer;
}

// Replaces `target` by `tag` and the bytes of `source` after its first `skip`, through a
// temporary file given the source's owner where allowed and its mode plus owner write.
bool WriteThrough(const std::string& target, std::string_view tag, const File& source,
                  std::int64_t skip) {
  const int mode = source.Permissions();
  if (mode < 0) return false;
  platform::TSaveFile save(target);
  save.Open();
  save.Write(tag.data(), tag.size());
  save.CopyFrom(source, skip);
  save.SetOwnerOf(source);
  save.SetPermissions(static_cast<unsigned>(mode) | 0200);
  return save.Commit();
}

// RewriteFile, reading the present file through `present` when given.
bool Rewrite(const std::string& name, const std::string* newTag, const PresentFile* present) {
  Target target;
  if (!FindTarget(name, present, target)) return false;
  const std::string_view tag = newTag ? std::string_view(*newTag) : std::string_view();
  // The present header, and as many bytes as the new tag takes: a tag saved again unchanged is
  // known without reading more.
  std::string buffer;
  const std::string_view start =
      StartOf(target, present, std::max<std::size_t>(tag.size(), kHeaderSize), buffer);
  const std::int64_t fileSize = target.source->Size();
  if (start.size() < kHeaderSize || fileSize < 0) return false;
  TagHeader header;
  const bool hasTag = header.Parse(start.data());
  if (!newTag && !hasTag) return false;
  const std::int64_t skip = hasTag ? LengthInFile(*target.source, fileSize, header) : 0;

  // Replacing bytes by the same bytes: leave the file alone.
  if (static_cast<std::int64_t>(tag.size()) == skip) {
    if (start.size() < tag.size()) return false;
    if (start.substr(0, tag.size()) == tag) return true;
  }
  return WriteThrough(target.name, tag, *target.source, skip);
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

void TID3v2::SetTitle(const std::string& text) { Title.assign(platform::TrimRightView(text)); }
void TID3v2::SetArtist(const std::string& text) { Artist.assign(platform::TrimRightView(text)); }
void TID3v2::SetAlbum(const std::string& text) { Album.assign(platform::TrimRightView(text)); }
void TID3v2::SetYear(const std::string& text) { Year.assign(platform::TrimRightView(text)); }
void TID3v2::SetGenre(const std::string& text) { Genre.assign(platform::TrimRightView(text)); }
void TID3v2::SetComment(const std::string& text) { Comment.assign(platform::TrimRightView(text)); }
void TID3v2::SetTrack(std::uint8_t value) { Track = value; }

std::int32_t TID3v2::ParseTrack(const std::string& text) {
  std::string_view number = platform::TrimView(text);
  number = number.substr(0, number.find('/'));
  std::int32_t value = 0;
  return platform::ParseInt32(number, value) ? value : 0;
}

std::string TID3v2::CleanGenre(const std::string& text) {
  std::string_view genre = platform::TrimView(text);
  const std::size_t close = genre.rfind(')');
  if (close != std::string_view::npos) genre.remove_prefix(close + 1);
  return std::string(genre);
}

bool TID3v2::LoadTag(const std::string& name) {
  File file;
  if (file.Open(name, File::Mode::Read)) return LoadTag(file);
  ClearFields();
  return false;
}

bool TID3v2::LoadTag(const File& file) {
  ClearFields();
  // One read takes the header and the frames of a typical tag.
  FileStart start;
  if (!start.Read(file)) return false;
  const std::int64_t fileSize = file.Size();
  if (fileSize < 0) return false;
  TagHeader header;
  if (!header.Parse(start.bytes)) return true;
  TagFound = true;
  MajorVersion = header.Major;
  TagLength = LengthInFile(file, fileSize, header);
  // Versions 2.2 and 2.4 are read only when no header flag (unsynchronisation, extended header,
  // compression) changes the frames' layout.
  const bool readable =
      MajorVersion == 3 || ((MajorVersion == 2 || MajorVersion == 4) && header.Flags == 0);
  if (!readable || TagLength == 0) return true;
  // The texts are decoded straight into the fields (empty now), so a reused tag decodes in the
  // storage it has; the track and genre rules read texts of their own.
  std::string track, genre;
  ReadFields(file, start, MajorVersion, TagLength, FieldTexts(*this, track, genre));
  for (std::string* text : {&Title, &Artist, &Album, &Year, &Comment}) platform::TrimInPlace(*text);
  Track = static_cast<std::uint8_t>(static_cast<std::uint32_t>(ParseTrack(track)));
  Genre = CleanGenre(genre);
  return true;
}

bool TID3v2::RenderTag(std::string_view present, std::string& out) const {
  const std::string track = Track != 0 ? std::to_string(Track) : std::string();
  const auto texts = FieldTexts(*this, track, Genre);
  std::size_t size = TagHeader::kSize + present.size();
  for (const std::string* text : texts) size += FrameHeader::SizeIn(3) + 5 + text->size();
  out.clear();
  out.reserve(size);
  out.resize(TagHeader::kSize);  // the header, once the frames' size is known
  for (const id3v2::FieldFrames& frame : id3v2::kFrameTable) {
    const std::string& text = *texts[Index(frame.field)];
    if (text.empty()) continue;
    AppendFrame(out, frame.v23, [&](std::string& body) {
      if (frame.field == Field::Comment)
        id3v2::RenderCommentBody(body, text);
      else
        id3v2::RenderTextBody(body, text);
    });
  }
  CarryFrames(present, out);
  TagHeader header;
  header.BodySize = static_cast<std::int64_t>(out.size() - TagHeader::kSize);
  if (header.BodySize > id3v2::kMaxSynchsafe) return false;
  header.Render(out.data());
  return true;
}

bool TID3v2::SaveTag(const std::string& name) {
  // One open serves both steps: the present tag is read once, for the frames to carry and to
  // tell whether the new tag changes anything.
  PresentFile present;
  present.file.Open(name, File::Mode::Read);
  std::string_view presentTag;
  std::string tag;
  if (!ReadPresentTag(present, presentTag) || !RenderTag(presentTag, tag)) return false;
  return Rewrite(name, &tag, &present);
}

bool TID3v2::RemoveTag(const std::string& name) { return RewriteFile(name, nullptr); }

bool TID3v2::RewriteFile(const std::string& name, const std::string* newTag) {
  return Rewrite(name, newTag, nullptr);
}
