#pragma once
// Version 2.2 frames as version 2.3 frames, for a save that edits a 2.2 tag: it writes a 2.3 tag
// in which every 2.2 frame with a 2.3 counterpart is carried under its 2.3 id.
//
// A 2.2 frame's body carries over as it is, but for a picture (PIC -> APIC), whose 3-letter image
// format becomes a MIME type ended by a zero byte ("JPG" -> "image/jpeg", "PNG" -> "image/png",
// another -> "image/" and the format in lower case).

#include <string>
#include <string_view>

#include "tags/ID3v2Frame.h"

namespace id3v2 {

// The 2.3 id of the 2.2 frame id `id`; empty for an id without one (CRM, the encrypted meta
// frame, and ids unknown to 2.2).
std::string_view Id23Of22(std::string_view id);

// Appends the 2.2 frame with header `h` and body `body` as a 2.3 frame (status and format flags
// 0). False, `out` as it was, when the frame has no 2.3 counterpart or is a picture too short to
// hold its image format and picture type.
bool AppendFrameAs23(std::string& out, const FrameHeader& h, std::string_view body);

}  // namespace id3v2
