#include "tags/ID3v2.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/File.h"
#include "platform/Text.h"
#include "tags/ID3v2Appended.h"
#include "tags/ID3v2Convert.h"
#include "tags/ID3v2Frame.h"
#include "tags/ID3v2Layout.h"
#include "tags/ID3v2Rewrite.h"
#include "tags/ID3v2Text.h"

using id3v2::Field;
using id3v2::FrameHeader;
using id3v2::TagBytes;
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

// Whether a load reads the frames of a tag with this header: version 2.3, and versions 2.2 and
// 2.4 when no header flag (unsynchronisation, extended header, compression) changes the layout
// of their frames.
bool ReadsFrames(const TagHeader& header) {
  return header.Major == 3 || ((header.Major == 2 || header.Major == 4) && header.Flags == 0);
}

// Reads the seven fields of `tag` (of a version ReadsFrames takes) by the rules of a load: each
// text decoded whole and trimmed at both ends, the track by ParseTrack, the genre by CleanGenre.
// A later frame of a field wins; a comment with a description is passed over, and so is a frame
// id3v2::ReadableBody cannot read (encrypted, or compressed data that does not inflate). The
// fields are empty when called; the texts are decoded straight into them, in the storage they
// have.
void ReadTagFields(const TagBytes& tag, int version, std::int64_t end, TID3v2& fields) {
  std::string track, genre;
  const auto texts = FieldTexts(fields, track, genre);
  const std::size_t headerSize = FrameHeader::SizeIn(version);
  std::string own;       // the body of a frame beyond the bytes in memory
  std::string plain;     // a 2.4 body with unsynchronisation undone
  std::string inflated;  // a compressed body inflated
  id3v2::WalkFrames(tag, version, end, [&](std::int64_t pos, const FrameHeader& h) {
    const auto field = id3v2::FieldOf(version, h.Id);
    if (!field) return;
    const unsigned char* bytes = tag.At(pos + static_cast<std::int64_t>(headerSize), h.Size, own);
    if (!bytes) return;
    std::string_view body(reinterpret_cast<const char*>(bytes), h.Size);
    if (h.Format != 0) {
      const auto readable = id3v2::ReadableBody(version, h.Format, body, plain, inflated);
      if (!readable) return;
      body = *readable;
    }
    std::string& text = *texts[Index(*field)];
    if (*field == Field::Comment)
      id3v2::ReadCommentBody(body, &text, fields.CodePage);
    else
      id3v2::ReadTextBody(text, body, fields.CodePage);
  });
  for (std::string* text :
       {&fields.Title, &fields.Artist, &fields.Album, &fields.Year, &fields.Comment})
    platform::TrimInPlace(*text);
  fields.Track = static_cast<std::uint8_t>(static_cast<std::uint32_t>(TID3v2::ParseTrack(track)));
  fields.Genre = TID3v2::CleanGenre(genre);
}

// Reads the fields of the whole tag `whole` (one with header flags) as id3v2::NormaliseTag
// makes it; false when it cannot.
bool ReadNormalisedFields(std::string_view whole, int version, TID3v2& fields) {
  std::string normal;
  if (!id3v2::NormaliseTag(whole, normal)) return false;
  ReadTagFields({reinterpret_cast<const unsigned char*>(normal.data()),
                 static_cast<std::int64_t>(normal.size()), nullptr},
                version, static_cast<std::int64_t>(normal.size()), fields);
  return true;
}

// LoadTag's step for a file without a tag at its start: the appended tag, if any, read whole.
void LoadAppendedTag(const File& file, std::int64_t fileSize, TID3v2& tag) {
  const id3v2::AppendedTag found = id3v2::FindAppendedTag(file, fileSize);
  if (found.length == 0) return;
  tag.TagFound = true;
  tag.MajorVersion = 4;
  tag.TagOffset = found.offset;
  tag.TagLength = static_cast<std::int32_t>(found.length);
  std::string whole(static_cast<std::size_t>(found.length), '\0');
  if (file.ReadExactAt(found.offset, whole.data(), whole.size()))
    ReadNormalisedFields(whole, 4, tag);
}

// --- Saving -------------------------------------------------------------------------------------

