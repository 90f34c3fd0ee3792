#include "tags/ID3v1.h"

#include <cstring>

#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace {

using platform::File;

constexpr std::size_t BlockSize = 128;
using Block = std::array<char, BlockSize>;

// Field offsets inside the block.
constexpr std::size_t TitleAt = 3;
constexpr std::size_t ArtistAt = 33;
constexpr std::size_t AlbumAt = 63;
constexpr std::size_t YearAt = 93;
constexpr std::size_t CommentAt = 97;
constexpr std::size_t TrackMarkAt = 125;  // ID3v1.1: zero before the track byte
constexpr std::size_t TrackAt = 126;      // ID3v1.1: the track
constexpr std::size_t GenreAt = 127;
constexpr std::size_t ShortCommentLength = 28;  // ID3v1.1

std::uint8_t ByteAt(const Block& block, std::size_t at) {
  return static_cast<std::uint8_t>(block[at]);
}

// A text field as read: every byte of the field, zeros inside included, less the trailing run,
// as UTF-8. Converted in place, so a reused tag keeps its fields' storage.
void ReadField(std::string& field, const Block& block, std::size_t at, std::size_t length,
               const platform::TCodePage& page) {
  field.clear();
  page.AppendAsUtf8(field, platform::TrimRightView(std::string_view(block.data() + at, length)));
}

// Writes `text` into the zeroed field at `at`: converted to the code page, cut to `capacity`
// bytes, then without its trailing run of blanks. When `present` (a trailer's block) holds in
// that field what reads as `text`, its bytes are taken instead: a page other than the lossless
// Windows-1252 may read bytes it does not assign, which a conversion back could not give.
void PutText(Block& block, std::size_t at, const std::string& text, std::size_t capacity,
             const platform::TCodePage& page, const Block* present) {
  char* field = block.data() + at;
  if (present && !page.IsDefault()) {
    const std::string_view held =
        platform::TrimRightView(std::string_view(present->data() + at, capacity));
    std::string read;
    page.AppendAsUtf8(read, held);
    if (read == text) {
      std::memcpy(field, held.data(), held.size());
      return;
    }
  }
  std::size_t n = page.FromUtf8(text, field, capacity);
  while (n > 0 && platform::IsBlank(field[n - 1])) field[--n] = '\0';
}

bool HasMagic(const Block& block) { return std::memcmp(block.data(), "TAG", 3) == 0; }

// 2 (ID3v1.1) when byte 125 is a zero and byte 126 is not, or byte 125 is a blank and byte 126
// is not; 1 (ID3v1.0) otherwise.
std::uint8_t DetectRevision(const Block& block) {
  std::uint8_t mark = ByteAt(block, TrackMarkAt);
  std::uint8_t track = ByteAt(block, TrackAt);
  if ((mark == 0 && track != 0) || (mark == ' ' && track != ' ')) return 2;
  return 1;
}

// Reads the last 128 bytes of an open file and gives the file's size.
bool ReadLastBlock(const File& file, Block& block, std::int64_t& size) {
  size = file.Size();
  return size >= static_cast<std::int64_t>(BlockSize) &&
         file.ReadExactAt(size - static_cast<std::int64_t>(BlockSize), block.data(), BlockSize);
}

// Plans the trailer of the open `file` (of `name`) replaced by `block`: written over its last
// 128 bytes when they are a trailer, else appended; cut off when `block` is null and there is one.
bool PlanTail(const std::string& name, File& file, const Block* block, platform::TFileEdit& edit) {
  Block current;
  std::int64_t size;
  edit.Clear();
  if (!ReadLastBlock(file, current, size)) return false;
  edit.before = file.IdentityAtOpen();
  edit.name = name;
  const bool hasTrailer = HasMagic(current);
  edit.offset = hasTrailer ? size - static_cast<std::int64_t>(BlockSize) : size;
  if (hasTrailer) edit.old.assign(current.data(), BlockSize);
  if (block) edit.replacement.assign(block->data(), BlockSize);
  // Whether the permission could be granted or not, the write tells if the file can be written.
  if (block || hasTrailer) file.GrantOwnerWrite();
  return true;
}

}  // namespace

