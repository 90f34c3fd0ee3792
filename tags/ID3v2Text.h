#pragma once
// The bodies of the ID3v2 text frames and of the comment frame: decoded to UTF-8 when a tag is
// read, rendered from UTF-8 when a frame is written.
//
// Text frame body: encoding byte (0 ISO-8859-1, 1 UTF-16 with a byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8), then the text. Comment body: encoding byte, language (3), short
// description ended by a zero character (one zero byte, two in UTF-16), then the text.
// A read decodes the whole text; what cannot be decoded becomes U+FFFD (platform/Unicode.h).
// Encoding 0 is read as ISO-8859-1 under the default code page (Windows-1252), else as the
// legacy code page given (platform::TCodePage), as old writers put their system's page there.
// A written body uses encoding 0 when every character is in ISO-8859-1 (only ASCII when it is to
// read back the same under another page), else UTF-16 with the mark FF FE in a version 2.2 or 2.3
// tag and UTF-8 in a version 2.4 tag.

#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace id3v2 {

// The text of a text frame's body, decoded into `out` in the storage `out` has; an all-ASCII
// ISO-8859-1 text is a plain copy. Version 2.2 reads the same way: its encoding 1 is UCS-2 with
// a mark, which UTF-16 covers. UTF-16 without a mark is big-endian when it begins with a zero
// byte and a non-zero one, else little-endian. A body whose encoding byte is unknown is taken
// whole, that byte included, as ISO-8859-1.
void ReadTextBody(std::string& out, std::string_view body, const platform::TCodePage& page = {});

// Reads a comment body. True when its description is empty (a byte-order mark alone counts as
// empty); `text`, when given, then receives the comment's text, decoded as ReadTextBody does. An
// unknown encoding byte reads as 0.
bool ReadCommentBody(std::string_view body, std::string* text,
                     const platform::TCodePage& page = {});

// Appends the body of a text frame holding UTF-8 `text`, for a tag of `version` (3 or 4).
// `latin1`: encoding 0 may hold characters above U+007F; when false it holds ASCII only.
void RenderTextBody(std::string& out, std::string_view text, int version, bool latin1 = true);

// Appends the body of a comment with language "eng", an empty description and `text`, for a tag
// of `version` (3 or 4); `latin1` as for RenderTextBody.
void RenderCommentBody(std::string& out, std::string_view text, int version, bool latin1 = true);

// Whether `body`, of a text frame or (`comment`) a comment, holds encoding 0 with a byte above
// 0x7F: legacy text a recode turns into Unicode.
bool HoldsLegacyText(std::string_view body, bool comment);
// Appends `body` (one HoldsLegacyText takes) read as a load reads it under `page` as a body in
// Unicode for a tag of
// `version` (2 to 4): UTF-16 with a mark in 2.2 and 2.3, UTF-8 in 2.4. A comment keeps its
// language; its description and its text are each converted.
void AppendRecodedBody(std::string& out, std::string_view body, bool comment, int version,
                       const platform::TCodePage& page);

}  // namespace id3v2