// PlanSave's step for a file whose only tag is the appended one `at`: that tag edited where it
// lies, a footer added to what RenderTag makes of it.
bool PlanAppendedTag(const TID3v2& fields, const std::string& name,
                     const id3v2::PresentFile& present, const id3v2::AppendedTag& at, int& dropped,
                     platform::TFileEdit& edit) {
  std::string old(static_cast<std::size_t>(at.length), '\0');
  std::string tag;
  if (!present.file.ReadExactAt(at.offset, old.data(), old.size()) ||
      !fields.RenderTag(old, tag, &dropped) || (tag != old && !id3v2::AddFooter(tag)))
    return false;
  return id3v2::PlanAppended(name, tag, present, at, edit);
}

// Whether a save edits the frames of a present tag with this header where they are: versions 2.2
// (into a 2.3 tag), 2.3 and 2.4 without header flags. Any other tag is replaced by a version 2.3
// tag of the fields.
bool EditsFrames(const TagHeader& header) {
  return header.Flags == 0 && header.Major >= 2 && header.Major <= 4;
}

// Appends the frame of `frames` for a tag of `version` (3 or 4), flags 0, holding `text`; in
// encoding 0 only when `latin1` or the text is ASCII (id3v2::RenderTextBody).
void AppendFrame(std::string& out, const id3v2::FieldFrames& frames, int version,
                 std::string_view text, bool latin1) {
  const std::size_t at = out.size();
  const std::size_t headerSize = FrameHeader::SizeIn(version);
  out.resize(at + headerSize);  // the header, once the body's size is known
  if (frames.field == Field::Comment)
    id3v2::RenderCommentBody(out, text, version, latin1);
  else
    id3v2::RenderTextBody(out, text, version, latin1);
  FrameHeader header;
  header.Id = IdIn(frames, version);
  header.Size = static_cast<std::uint32_t>(out.size() - at - headerSize);
  header.Render(version, out.data() + at);
}

using Changes = std::array<bool, id3v2::kFieldCount>;

// The field whose frames a save replaces when it changed, for this frame of a present tag of
// `version` with this body: the frame of one of the seven fields, decoded by a load or not; of a
// comment one a load shows without a description, or one it cannot read for its flags
// (encrypted, compressed data that does not inflate, flags unknown to 2.4), whose description
// cannot be told.
std::optional<Field> FieldReplacing(int version, const FrameHeader& h, std::string_view body) {
  const auto field = id3v2::FieldOf(version, h.Id);
  if (field != Field::Comment || h.Format == 0) {
    if (field == Field::Comment && !id3v2::ReadCommentBody(body, nullptr)) return std::nullopt;
    return field;
  }
  std::string plain, inflated;
  const auto readable = id3v2::ReadableBody(version, h.Format, body, plain, inflated);
  if (readable) return id3v2::ReadCommentBody(*readable, nullptr) ? field : std::nullopt;
  // Unreadable for its flags, not for want of bytes.
  const unsigned hidden = version == 4
                              ? ~unsigned{id3v2::kFrameUnsync | id3v2::kFrameLengthIndicator}
                              : unsigned{id3v2::kFrame23Encrypted | id3v2::kFrame23Compressed};
  return (h.Format & hidden) != 0 ? field : std::nullopt;
}

// Appends the frames of the whole tag `present` (versions 2.2, 2.3 or 2.4, no header flags) with
// the frames of each changed field replaced: the new frame, if its text is not empty, in the place
// of the first one, the others gone (FieldReplacing tells which); a new frame of a field the tag
// had none of goes first, so that a scan finds it in the first read even behind a large picture.
// Every other frame is carried byte for byte, but for a 2.4 frame's size written as 7-bit groups
// and its unsynchronisation and length indicator undone (id3v2::AppendPlainFrame), and a 2.2 frame
// made a 2.3 one (id3v2::AppendFrameAs23; the frames of a 2.2 tag are written as 2.3 frames).
// Padding is not carried. Returns the number of 2.2 frames dropped for want of a 2.3 counterpart.
int AppendEditedFrames(std::string_view present, const Changes& changed,
                       const std::array<const std::string*, id3v2::kFieldCount>& texts, bool latin1,
                       std::string& out) {
  TagHeader header;
  header.Parse(present.data());
  const int version = header.Major;
  const int outVersion = version == 2 ? 3 : version;
  const std::size_t headerSize = FrameHeader::SizeIn(version);
  int dropped = 0;
  const TagBytes tag{reinterpret_cast<const unsigned char*>(present.data()),
                     static_cast<std::int64_t>(present.size()), nullptr};
  Changes placed{};
  std::string walked;  // the present frames, edited; the fields new to the tag go before them
  walked.reserve(present.size());
  id3v2::WalkFrames(tag, version, tag.length, [&](std::int64_t pos, const FrameHeader& h) {
    const std::string_view frame =
        present.substr(static_cast<std::size_t>(pos), headerSize + h.Size);
    const auto field = FieldReplacing(version, h, frame.substr(headerSize));
    if (field && changed[Index(*field)]) {
      const std::size_t f = Index(*field);
      if (!placed[f] && !texts[f]->empty())
        AppendFrame(walked, id3v2::kFrameTable[f], outVersion, *texts[f], latin1);
      placed[f] = true;
    } else if (version == 4) {
      id3v2::AppendPlainFrame(walked, h, frame, false);
    } else if (version == 2) {
      if (!id3v2::AppendFrameAs23(walked, h, frame.substr(headerSize))) ++dropped;
    } else {
      walked.append(frame);
    }
  });
  for (const id3v2::FieldFrames& frames : id3v2::kFrameTable) {
    const std::size_t f = Index(frames.field);
    if (changed[f] && !placed[f] && !texts[f]->empty())
      AppendFrame(out, frames, outVersion, *texts[f], latin1);
  }
  out.append(walked);
  return dropped;
}

}  // namespace

