#include "cli/RowFile.h"

#include <array>
#include <cstdint>

#include "cli/Escapes.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

namespace cli {

namespace {

// Text cells go out as UTF-8 and are read back from it; file-system bytes go as they are.
bool IsTextColumn(int col) { return core::CellEncoding(col) != core::TCellEncoding::FileSystem; }

// The column's title in the header line.
std::string ColumnName(int col) { return col == 0 ? "#" : core::ColumnTitles[col]; }

// True when `text` is well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) { return platform::IsUtf8(text); }

// Bytes a text cell cannot copy as they are: the escaped ones and those above 0x7F.
constexpr std::array<bool, 256> kSpecialInText = [] {
  std::array<bool, 256> special{};
  for (int b = 0x80; b < 0x100; ++b) special[b] = true;
  for (unsigned char b : {'\\', '\t', '\n', '\r', '\0'}) special[b] = true;
  return special;
}();

// Appends a code-page text as UTF-8 with the row file's escapes, in one pass. Escaping and
// converting commute: the escaped bytes are ASCII and no UTF-8 sequence of a byte above 0x7F
// holds one, so this equals AppendEscaped of AppendAnsiAsUtf8.
void AppendTextCell(std::string& out, std::string_view cell) {
  std::size_t plain = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (!kSpecialInText[static_cast<unsigned char>(cell[i])]) continue;
    out.append(cell.substr(plain, i - plain));
    if (static_cast<unsigned char>(cell[i]) >= 0x80)
      platform::AppendAnsiAsUtf8(out, cell.substr(i, 1));
    else
      AppendEscaped(out, cell.substr(i, 1));
    plain = i + 1;
  }
  out.append(cell.substr(plain));
}

}  // namespace

std::string HeaderLine() {
  std::string line = ColumnName(0);
  for (int c = 1; c < core::ColCount; ++c) line += '\t' + ColumnName(c);
  return line;
}

void AppendRowLine(std::string& out, const core::TTrackList& list, int row) {
  for (int c = 0; c < core::ColCount; ++c) {
    if (c > 0) out += '\t';
    const std::string& cell = list.Cell(c, row);
    if (IsTextColumn(c))
      AppendTextCell(out, cell);
    else
      AppendEscaped(out, cell);
  }
  out += '\n';
}

bool ParseRowFile(std::string_view bytes, std::vector<core::TTrackList::TRow>& rows,
                  TRowFileError& error) {
  rows.clear();
  std::size_t lineNumber = 0;
  auto fail = [&](std::string problem) {
    error = {lineNumber, std::move(problem)};
    rows.clear();
    return false;
  };
  const std::string header = HeaderLine();
  std::size_t start = 0;
  while (start < bytes.size() || lineNumber == 0) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (lineNumber == 1) {
      if (line != header) return fail("the first line is not the header line scan prints");
      continue;
    }
    if (rows.size() == static_cast<std::size_t>(core::LastRow))
      return fail("more than " + std::to_string(core::LastRow) + " rows");

    core::TTrackList::TRow row;
    int col = 0;
    std::size_t cellStart = 0;
    while (true) {
      std::size_t cellEnd = line.find('\t', cellStart);
      if (cellEnd == std::string_view::npos) cellEnd = line.size();
      if (col < core::ColCount) {
        const std::string_view escaped = line.substr(cellStart, cellEnd - cellStart);
        std::string bad;
        std::optional<std::string> cell = Unescape(escaped, &bad);
        if (!cell) return fail("bad escape \"" + bad + "\" in the " + ColumnName(col) + " cell");
        if (IsTextColumn(col)) {
          if (!IsUtf8(*cell)) return fail("the " + ColumnName(col) + " cell is not UTF-8");
          *cell = platform::Utf8ToAnsi(*cell);
        }
        row[static_cast<std::size_t>(col)] = std::move(*cell);
      }
      ++col;
      if (cellEnd == line.size()) break;
      cellStart = cellEnd + 1;
    }
    if (col != core::ColCount)
      return fail(std::to_string(col) + (col == 1 ? " cell" : " cells") + " instead of " +
                  std::to_string(core::ColCount));
    rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace cli