void TID3v1::ClearFields() {
  TagFound = false;
  Revision = 1;
  Title.clear();
  Artist.clear();
  Album.clear();
  Year.clear();
  Comment.clear();
  Track = 0;
  GenreCode = NoGenre;
}

void TID3v1::SetTitle(std::string_view text) { Title.assign(platform::TrimRightView(text)); }
void TID3v1::SetArtist(std::string_view text) { Artist.assign(platform::TrimRightView(text)); }
void TID3v1::SetAlbum(std::string_view text) { Album.assign(platform::TrimRightView(text)); }
void TID3v1::SetYear(std::string_view text) { Year.assign(platform::TrimRightView(text)); }
void TID3v1::SetComment(std::string_view text) { Comment.assign(platform::TrimRightView(text)); }

bool TID3v1::LoadTag(const std::string& fileName) {
  File file;
  if (file.Open(fileName, File::Mode::Read)) return LoadTag(file);
  ClearFields();
  return false;
}

bool TID3v1::LoadTag(const File& file) {
  ClearFields();
  Block block;
  std::int64_t size;
  if (!ReadLastBlock(file, block, size)) return false;
  if (!HasMagic(block)) return true;

  TagFound = true;
  Revision = DetectRevision(block);
  ReadField(Title, block, TitleAt, TextLength, CodePage);
  ReadField(Artist, block, ArtistAt, TextLength, CodePage);
  ReadField(Album, block, AlbumAt, TextLength, CodePage);
  ReadField(Year, block, YearAt, YearLength, CodePage);
  if (Revision == 2) {
    ReadField(Comment, block, CommentAt, ShortCommentLength, CodePage);
    Track = ByteAt(block, TrackAt);
  } else {
    ReadField(Comment, block, CommentAt, TextLength, CodePage);
  }
  GenreCode = ByteAt(block, GenreAt);
  return true;
}

bool TID3v1::PlanSave(const std::string& fileName, platform::TFileEdit& edit) const {
  File present;
  return present.Open(fileName, File::Mode::Read) && PlanSave(fileName, present, edit);
}

bool TID3v1::PlanSave(const std::string& fileName, File& present, platform::TFileEdit& edit) const {
  // The present trailer, for the fields a page other than the default cannot convert back.
  Block held;
  std::int64_t size;
  const bool hasHeld =
      !CodePage.IsDefault() && ReadLastBlock(present, held, size) && HasMagic(held);
  const Block* old = hasHeld ? &held : nullptr;
  Block block{};  // every byte not set below stays zero
  std::memcpy(block.data(), "TAG", 3);
  PutText(block, TitleAt, Title, TextLength, CodePage, old);
  PutText(block, ArtistAt, Artist, TextLength, CodePage, old);
  PutText(block, AlbumAt, Album, TextLength, CodePage, old);
  PutText(block, YearAt, Year, YearLength, CodePage, old);
  if (Track != 0) {
    // ID3v1.1: the track takes the last two bytes of the comment's 30.
    PutText(block, CommentAt, Comment, ShortCommentLength, CodePage, old);
    block[TrackAt] = static_cast<char>(Track);
  } else {
    PutText(block, CommentAt, Comment, TextLength, CodePage, old);
  }
  block[GenreAt] = static_cast<char>(GenreCode);
  return PlanTail(fileName, present, &block, edit);
}

bool TID3v1::PlanRemove(const std::string& fileName, platform::TFileEdit& edit) {
  File present;
  return present.Open(fileName, File::Mode::Read) && PlanTail(fileName, present, nullptr, edit);
}

bool TID3v1::SaveTag(const std::string& fileName) {
  platform::TFileEdit edit;
  return PlanSave(fileName, edit) && platform::WriteEdit(edit);
}

bool TID3v1::RemoveTag(const std::string& fileName) {
  platform::TFileEdit edit;
  return PlanRemove(fileName, edit) && platform::WriteEdit(edit);
}
