#pragma once
// The file side of ID3v2 saves and removals: the length a tag takes in its file, the present tag
// read whole, and the file written anew with another tag in its place. A rewrite goes through a
// temporary file beside the file (platform::TSaveFile) that replaces it in one rename, so a
// failure at any point leaves the file as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/File.h"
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

// Writes `name` anew: `newTag` (none when null), then everything after the present tag (with no
// new tag, after every tag that follows it back to back, and without an appended tag after
// them, id3v2::FindAppendedTag). With no new tag, no present tag and no appended tag, false. When
// the new tag equals the bytes it would replace, nothing is written, but the file is given owner
// write permission as by any save. `present`, when given, is a save's own open of `name` after
// ReadPresentTag; a symbolic link is followed and stays a link.
bool RewriteFile(const std::string& name, const std::string* newTag, const PresentFile* present);

// Writes `name` anew with `newTag` in place of the appended tag `at`, whose bytes are `old`, every
// other byte as it was. When the two are equal, nothing is written, but the file is given owner
// write permission as by any save. `present` is a save's own open of `name`.
bool RewriteAppended(const std::string& name, std::string_view newTag, std::string_view old,
                     const PresentFile& present, const AppendedTag& at);

}  // namespace id3v2
