#pragma once
// The ID3v2 tag of an MP3 file: reading seven text fields, saving them so that only what changed
// is written, and stripping the tag. The tag is the one at the start of the file; a file without
// one may hold a 2.4 tag appended at its end instead (tags/ID3v2Appended.h), which is read,
// edited where it lies and stripped the same way.
//
// The tag's pieces (headers, sizes, the frame walk, the table of the seven frames) are in
// tags/ID3v2Frame.h, the text and comment bodies in tags/ID3v2Text.h, the file rewrite in
// tags/ID3v2Rewrite.h. A load reads the seven fields from tags of versions 2.2, 2.3 and 2.4. A
// save compares each field with what the present tag holds, both seen through the rules of a load
// (RenderTag), and writes the frames of the fields that differ only: a tag of version 2.3 or 2.4
// keeps its version and every other frame as it is; a 2.2 tag becomes a 2.3 tag of its frames
// under their 2.3 ids (tags/ID3v2Convert.h). A tag that fits in the space of the present one
// (its padding included) is written in place, over the bytes that differ only; one that does not
// goes through a temporary file beside the file that replaces it in one rename, with padding for
// the next edits (id3v2::PlanRewrite). Either way a failure leaves the file as it was.
//
// Texts are UTF-8. Every operation returns false instead of throwing.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace id3v2 {
struct PresentFile;
}  // namespace id3v2
namespace platform {
class File;
struct TFileEdit;
}  // namespace platform

class TID3v2 {
 public:
  // Set by LoadTag, for the tag it read: "ID3" begins the file, or the file holds an appended
  // tag; header byte 3 (4 for an appended tag); whole tag length with the header and a footer, 0
  // when there is no tag or its size is invalid (a size byte with bit 7 set, a tag that would end
  // inside an ID3v1 trailer). A tag claiming more than the file holds takes the rest of the file,
  // up to an ID3v1 trailer. TagOffset: where the tag begins, 0 but for an appended tag.
  bool TagFound;
  std::uint8_t MajorVersion;
  std::int32_t TagLength;
  std::int64_t TagOffset;

  std::string Title, Artist, Album;
  std::uint8_t Track;  // 0 = none
  std::string Year, Genre, Comment;

  // The legacy page frames of encoding 0 are read in (id3v2::ReadTextBody), by a load and by a
  // save's comparison; under another page than the default, a save writes encoding 0 for ASCII
  // text only. ClearFields keeps it.
  platform::TCodePage CodePage;

  // Set by SaveTag: the frames of a 2.2 tag the save left out because 2.3 has no frame for them
  // (the encrypted meta frame CRM, ids 2.2 does not know); 0 when none were. The codec has no
  // other way to report them, so a caller that cares reads this after a save.
  int DroppedFrames = 0;

  TID3v2();

  void ClearFields();

  // Store the text (UTF-8) without its trailing run of characters 0 to 32; leading blanks stay.
  void SetTitle(std::string_view text);
  void SetArtist(std::string_view text);
  void SetAlbum(std::string_view text);
  void SetYear(std::string_view text);
  void SetGenre(std::string_view text);
  void SetComment(std::string_view text);
  void SetTrack(std::uint8_t value);

