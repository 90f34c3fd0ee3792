#pragma once
// The file side of ID3v2 saves and removals: the length a tag takes in its file, the present tag
// read whole, and the plan that puts another tag in its place (platform::TFileEdit): in place
// when it fits, else the file written anew through a temporary file beside it that replaces it in
// one rename, so a failure at any point leaves the file as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/FileEdit.h"
#include "tags/ID3v2Appended.h"
#include "tags/ID3v2Frame.h"

namespace id3v2 {

// The length the tag of `header` takes at offset `at` of `file` (of `fileSize` bytes): the length
// it declares; for one that claims more than the file holds, the rest of the file before any ID3v1
// trailer; 0 when it declares none or ends inside an ID3v1 trailer, as skipping by such a size
// would throw away audio.
std::int32_t LengthInFile(const platform::File& file, std::int64_t fileSize,
                          const TagHeader& header, std::int64_t at = 0);

// The file a save rewrites, opened once for reading its tag and for the rewrite, and the bytes of
// its start read so far.
struct PresentFile {
  platform::File file;
  // The first page, and the whole present tag when it is longer.
  std::string start;
};

// Reads the start of the file `present` has open: its first page, and on to the end of a present
// tag of valid length. `tag` receives that whole tag, or nothing. False when there is such a tag
// but it cannot be read. The file must be open.
bool ReadPresentTag(PresentFile& present, std::string_view& tag);

// Writes `newTag` (none when null) in place of the present tag (with no new tag: of every tag that
// follows it back to back too, or when the file has no tag at its start, of its appended tag), as
// PlanRewrite plans it, flushed before it returns. With no new tag and no tag to remove, false.
// When the new tag equals the bytes it would replace, nothing is written, but the file is given
// owner write permission as by any save. `present`, when given, is a save's own open of `name`
// after ReadPresentTag; a symbolic link is followed and stays a link.
bool RewriteFile(const std::string& name, const std::string* newTag, const PresentFile* present);

// RewriteFile as a plan (carried out by platform::TEditWrite): `newTag` in place of the present
// tag when it fits in that tag's length, padding and all (padded to it with zeros, the edit
// narrowed to the bytes that differ); else the file written anew with `newTag` padded for later
// edits (at least 1 KiB). A removal replaces the tags at the start by nothing; from a file without
// them, its appended tag (id3v2::FindAppendedTag), in place; from a file with neither it removes
// nothing: true, and `edit` empty and naming no file. A file with both loses its appended tag in a
// second removal. `edit` is empty when nothing would change. Gives the file owner write
// permission, as the rewrite does.
bool PlanRewrite(const std::string& name, const std::string* newTag, const PresentFile* present,
                 platform::TFileEdit& edit);

// Plans `newTag` in place of the appended tag `at` of `name` (`present` is a save's own open of
// it): an edit of the file's tail from the tag on, made in place, every other byte as it was;
// empty when the two tags are equal. Gives the file owner write permission, as any save does.
bool PlanAppended(const std::string& name, std::string_view newTag, const PresentFile& present,
                  const AppendedTag& at, platform::TFileEdit& edit);

}  // namespace id3v2
