#pragma once
// Builders of ID3v2 bytes for the tag tests, written from the tag layout independently of
// tags/ID3v2.cpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "Iconv.h"
#include "TestFiles.h"

namespace id3test {

// Half a second of MPEG audio without any tag.
inline std::string Audio() {
  return testing_support::ReadFile(std::string(TESSALINE_FIXTURES_DIR) + "/tone.mp3");
}

inline std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

inline std::string Synchsafe(std::uint32_t v) {
  return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
          static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// The length of the ID3v2 tag `bytes` begin with, by its header; 0 when they begin with none.
inline std::size_t TagSizeAt(const std::string& bytes) {
  if (bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0) return 0;
  std::size_t length = 10;
  for (int i = 6; i < 10; ++i)
    length += static_cast<std::size_t>(static_cast<unsigned char>(bytes[i]) & 0x7F)
              << (7 * (9 - i));
  return length;
}

// `bytes` with the zero padding of the ID3v2 tag they begin with taken out and the header's size
// made to say `tagSize`, the tag's size without padding: a saved file compared with the tag it
// should hold, whatever padding the save gave it. `bytes` as they are when the tag's bytes past
// `tagSize` are not all zero.
inline std::string WithoutPadding(const std::string& bytes, std::size_t tagSize) {
  if (bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0 || tagSize < 10) return bytes;
  std::size_t length = 10;
  for (int i = 6; i < 10; ++i)
    length += static_cast<std::size_t>(static_cast<unsigned char>(bytes[i]) & 0x7F)
              << (7 * (9 - i));
  if (length < tagSize || length > bytes.size()) return bytes;
  const std::size_t nonZero = bytes.find_first_not_of('\0', tagSize);
  if (nonZero != std::string::npos && nonZero < length) return bytes;
  std::string out = bytes.substr(0, tagSize) + bytes.substr(length);
  out.replace(6, 4, Synchsafe(static_cast<std::uint32_t>(tagSize - 10)));
  return out;
}

// `bytes` unsynchronised: a 00 after every FF (more than a writer needs, and as valid).
inline std::string Unsync(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    out += c;
    if (c == '\xFF') out += '\0';
  }
  return out;
}

// A frame of a version 2, 3 or 4 tag.
inline std::string Frame(int version, std::string_view id, const std::string& body,
                         std::uint8_t status = 0, std::uint8_t format = 0) {
  std::string f(id);
  if (version == 2) return f + Be32(static_cast<std::uint32_t>(body.size())).substr(1) + body;
  f += version == 4 ? Synchsafe(static_cast<std::uint32_t>(body.size()))
                    : Be32(static_cast<std::uint32_t>(body.size()));
  f.push_back(static_cast<char>(status));
  f.push_back(static_cast<char>(format));
  return f + body;
}

inline std::string Frame3(std::string_view id, const std::string& body) {
  return Frame(3, id, body);
}

// UTF-8 text as UTF-16 little-endian, by glibc's converter (no byte-order mark).
inline std::string Utf16Le(const std::string& utf8) {
  return testing_support::Iconv(utf8, "UTF-16LE", "UTF-8");
}

// A text frame body: encoding byte, then the text bytes.
inline std::string Text(const std::string& bytes, char encoding = 0) { return encoding + bytes; }

// A comment body: encoding byte, "eng", description, terminator, text (single-byte encodings).
inline std::string Comm(const std::string& description, const std::string& text,
                        char encoding = 0) {
  return encoding + std::string("eng") + description + std::string(1, '\0') + text;
}

inline std::string Header(int version, std::uint32_t size, std::uint8_t flags = 0) {
  return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
         Synchsafe(size);
}

// A whole tag around `frames`, its size counting them.
inline std::string Tag(int version, const std::string& frames, std::uint8_t flags = 0) {
  return Header(version, static_cast<std::uint32_t>(frames.size()), flags) + frames;
}

// A whole 2.4 tag around `frames` with a footer: header flag 0x10 (and `flags`), and after the
// frames "3DI" and the header's other seven bytes.
inline std::string FooterTag(const std::string& frames, std::uint8_t flags = 0) {
  const std::string header = Header(4, static_cast<std::uint32_t>(frames.size()), flags | 0x10);
  return header + frames + "3DI" + header.substr(3);
}

}  // namespace id3test
