#include "tags/ID3v2Text.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace id3v2 {

namespace {

bool IsUtf16(int encoding) { return encoding == 1 || encoding == 2; }

// Text bytes in `encoding` (0 to 3) decoded into `out`, replacing what it held.
void DecodeText(std::string& out, int encoding, std::string_view bytes) {
  out.clear();
  if (IsUtf16(encoding)) {
    // Some writers end a UTF-16 text with a single zero byte: half a terminator, not a character.
    if (bytes.size() % 2 != 0 && bytes.back() == '\0') bytes.remove_suffix(1);
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool big = encoding == 2 || (bytes.size() >= 2 && ((byte(0) == 0xFE && byte(1) == 0xFF) ||
                                                             (byte(0) == 0 && byte(1) != 0)));
    platform::AppendUtf16AsUtf8(out, bytes, big);
  } else if (encoding == 3) {
    platform::AppendValidUtf8(out, bytes);
  } else {
    platform::AppendLatin1AsUtf8(out, bytes);
  }
}

// Whether text bytes in `encoding` decode to nothing: none at all, or in UTF-16 byte-order marks
// alone.
bool IsEmptyText(int encoding, std::string_view bytes) {
  if (!IsUtf16(encoding) || bytes.size() % 2 != 0) return bytes.empty();
  for (std::size_t k = 0; k < bytes.size(); k += 2) {
    const std::string_view unit = bytes.substr(k, 2);
    if (unit != "\xFF\xFE" && unit != "\xFE\xFF") return false;
  }
  return true;
}

// Appends the encoding byte and `text` in the encoding a frame of `version` takes for it; for a
// `comment`, the language and an empty description with its end go between them.
void RenderText(std::string& out, std::string_view text, int version, bool comment) {
  const bool latin1 = platform::IsLatin1(text);
  const char encoding = latin1 ? 0 : version == 4 ? 3 : 1;
  out.push_back(encoding);
  if (comment) {
    out.append("eng", 3);
    // The empty description: its end alone, after a byte-order mark in UTF-16.
    if (encoding == 1)
      out.append("\xFF\xFE\0\0", 4);
    else
      out.push_back('\0');
  }
  if (latin1)
    platform::AppendUtf8AsLatin1(out, text);
  else if (encoding == 3)
    platform::AppendValidUtf8(out, text);
  else
    platform::AppendUtf8AsUtf16LE(out, text);
}

}  // namespace

void ReadTextBody(std::string& out, std::string_view body) {
  if (body.empty()) {
    out.clear();
    return;
  }
  const int encoding = static_cast<unsigned char>(body[0]);
  if (encoding > 3)
    DecodeText(out, 0, body);  // the trim of the field then removes a low encoding byte
  else
    DecodeText(out, encoding, body.substr(1));
}

bool ReadCommentBody(std::string_view body, std::string* text) {
  if (body.empty()) {
    if (text) text->clear();
    return true;
  }
  int encoding = static_cast<unsigned char>(body[0]);
  if (encoding > 3) encoding = 0;
  std::string_view rest = body.substr(std::min<std::size_t>(4, body.size()));  // after language
  std::size_t end = std::string_view::npos;
  if (IsUtf16(encoding)) {
    for (std::size_t k = 0; k + 1 < rest.size(); k += 2)
      if (rest[k] == 0 && rest[k + 1] == 0) {
        end = k;
        break;
      }
  } else {
    end = rest.find('\0');
  }
  if (!IsEmptyText(encoding, rest.substr(0, end))) return false;
  if (text) {
    std::string_view after;
    if (end != std::string_view::npos) after = rest.substr(end + (IsUtf16(encoding) ? 2 : 1));
    DecodeText(*text, encoding, after);
  }
  return true;
}

void RenderTextBody(std::string& out, std::string_view text, int version) {
  RenderText(out, text, version, false);
}

void RenderCommentBody(std::string& out, std::string_view text, int version) {
  RenderText(out, text, version, true);
}

}  // namespace id3v2
