/*
 * Escaping looks each byte up in a table that marks the five escaped bytes, and AppendEscaped
 * copies each run of plain bytes in one append. UnescapeTo finds each backslash and maps its
 * following letter back to the byte, stopping at the first bad escape; Unescape wraps it.
 */
#include "cli/Escapes.h"

#include <array>

namespace cli {

namespace {

// The letter that follows the backslash for each byte written as an escape; 0 for the others.
constexpr std::array<char, 256> kEscapeLetters = [] {
  // Value-initialised, so every unlisted byte maps to 0, meaning "copy as is".
  std::array<char, 256> letters{};
  letters['\\'] = '\\';
  letters['\t'] = 't';
  letters['\n'] = 'n';
  letters['\r'] = 'r';
  // The zero byte maps to the letter '0', which is non-zero, so it still counts as escaped.
  letters[0] = '0';
  return letters;
}();

}  // namespace

void AppendEscaped(std::string& out, std::string_view cell) {
  std::size_t plain = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // The cast keeps bytes above 127 at indices 128 to 255 instead of negative ones.
    const char letter = kEscapeLetters[static_cast<unsigned char>(cell[i])];
    if (letter == 0) continue;
    // For "a\tb": at i=1 this appends "a", then "\t" follows, plain becomes 2, and the final
    // append adds "b".
    out.append(cell.substr(plain, i - plain));
    out += '\\';
    out += letter;
    plain = i + 1;
  }
  out.append(cell.substr(plain));
}

std::string Escape(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  AppendEscaped(out, cell);
  return out;
}

std::optional<std::string> Unescape(std::string_view text, std::string* bad) {
  std::string out;
  if (!UnescapeTo(text, out, bad)) return std::nullopt;
  return out;
}

bool UnescapeTo(std::string_view text, std::string& out, std::string* bad) {
  out.clear();
  std::size_t plain = 0;  // start of the bytes not yet copied
  // Searching on from `plain` skips an escape's second byte, so "\\\\" reads as one backslash.
  for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', plain)) {
    out.append(text.substr(plain, i - plain));
    if (i + 1 == text.size()) {
      if (bad) bad->assign(1, '\\');
      return false;
    }
    switch (text[i + 1]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        out += '\0';
        break;
      default:
        if (bad) *bad = {'\\', text[i + 1]};
        return false;
    }
    plain = i + 2;
  }
  out.append(text.substr(plain));
  return true;
}

}  // namespace cli
