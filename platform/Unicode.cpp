/*
 * Conversions between UTF-8, Latin-1 and UTF-16, each appending to an output string. The input is
 * walked with AsciiRun, which passes ASCII a word at a time, and with ReadUtf8 for the rest;
 * ForEachCharacter joins the two for the encoders, giving U+FFFD for each ill-formed part.
 */
#include "platform/Unicode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Text.h"

namespace platform {

namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The length of the run of ASCII bytes that begins `text`, eight bytes at a time while no byte
// of them has its top bit set: tag text is mostly ASCII.
std::size_t AsciiRun(std::string_view text) {
  std::size_t i = 0;
  for (std::uint64_t word; text.size() - i >= sizeof word; i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    // The mask tests the top bit of all eight bytes at once; the byte loop then finds where the
    // run ends within the word that stopped it.
    if (word & 0x8080808080808080u) break;
  }
  while (i < text.size() && IsAscii(text[i])) ++i;
  return i;
}

// Calls `visit` with each character of UTF-8 `text`, U+FFFD for each ill-formed part, and with
// each run of ASCII bytes as a whole, for a caller that copies those as they are.
template <typename Character, typename AsciiText>
void ForEachCharacter(std::string_view text, Character visit, AsciiText visitAscii) {
  while (!text.empty()) {
    if (const std::size_t run = AsciiRun(text); run > 0) {
      visitAscii(text.substr(0, run));
      text.remove_prefix(run);
      continue;
    }
    const Utf8Char c = ReadUtf8(text);
    visit(c.valid ? c.code : kReplacementCharacter);
    text.remove_prefix(c.length);
  }
}

void AppendUnit(std::string& out, char32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

// The length follows from the value: 0xE9 gives C3 A9, and U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, sizeof bytes);
  } else if (c < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (c >> 12)),
                          static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, sizeof bytes);
  } else {
    const char bytes[] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, sizeof bytes);
  }
}

void AppendValidUtf8(std::string& out, std::string_view text) {
  // Well-formed sequences are copied a run at a time, not character by character.
  std::size_t good = 0;  // the length of the well-formed part not yet copied
  while (good < text.size()) {
    if (const std::size_t run = AsciiRun(text.substr(good)); run > 0) {
      good += run;
      continue;
    }
    const Utf8Char c = ReadUtf8(text.substr(good));
    if (c.valid) {
      good += c.length;
      continue;
    }
    // At an ill-formed part the well-formed prefix goes out in one append, one U+FFFD replaces the
    // part's c.length bytes, and the scan restarts after it; the final append copies the tail.
    out.append(text.substr(0, good));
    AppendUtf8(out, kReplacementCharacter);
    text.remove_prefix(good + c.length);
    good = 0;
  }
  out.append(text);
}

void AppendLatin1AsUtf8(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t run = AsciiRun(bytes);
    out.append(bytes.substr(0, run));
    bytes.remove_prefix(run);
    if (bytes.empty()) break;
    // A byte from 0x80 up is the code point of that value: 0xE9 becomes C3 A9.
    AppendUtf8(out, static_cast<unsigned char>(bytes[0]));
    bytes.remove_prefix(1);
  }
}

void AppendUtf16AsUtf8(std::string& out, std::string_view bytes, bool bigEndian) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    const char32_t a = p[2 * k], b = p[2 * k + 1];
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    // A byte order mark is dropped wherever it stands; a swapped one (0xFFFE as read) flips the
    // byte order for the units after it.
    if (u == 0xFEFF) continue;
    if (u == 0xFFFE) {
      bigEndian = !bigEndian;
      continue;
    }
    if (u < 0xD800 || u > 0xDFFF) {
      AppendUtf8(out, u);
      continue;
    }
    // A high surrogate takes the next unit only when that one is a low surrogate: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A lone surrogate becomes U+FFFD.
    const char32_t v = u <= 0xDBFF && k + 1 < units ? unit(k + 1) : 0;
    if (v >= 0xDC00 && v <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
      ++k;
    } else {
      AppendUtf8(out, kReplacementCharacter);
    }
  }
  // An odd last byte makes no unit and becomes one U+FFFD.
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacementCharacter);
}

bool IsLatin1(std::string_view text) {
  while (!text.empty()) {
    text.remove_prefix(AsciiRun(text));
    if (text.empty()) break;
    const Utf8Char c = ReadUtf8(text);
    if (!c.valid || c.code > 0xFF) return false;
    text.remove_prefix(c.length);
  }
  return true;
}

void AppendUtf8AsLatin1(std::string& out, std::string_view text) {
  // Each character is kept as its low byte, so only text that IsLatin1 accepts converts unchanged;
  // an ill-formed part gives 0xFD, the low byte of U+FFFD.
  ForEachCharacter(
      text, [&](char32_t c) { out.push_back(static_cast<char>(c)); },
      [&](std::string_view ascii) { out.append(ascii); });
}

void AppendUtf8AsUtf16LE(std::string& out, std::string_view text) {
  // FF FE is the little-endian byte order mark; characters from U+10000 go out as surrogate pairs,
  // U+1F600 as D83D DE00.
  out.append("\xFF\xFE", 2);
  auto append = [&](char32_t c) {
    if (c < 0x10000) {
      AppendUnit(out, c);
    } else {
      AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
      AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  };
  ForEachCharacter(text, append, [&](std::string_view ascii) {
    for (char c : ascii) AppendUnit(out, static_cast<unsigned char>(c));
  });
}

}  // namespace platform
