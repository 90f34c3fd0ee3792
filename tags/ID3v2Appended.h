#pragma once
// The ID3v2 tag appended at the end of a file: a 2.4 tag (header flag 0x10) whose frames are
// followed by a 10-byte footer, "3DI" and the header's version, revision, flags and size. It ends
// the file, or ends where an ID3v1 trailer begins (the last 128 bytes begin "TAG"); an APE tag
// or other blocks may lie before it. It is found from its footer, which gives where its header
// must be.

#include <cstdint>
#include <string>

namespace platform {
class File;
}

namespace id3v2 {

// Where an appended tag lies in its file: header to footer; length 0 when there is none.
struct AppendedTag {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// The tag appended to `file` (of `fileSize` bytes), found in one read of the last bytes and one
// of the header: its footer ends the file, or when the file ends in an ID3v1 trailer, ends where
// the trailer begins; its header, at the offset the footer's size gives and not before
// `notBefore`, repeats the footer but for "ID3". None when a piece is missing or they differ.
AppendedTag FindAppendedTag(const platform::File& file, std::int64_t fileSize,
                            std::int64_t notBefore = 0);

// Makes `tag`, a whole 2.4 tag without header flags, an appended one: the footer flag set and the
// footer added. False, `tag` unchanged, for any other tag.
bool AddFooter(std::string& tag);

}  // namespace id3v2
