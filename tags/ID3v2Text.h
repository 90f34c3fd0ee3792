#pragma once
// The bodies of the ID3v2 text frames and of the comment frame: decoded to the code page when a
// tag is read, rendered from it when a tag is written.
//
// Text frame body: encoding byte (0 Latin-1, 1 UTF-16 with a byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8), then the text. Comment body: encoding byte, language (3), short
// description ended by a zero character (one zero byte, two in UTF-16), then the text.
// Texts are in the ANSI code page (Windows-1252, see platform/CodePage.h); Latin-1 text is taken
// as its bytes. A written body has encoding byte 0 and holds the code-page bytes as they are.

#include <cstddef>
#include <string>
#include <string_view>

namespace id3v2 {

// A read takes at most this many bytes of a frame body.
inline constexpr std::size_t kMaxBodyRead = 250;

// The text of a text frame's body, decoded into `out` (a single-byte text in the storage `out`
// has). A body whose encoding byte is unknown is taken whole as single-byte text. `cut`: the body
// was cut off after kMaxBodyRead bytes, so a character split there is dropped, not shown as "?".
void ReadTextBody(std::string& out, std::string_view body, bool cut);

// Reads a comment body. True when its description is empty; `text`, when given, then receives
// the comment's text, decoded as ReadTextBody does. An unknown encoding byte reads as 0.
bool ReadCommentBody(std::string_view body, bool cut, std::string* text);

// Appends the body of a text frame holding `text`.
void RenderTextBody(std::string& out, std::string_view text);

// Appends the body of a comment with language "eng", an empty description and `text`.
void RenderCommentBody(std::string& out, std::string_view text);

}  // namespace id3v2
