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
  const core::TCellViews cells = list.Row(row);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) out += '\t';
    const std::string_view cell = cells[c];
    // Most cells hold no byte to escape: those are copied whole, in one step.
    if (std::none_of(cell.begin(), cell.end(), [](char byte) { return IsEscaped(byte); }))
      out.append(cell);
    else
      AppendEscaped(out, cell);
  }
  out += '\n';
}

TRowFileReader::TRowFileReader(core::TTrackList& list) : list_(list) { list_.ClearRows(); }

bool TRowFileReader::Read(std::string_view bytes) {
  while (!refused_) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      partial_.append(bytes);
      break;
    }
    if (partial_.empty()) {
      TakeLine(bytes.substr(0, end));
    } else {
      partial_.append(bytes.substr(0, end));
      TakeLine(partial_);
      partial_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
  return !refused_;
}

bool TRowFileReader::End() {
  // A newline ends the last line; bytes after it are one more line, and an empty file is a
  // first line without the header.
  if (!refused_ && (!partial_.empty() || lines_ == 0)) TakeLine(partial_);
  partial_.clear();
  return !refused_;
}

bool TRowFileReader::Refuse(std::string problem) {
  error_ = {lines_, std::move(problem)};
  refused_ = true;
  list_.ClearRows();
  return false;
}

bool TRowFileReader::TakeLine(std::string_view line) {
  ++lines_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (lines_ == 1) {
    if (line != HeaderLine()) return Refuse("the first line is not the header line scan prints");
    return true;
  }
  int col = 0;
  std::size_t cellStart = 0;
  while (true) {
    std::size_t cellEnd = line.find('\t', cellStart);
    if (cellEnd == std::string_view::npos) cellEnd = line.size();
    if (col < core::ColCount) {
      std::string& cell = row_[static_cast<std::size_t>(col)];
      std::string bad;
      if (!UnescapeTo(line.substr(cellStart, cellEnd - cellStart), cell, &bad))
        return Refuse("bad escape \"" + bad + "\" in the " + ColumnName(col) + " cell");
      if (IsTextColumn(col) && !platform::IsUtf8(cell))
        return Refuse("the " + ColumnName(col) + " cell is not UTF-8");
    }
    ++col;
    if (cellEnd == line.size()) break;
    cellStart = cellEnd + 1;
  }
  if (col != core::ColCount)
    return Refuse(std::to_string(col) + (col == 1 ? " cell" : " cells") + " instead of " +
                  std::to_string(core::ColCount));
  list_.AddRow(row_);
  return true;
}

bool ParseRowFile(std::string_view bytes, core::TTrackList& list, TRowFileError& error) {
  TRowFileReader reader(list);
  const bool read = reader.Read(bytes) && reader.End();
  if (!read) error = reader.Error();
  return read;
}

}  // namespace cli
