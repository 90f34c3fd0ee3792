#include "core/PortableName.h"

#include <array>

namespace core {

namespace {

bool Replaced(unsigned char c) {
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case ';':
    case 0x7f:
      return true;
    default:
      return c < 0x20;
  }
}

void DropTrailingDotsAndBlanks(std::string& name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
}

bool IsDeviceName(std::string_view stem) {
  static constexpr std::array<std::string_view, 4> kPlain{"con", "prn", "aux", "nul"};
  const std::string folded = FoldedName(stem);
  for (std::string_view device : kPlain)
    if (folded == device) return true;
  return folded.size() == 4 && (folded.starts_with("com") || folded.starts_with("lpt")) &&
         folded[3] >= '1' && folded[3] <= '9';
}

// The length of the longest start of `text` of at most `bytes` bytes that ends at a character
// boundary: a cut never falls inside a UTF-8 sequence.
std::size_t CharacterBoundary(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text.size();
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return bytes;
}

}  // namespace

std::string PortableNamePart(std::string_view text) {
  std::string name(text);
  for (char& c : name)
    if (Replaced(static_cast<unsigned char>(c))) c = '_';
  DropTrailingDotsAndBlanks(name);
  return name;
}

std::string PortableName(std::string stem, std::string_view extension) {
  const std::size_t dot = stem.find('.');
  if (IsDeviceName(std::string_view(stem).substr(0, dot)))
    stem.insert(dot == std::string::npos ? stem.size() : dot, 1, '_');
  if (stem.size() + extension.size() > MaxNameBytes) {
    stem.resize(CharacterBoundary(stem, MaxNameBytes - extension.size()));
    // The cut may leave a dot or a blank at the end of a folder's name.
    if (extension.empty()) DropTrailingDotsAndBlanks(stem);
  }
  return stem.append(extension);
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace core