  // Clears the fields and reads the tag of `name`. True when the file's first 10 bytes could be
  // read, tag or not (TagFound tells); false, with the fields cleared, when the file cannot be
  // opened or is shorter than 10 bytes. Texts are read from tags of versions 2.2, 2.3 and 2.4,
  // each frame's whole text decoded to UTF-8 (U+FFFD for what cannot be decoded) and trimmed at
  // both ends. A tag with an extended header or unsynchronisation is read through
  // id3v2::NormaliseTag; 2.4 frames unsynchronised or with a length indicator are read too, and
  // 2.4 sizes written as plain numbers are recognised, for the whole tag
  // (id3v2::PlainSizes24), and so is a 2.4 footer. Compressed frames are read inflated; encrypted
  // frames are not read (id3v2::ReadableBody). Only a file that does not begin with "ID3" is
  // looked at from its end, for an appended tag.
  bool LoadTag(const std::string& name);
  // The same, from a file its caller has opened for reading (so one open serves both tags).
  bool LoadTag(const platform::File& file);
  // Writes the tag RenderTag makes of the fields and the present tag in place of the present tag
  // (id3v2::PlanRewrite tells how). True when the file now holds that tag; when no field differs
  // from what the file holds, nothing is written (the file is given owner write permission, as by
  // any save) and the result is true. A file without a tag at its start but with an appended one
  // has that tag replaced where it lies, by the tag RenderTag makes of it with a footer added;
  // false, with nothing written, when that is no 2.4 tag (its extended header could not be read).
  // A tag at the start is written without a footer, as without every other header flag: the
  // header finds it, the footer serves only to find a tag from the end.
  bool SaveTag(const std::string& name);
  // Writes the file anew without its tag, without every tag that follows it back to back, and
  // without an appended tag after them. False when the file has neither a tag at its start nor an
  // appended one.
  bool RemoveTag(const std::string& name);

  // The two writes as plans a batch carries out later (platform::TEditWrite): see
  // id3v2::PlanRewrite and id3v2::PlanAppended. `edit` is empty when nothing would change; a
  // removal plan that names no file found no tag. A file with tags at the start and an appended
  // one needs two removals, the second planned after the first is written.
  bool PlanSave(const std::string& name, platform::TFileEdit& edit);
  // The same on `file`, the file `name` open for reading, left open for a plan of its ID3v1
  // trailer.
  bool PlanSave(const std::string& name, platform::File& file, platform::TFileEdit& edit);
  static bool PlanRemove(const std::string& name, platform::TFileEdit& edit);

  // The steps, public for inspection.

  // The track number of a "TRCK" text: trimmed, the part before "/" read by the number grammar
  // of platform::ParseInt32; 0 when it is not a number.
  static std::int32_t ParseTrack(const std::string& text);
  // The genre of a "TCON" text: trimmed, then everything up to its last ")" removed.
  static std::string CleanGenre(const std::string& text);
  // The bytes a save writes into `out` in place of `present` (a whole tag as it lies at the start
  // of the file, or nothing). A field differs when it differs from what `present` holds, both
  // seen through the rules of a load: the texts trimmed at both ends, the track as ParseTrack
  // reads it, the genre as CleanGenre gives it, trimmed. No field differs: `present` as it is.
  // Else, for a tag of version 2.3 or 2.4 (one with header flags as id3v2::NormaliseTag makes it:
  // no extended header, no unsynchronisation, the header flags 0), the same tag with the frames of
  // each differing field replaced (by nothing when the field is empty) and every other frame as it
  // was (a 2.4 frame as id3v2::AppendPlainFrame carries it); for a 2.2 tag the same as a 2.3 tag,
  // each other frame as id3v2::AppendFrameAs23 makes it, those it cannot counted in `dropped`
  // (when given; else 0); for anything else a version 2.3 tag of a frame for each non-empty
  // field. A written frame holds ISO-8859-1 when it can (ASCII under another CodePage than the
  // default), else UTF-16 (2.3) or UTF-8 (2.4). No
  // padding. False when the tag would be too large for its size field.
  bool RenderTag(std::string_view present, std::string& out, int* dropped = nullptr) const;
  // Writes `name` anew: `newTag` (none when null), then everything after the present tag (with no
  // new tag, as RemoveTag: after the tags back to back, without an appended tag). With no new
  // tag, no present tag and no appended tag, false. When the new tag equals the bytes it would
  // replace, nothing is written.
  static bool RewriteFile(const std::string& name, const std::string* newTag);

 private:
  // PlanSave on the file `present` has open.
  bool PlanSaveOf(const std::string& name, id3v2::PresentFile& present, platform::TFileEdit& edit);
};
