#pragma once
// Tag bytes built by hand for scan fixtures: an ID3v1 trailer and a version 2.3 ID3v2 tag with
// Latin-1 text frames.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// A version 2.3 tag holding the given frames; "COMM" takes its text after language and an
// empty description.
inline std::string ID3v23Tag(const std::vector<std::pair<std::string, std::string>>& frames) {
  std::string body;
  for (const auto& [id, text] : frames) {
    std::string data =
        std::string(1, '\0') + (id == "COMM" ? std::string("eng") + '\0' : "") + text;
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
