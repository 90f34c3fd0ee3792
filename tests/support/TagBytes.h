#pragma once
// Tag bytes built by hand for scan fixtures: an ID3v1 trailer and a version 2.3 ID3v2 tag with
// Latin-1 or UTF-16 text frames.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Text.h"

namespace testing_support {

inline std::string Padded(const std::string& text, std::size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  return field;
}

// An ID3v1.1 trailer when `track` is above 0, else ID3v1.0.
inline std::string ID3v1Trailer(const std::string& title, const std::string& artist,
                                const std::string& album, const std::string& year,
                                const std::string& comment, int track, int genre) {
  std::string t =
      "TAG" + Padded(title, 30) + Padded(artist, 30) + Padded(album, 30) + Padded(year, 4);
  if (track > 0) {
    t += Padded(comment, 28) + '\0' + static_cast<char>(track);
  } else {
    t += Padded(comment, 30);
  }
  t += static_cast<char>(genre);
  return t;
}

// Well-formed UTF-8 `text` as UTF-16, little-endian, after its byte-order mark.
inline std::string Utf16WithBom(std::string_view text) {
  std::string out = "\xFF\xFE";
  auto unit = [&out](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  while (!text.empty()) {
    const platform::Utf8Char c = platform::ReadUtf8(text);
    text.remove_prefix(c.length);
    if (c.code < 0x10000) {
      unit(c.code);
    } else {
      unit(0xD800 + ((c.code - 0x10000) >> 10));
      unit(0xDC00 + ((c.code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// The encoding byte of a text frame, and how its texts are held.
enum class FrameText : char {
  Latin1 = 0,  // the bytes as given
  Utf16 = 1,   // given in UTF-8, written as Utf16WithBom
};

// A version 2.3 tag holding the given frames, every text in `encoding`; "COMM" takes its text
// after language and an empty description.
inline std::string ID3v23Tag(const std::vector<std::pair<std::string, std::string>>& frames,
                             FrameText encoding = FrameText::Latin1) {
  const bool utf16 = encoding == FrameText::Utf16;
  std::string body;
  for (const auto& [id, text] : frames) {
    std::string data(1, static_cast<char>(encoding));
    if (id == "COMM")
      data += "eng" + (utf16 ? Utf16WithBom("") + std::string(2, '\0') : std::string(1, '\0'));
    data += utf16 ? Utf16WithBom(text) : text;
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    body += id;
    body += static_cast<char>(n >> 24);
    body += static_cast<char>(n >> 16);
    body += static_cast<char>(n >> 8);
    body += static_cast<char>(n);
    body += std::string(2, '\0');
    body += data;
  }
  const std::uint32_t n = static_cast<std::uint32_t>(body.size());
  std::string header = "ID3";
  header += '\x03';
  header += '\0';
  header += '\0';
  header += static_cast<char>((n >> 21) & 0x7f);
  header += static_cast<char>((n >> 14) & 0x7f);
  header += static_cast<char>((n >> 7) & 0x7f);
  header += static_cast<char>(n & 0x7f);
  return header + body;
}

}  // namespace testing_support
