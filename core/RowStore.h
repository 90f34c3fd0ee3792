#pragma once
// The storage under the track list: each row's 11 cells as one record in an arena of large
// blocks, so a row costs its bytes and a few more, and no cell is a heap allocation of its own.
//
// A record holds the cells in column order, each as its length (an unsigned LEB128 number: 7 bits
// a byte, low bits first, the high bit set on every byte but the last) followed by its bytes; an
// empty cell takes one byte. Records are only ever appended, so a record, and every view into it,
// stays valid for as long as the store is neither cleared nor destroyed. The track list drops
// the records it no longer needs by copying the live ones into a fresh store.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Columns.h"

namespace core {

// The 11 cells of a row, column 0 first.
using TCellViews = std::array<std::string_view, ColCount>;

class TRowStore {
 public:
  // Where a record lies. The default one stands for no record.
  struct TRef {
    std::uint32_t block = kNoBlock;
    std::uint32_t offset = 0;
    bool Valid() const { return block != kNoBlock; }
    friend bool operator==(TRef, TRef) = default;
  };

  TRowStore() = default;
  TRowStore(TRowStore&&) noexcept = default;
  TRowStore& operator=(TRowStore&&) noexcept = default;

  // The record of `cells`, as Append stores it.
  static void Encode(const TCellViews& cells, std::string& record);
  // Appends a record made by Encode (or read by Record) and tells where it lies.
  TRef Append(std::string_view record);
  // Encodes `cells` straight into the store.
  TRef Append(const TCellViews& cells);

  // The bytes of the record at `ref` (a valid one).
  std::string_view Record(TRef ref) const;
  // Cell `col` (0 to 10) of the record at `ref` (a valid one).
  std::string_view Cell(TRef ref, int col) const;
  // All 11 cells of the record at `ref` (a valid one).
  TCellViews Cells(TRef ref) const;

  // Bytes of all records appended.
  std::size_t Bytes() const { return bytes_; }

 private:
  static constexpr std::uint32_t kNoBlock = UINT32_MAX;
  // Records go into blocks of this size; a longer record gets a block of its own.
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  struct TBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  // Room for `size` bytes at the end of the last block, or in a new one.
  TRef Reserve(std::size_t size);
  char* At(TRef ref) { return blocks_[ref.block].bytes.get() + ref.offset; }
  const char* At(TRef ref) const { return blocks_[ref.block].bytes.get() + ref.offset; }

  std::vector<TBlock> blocks_;
  std::size_t bytes_ = 0;
};

}  // namespace core
