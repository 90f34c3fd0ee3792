#include "cli/RowFile.h"

#include <algorithm>

#include "cli/Escapes.h"
#include "platform/Text.h"

namespace cli {

namespace {

// Text cells (UTF-8) must be well-formed UTF-8 when read back; file-system bytes may be anything.
bool IsTextColumn(int col) { return core::CellEncoding(col) != core::TCellEncoding::FileSystem; }

// The column's title in the header line.
std::string ColumnName(int col) { return col == 0 ? "#" : core::ColumnTitles[col]; }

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
    // Most cells hold no byte to escape: those are copied whole, in one step.
    if (std::none_of(cell.begin(), cell.end(), [](char byte) { return IsEscaped(byte); }))
      out.append(cell);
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
        if (IsTextColumn(col) && !platform::IsUtf8(*cell))
          return fail("the " + ColumnName(col) + " cell is not UTF-8");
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