TID3v2::TID3v2() { ClearFields(); }

void TID3v2::ClearFields() {
  TagFound = false;
  MajorVersion = 0;
  TagLength = 0;
  TagOffset = 0;
  Title.clear();
  Artist.clear();
  Album.clear();
  Track = 0;
  Year.clear();
  Genre.clear();
  Comment.clear();
}

void TID3v2::SetTitle(std::string_view text) { Title.assign(platform::TrimRightView(text)); }
void TID3v2::SetArtist(std::string_view text) { Artist.assign(platform::TrimRightView(text)); }
void TID3v2::SetAlbum(std::string_view text) { Album.assign(platform::TrimRightView(text)); }
void TID3v2::SetYear(std::string_view text) { Year.assign(platform::TrimRightView(text)); }
void TID3v2::SetGenre(std::string_view text) { Genre.assign(platform::TrimRightView(text)); }
void TID3v2::SetComment(std::string_view text) { Comment.assign(platform::TrimRightView(text)); }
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
  if (!header.Parse(start.bytes)) {
    LoadAppendedTag(file, fileSize, *this);
    return true;
  }
  TagFound = true;
  MajorVersion = header.Major;
  TagLength = id3v2::LengthInFile(file, fileSize, header);
  if (TagLength == 0) return true;
  if (header.Flags != 0) {
    // Read whole and brought to plain frames; a tag that cannot be is read as it lies.
    std::string whole(static_cast<std::size_t>(TagLength), '\0');
    const auto have = static_cast<std::size_t>(std::min<std::int64_t>(start.length, TagLength));
    std::copy_n(start.bytes, have, whole.begin());
    if (file.ReadExactAt(static_cast<std::int64_t>(have), whole.data() + have,
                         whole.size() - have) &&
        ReadNormalisedFields(whole, MajorVersion, *this))
      return true;
  }
  if (ReadsFrames(header))
    ReadTagFields({start.bytes, start.length, &file}, MajorVersion, TagLength, *this);
  return true;
}

