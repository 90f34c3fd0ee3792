/*
 * Stores each row as a compact record in large, append-only blocks and reads its cells back.
 * Encode and Append(cells) both size a record with RecordSize and fill it with PutCells, so a
 * record made by Encode is byte for byte what a direct Append would store. Reserve hands out room
 * at the end of the last block and opens a new block when the record does not fit. Readers start
 * at a record's first byte and step from cell to cell with TakeLength, because a record stores no
 * total length.
 */
#include "core/RowStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace core {

namespace {

// One byte per 7 bits of the length: 127 takes 1 byte, 128 takes 2, 16384 takes 3.
std::size_t LengthSize(std::size_t length) {
  std::size_t size = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++size;
  }
  return size;
}

// For example, 300 is written as 0xAC and then 0x02: the low 7 bits come first, with the high bit
// set on every byte but the last.
char* PutLength(char* out, std::size_t length) {
  while (length >= 0x80) {
    *out++ = static_cast<char>((length & 0x7F) | 0x80);
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  return out;
}

// Reads the length at `in` and moves `in` past it.
std::size_t TakeLength(const char*& in) {
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*in++);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return length;
  }
}

// This must equal exactly what PutCells writes, since Reserve sets aside just this many bytes.
std::size_t RecordSize(const TCellViews& cells) {
  std::size_t size = 0;
  for (std::string_view cell : cells) size += LengthSize(cell.size()) + cell.size();
  return size;
}

char* PutCells(char* out, const TCellViews& cells) {
  for (std::string_view cell : cells) {
    out = PutLength(out, cell.size());
    // The copy is skipped for an empty cell, whose view may hold a null pointer that memcpy must
    // not be given.
    if (!cell.empty()) std::memcpy(out, cell.data(), cell.size());
    out += cell.size();
  }
  return out;
}

}  // namespace

void TRowStore::Encode(const TCellViews& cells, std::string& record) {
  record.resize(RecordSize(cells));
  PutCells(record.data(), cells);
}

TRowStore::TRef TRowStore::Reserve(std::size_t size) {
  // When the record does not fit, the unused tail of the old block is left empty for good.
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
    if (blocks_.size() >= kNoBlock) throw std::length_error("track list too large");
    TBlock block;
    // A record longer than 1 MiB gets a block of exactly its own size.
    block.size = std::max(size, kBlockSize);
    // Left uninitialised: the pages are touched only as records fill them.
    block.bytes = std::make_unique_for_overwrite<char[]>(block.size);
    blocks_.push_back(std::move(block));
  }
  TBlock& last = blocks_.back();
  const TRef ref{static_cast<std::uint32_t>(blocks_.size() - 1),
                 static_cast<std::uint32_t>(last.used)};
  last.used += size;
  bytes_ += size;
  return ref;
}

TRowStore::TRef TRowStore::Append(std::string_view record) {
  const TRef ref = Reserve(record.size());
  std::memcpy(At(ref), record.data(), record.size());
  return ref;
}

TRowStore::TRef TRowStore::Append(const TCellViews& cells) {
  const TRef ref = Reserve(RecordSize(cells));
  PutCells(At(ref), cells);
  return ref;
}

std::string_view TRowStore::Record(TRef ref) const {
  const char* const start = At(ref);
  const char* in = start;
  // The record's end is found by stepping over all ColCount lengths and their bytes.
  for (int c = 0; c < ColCount; ++c) in += TakeLength(in);
  return {start, static_cast<std::size_t>(in - start)};
}

std::string_view TRowStore::Cell(TRef ref, int col) const {
  const char* in = At(ref);
  // Every cell before `col` is walked over, so the cost grows with the column number.
  for (int c = 0;; ++c) {
    const std::size_t length = TakeLength(in);
    if (c == col) return {in, length};
    in += length;
  }
}

TCellViews TRowStore::Cells(TRef ref) const {
  TCellViews cells;
  const char* in = At(ref);
  for (std::string_view& cell : cells) {
    const std::size_t length = TakeLength(in);
    cell = {in, length};
    in += length;
  }
  return cells;
}

}  // namespace core
