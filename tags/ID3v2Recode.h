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
// `recoded` receives the ids of the frames recoded, in their order, separated by blanks; with
// none, `out` is `present` as it is. A 2.4 frame is first made plain as id3v2::AppendPlainFrame
// carries it (its unsynchronisation and length indicator undone), so what a load reads is what is
// recoded; frames left with format flags (compressed, encrypted) are carried as they are. False,
// `out` untouched, for a tag it does not edit (header flags, another version) or one that would
// grow past its size field.
bool RecodeTag(std::string_view present, const platform::TCodePage& page, std::string& out,
               std::string& recoded);

}  // namespace id3v2
