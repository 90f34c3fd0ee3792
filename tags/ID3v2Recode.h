#pragma once
// The repair of legacy text in an ID3v2 tag: every frame of the seven fields (tags/ID3v2Frame.h)
// stored in encoding 0 with bytes above 0x7F is read through a legacy code page and written anew
// in Unicode (id3v2::AppendRecodedBody); every other frame stays as it was, byte for byte.

#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace id3v2 {

// `present`, a whole tag as it lies at the start of a file (version 2.2 to 2.4, no header flags),
// into `out` with each such frame recoded, its header kept but for the size; no padding.
// `recoded` counts the frames recoded; with none, `out` is `present` as it is. Frames with format
// flags (compressed, encrypted) are carried as they are; a 2.4 frame as id3v2::AppendPlainFrame
// carries it. False, `out` untouched, for a tag it does not edit (header flags, another version)
// or one that would grow past its size field.
bool RecodeTag(std::string_view present, const platform::TCodePage& page, std::string& out,
               int& recoded);

}  // namespace id3v2