bool TID3v2::RenderTag(std::string_view present, std::string& out, int* dropped) const {
  if (dropped) *dropped = 0;
  TagHeader header;
  const bool hasTag = present.size() >= kHeaderSize && header.Parse(present.data());
  present = present.substr(0, hasTag ? std::max<std::int64_t>(header.Length(), 0) : 0);
  // A tag with header flags is compared with and edited as the plain tag it stands for.
  std::string normal;
  std::string_view frames = present;
  if (hasTag && header.Flags != 0 && id3v2::NormaliseTag(present, normal)) {
    frames = normal;
    header.Parse(frames.data());
  }
  const TagBytes tag{reinterpret_cast<const unsigned char*>(frames.data()),
                     static_cast<std::int64_t>(frames.size()), nullptr};
  TID3v2 held;
  held.CodePage = CodePage;
  if (frames.size() >= kHeaderSize && ReadsFrames(header))
    ReadTagFields(tag, header.Major, tag.length, held);

  // The fields that differ from what the tag holds, both seen through the rules of a load.
  const std::string track = Track != 0 ? std::to_string(Track) : std::string();
  const auto texts = FieldTexts(*this, track, Genre);
  std::string heldTrack;  // not compared as a text
  const auto heldTexts = FieldTexts(held, heldTrack, held.Genre);
  Changes changed{};
  for (Field field : {Field::Title, Field::Artist, Field::Album, Field::Year, Field::Comment})
    changed[Index(field)] = platform::TrimView(*texts[Index(field)]) != *heldTexts[Index(field)];
  changed[Index(Field::Track)] = Track != held.Track;
  // A genre with blanks after its last ")" shows them: " Rock" and "Rock" are one genre.
  changed[Index(Field::Genre)] =
      platform::TrimView(CleanGenre(Genre)) != platform::TrimView(held.Genre);
  if (std::none_of(changed.begin(), changed.end(), [](bool c) { return c; })) {
    out.assign(present);
    return true;
  }

  // Under another page a load reads encoding 0 through that page: only ASCII reads back the same.
  const bool latin1 = CodePage.IsDefault();
  out.clear();
  out.resize(kHeaderSize);  // the header, once the frames' size is known
  TagHeader newHeader;
  if (frames.size() >= kHeaderSize && EditsFrames(header)) {
    if (header.Major != 2) {
      newHeader.Major = header.Major;
      newHeader.Revision = header.Revision;
    }
    // A 2.2 tag grows by 4 bytes a frame header, and a picture by its MIME type.
    out.reserve(frames.size() + (header.Major == 2 ? frames.size() / 8 : 0) + 64);
    const int lost = AppendEditedFrames(frames, changed, texts, latin1, out);
    if (dropped) *dropped = lost;
  } else {
    // A version 2.3 tag of the non-empty fields in table order.
    for (const id3v2::FieldFrames& frames : id3v2::kFrameTable)
      if (const std::string& text = *texts[Index(frames.field)]; !text.empty())
        AppendFrame(out, frames, 3, text, latin1);
  }
  newHeader.BodySize = static_cast<std::int64_t>(out.size() - kHeaderSize);
  if (newHeader.BodySize > id3v2::kMaxSynchsafe) return false;
  newHeader.Render(out.data());
  return true;
}

bool TID3v2::PlanSave(const std::string& name, platform::TFileEdit& edit) {
  // One open serves both steps: the present tag is read once, to compare the fields with and for
  // the frames to carry, and to tell whether the new tag changes anything.
  // A file that cannot be read is not written either: a tag rendered without the present one
  // would drop every frame it holds.
  File file;
  return file.Open(name, File::Mode::Read) && PlanSave(name, file, edit);
}

bool TID3v2::PlanSave(const std::string& name, File& file, platform::TFileEdit& edit) {
  id3v2::PresentFile present;
  present.file = std::move(file);
  const bool planned = PlanSaveOf(name, present, edit);
  file = std::move(present.file);
  return planned;
}

bool TID3v2::PlanSaveOf(const std::string& name, id3v2::PresentFile& present,
                        platform::TFileEdit& edit) {
  std::string_view presentTag;
  std::string tag;
  DroppedFrames = 0;
  if (!id3v2::ReadPresentTag(present, presentTag)) return false;
  // Without a tag at the start, an appended tag is edited where it lies.
  if (TagHeader header; present.start.size() < kHeaderSize || !header.Parse(present.start.data()))
    if (const auto at = id3v2::FindAppendedTag(present.file, present.file.Size()); at.length != 0)
      return PlanAppendedTag(*this, name, present, at, DroppedFrames, edit);
  if (!RenderTag(presentTag, tag, &DroppedFrames)) return false;
  return id3v2::PlanRewrite(name, &tag, &present, edit);
}

bool TID3v2::PlanRemove(const std::string& name, platform::TFileEdit& edit) {
  return id3v2::PlanRewrite(name, nullptr, nullptr, edit);
}

bool TID3v2::SaveTag(const std::string& name) {
  platform::TFileEdit edit;
  return PlanSave(name, edit) && platform::WriteEdit(edit);
}

bool TID3v2::RemoveTag(const std::string& name) {
  // The tags at the start first, then an appended tag, each removal planned on what the one
  // before left.
  bool removed = false;
  for (int step = 0; step < 2; ++step) {
    platform::TFileEdit edit;
    if (!PlanRemove(name, edit)) return false;
    if (edit.name.empty()) break;
    if (!platform::WriteEdit(edit)) return false;
    removed = true;
  }
  return removed;
}

bool TID3v2::RewriteFile(const std::string& name, const std::string* newTag) {
  return id3v2::RewriteFile(name, newTag, nullptr);
}
