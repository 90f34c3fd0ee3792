#include "tags/ID3v2Text.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace id3v2 {

namespace {

bool IsUtf16(int encoding) { return encoding == 1 || encoding == 2; }

// Text bytes in `encoding` (0 to 3, 0 in `page`) decoded into `out`, replacing what it held.
void DecodeText(std::string& out, int encoding, std::string_view bytes,
                const platform::TCodePage& page) {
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
  } else if (page.IsDefault()) {
    platform::AppendLatin1AsUtf8(out, bytes);
  } else {
    page.AppendAsUtf8(out, bytes);
  }
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Appends `text` as the Unicode encoding `encoding` (1 or 3) holds it.
void AppendUnicode(std::string& out, std::string_view text, char encoding) {
  if (encoding == 3)
    platform::AppendValidUtf8(out, text);
  else
    platform::AppendUtf8AsUtf16LE(out, text);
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
void RenderText(std::string& out, std::string_view text, int version, bool comment,
                bool anyLatin1) {
  const bool latin1 = anyLatin1 ? platform::IsLatin1(text) : IsAscii(text);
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
  else
    AppendUnicode(out, text, encoding);
}

}  // namespace

void ReadTextBody(std::string& out, std::string_view body, const platform::TCodePage& page) {
  if (body.empty()) {
    out.clear();
    return;
  }
  const int encoding = static_cast<unsigned char>(body[0]);
  if (encoding > 3)
    DecodeText(out, 0, body, {});  // the trim of the field then removes a low encoding byte
  else
    DecodeText(out, encoding, body.substr(1), page);
}

bool ReadCommentBody(std::string_view body, std::string* text, const platform::TCodePage& page) {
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
    DecodeText(*text, encoding, after, page);
  }
  return true;
}

void RenderTextBody(std::string& out, std::string_view text, int version, bool latin1) {
  RenderText(out, text, version, false, latin1);
}

void RenderCommentBody(std::string& out, std::string_view text, int version, bool latin1) {
  RenderText(out, text, version, true, latin1);
}

bool HoldsLegacyText(std::string_view body, bool comment) {
  if (body.empty() || body[0] != 0) return false;
  return !IsAscii(body.substr(comment ? std::min<std::size_t>(4, body.size()) : 1));
}

void AppendRecodedBody(std::string& out, std::string_view body, bool comment, int version,
                       const platform::TCodePage& page) {
  const char encoding = version == 4 ? 3 : 1;
  out.push_back(encoding);
  body.remove_prefix(1);
  std::string text;
  if (comment) {
    const std::string_view language = body.substr(0, std::min<std::size_t>(3, body.size()));
    out.append(language);
    out.append(3 - language.size(), ' ');
    body.remove_prefix(language.size());
    const std::size_t end = body.find('\0');
    DecodeText(text, 0, body.substr(0, end), page);
    AppendUnicode(out, text, encoding);
    out.append(encoding == 3 ? 1 : 2, '\0');
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
  }
  DecodeText(text, 0, body, page);  // as a load shows it
  AppendUnicode(out, text, encoding);
}

}  // namespace id3v2
