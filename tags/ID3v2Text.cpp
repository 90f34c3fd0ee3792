#include "tags/ID3v2Text.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace id3v2 {

namespace {

bool IsUtf16(int encoding) { return encoding == 1 || encoding == 2; }

// Text bytes in `encoding` (0 to 3) to the code page. `cut` as for ReadTextBody.
std::string DecodeText(int encoding, std::string_view bytes, bool cut) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (IsUtf16(encoding)) {
    // Without a byte-order mark, a text that begins with a zero byte is taken as big-endian.
    bool big = encoding == 2 || (bytes.size() >= 2 && ((byte(0) == 0xFE && byte(1) == 0xFF) ||
                                                       (byte(0) == 0 && byte(1) != 0)));
    if (cut) {
      // An odd last byte, and a high surrogate whose pair was cut off, go.
      bytes = bytes.substr(0, bytes.size() & ~std::size_t{1});
      std::size_t n = bytes.size();
      if (n >= 2 && (byte(n - (big ? 2 : 1)) & 0xFC) == 0xD8) bytes.remove_suffix(2);
    }
    return platform::Utf16ToAnsi(bytes, big);
  }
  if (encoding == 3) {
    if (cut) bytes = bytes.substr(0, platform::Utf8WholeLength(bytes));
    return platform::Utf8ToAnsi(std::string(bytes));
  }
  return std::string(bytes);
}

// DecodeText into `out`; single-byte text is copied into the storage `out` already has.
void DecodeTextInto(std::string& out, int encoding, std::string_view bytes, bool cut) {
  if (encoding == 0)
    out.assign(bytes);
  else
    out = DecodeText(encoding, bytes, cut);
}

}  // namespace

void ReadTextBody(std::string& out, std::string_view body, bool cut) {
  if (body.empty()) {
    out.clear();
    return;
  }
  // An unknown encoding byte stays in the text; the trim of the field then removes a low one.
  int encoding = static_cast<unsigned char>(body[0]);
  if (encoding > 3)
    out.assign(body);
  else
    DecodeTextInto(out, encoding, body.substr(1), cut);
}

bool ReadCommentBody(std::string_view body, bool cut, std::string* text) {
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
  // A description of a byte-order mark alone is empty too.
  std::string_view description = rest.substr(0, end);
  if (!DecodeText(encoding, description, false).empty()) return false;
  if (text) {
    std::string_view after;
    if (end != std::string_view::npos) after = rest.substr(end + (IsUtf16(encoding) ? 2 : 1));
    DecodeTextInto(*text, encoding, after, cut);
  }
  return true;
}

void RenderTextBody(std::string& out, std::string_view text) {
  out.push_back('\0');  // encoding
  out.append(text);
}

void RenderCommentBody(std::string& out, std::string_view text) {
  out.append("\0eng\0", 5);  // encoding, language, empty description and its end
  out.append(text);
}

}  // namespace id3v2
