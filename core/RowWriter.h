#pragma once
// Writing one grid row into the tags of a file, and the field rules that Update shares with it:
// the genre name turned back into its code, and the Track cell read as a whole number.
//
//   core::TRowWriter writer(list);
//   writer.Write("/music/a.mp3", 3);  // row 3 into both tags of the file

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/TrackList.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"

namespace core {

// The code of the GenreNames entry equal to `name` (same bytes, case and blanks count), or 255.
std::uint8_t GenreCodeOf(std::string_view name);

// Reads `text` as a signed 32-bit whole number: blanks (code 32 only) in front, an optional "+"
// or "-", then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X", and
// nothing after them. Decimal values must lie in the signed 32-bit range; hexadecimal ones may
// use all 32 bits and are read as two's complement ("$FFFFFFFF" is -1). The sign applies to
// either form. False for anything else.
bool TextToInt32(std::string_view text, std::int32_t& value);

// The byte a Track cell stores: 0 when the cell is no number or its value is below 1, else the
// value's low 8 bits (300 gives 44, 256 gives 0).
std::uint8_t TrackNumberOf(std::string_view cell);

// Sets every field an ID3v1 save writes from cells 1 to 7 of `row`: whole texts (the save cuts
// them to the trailer's widths), the genre name as its code.
void SetID3v1Fields(TID3v1& tag, const TTrackList& list, int row);
// Sets every field an ID3v2 save writes from cells 1 to 7 of `row`: whole texts, the genre as
// its text.
void SetID3v2Fields(TID3v2& tag, const TTrackList& list, int row);

// Writes rows of a track list into files through tag objects of its own, which keep their
// storage from one row to the next, in the list's code page.
class TRowWriter {
 public:
  explicit TRowWriter(const TTrackList& list) : list_(list) {}

  // Writes row `row` into both tags of `fileName`, the ID3v1 tag first. Each half runs only when
  // `fileName` names an existing file (a folder does not count) at that moment. A failed save is
  // not reported: the codecs leave the file as it was.
  void Write(const std::string& fileName, int row);
  // Plans the save of row `row` into one tag of `fileName` (an edit of nothing when it holds
  // that already). False when the file's tag cannot be planned (errno tells why, when a system
  // call failed).
  bool PlanID3v1(const std::string& fileName, int row, platform::TFileEdit& edit);
  bool PlanID3v2(const std::string& fileName, int row, platform::TFileEdit& edit);

  // How the writes are made durable: each before Write returns (the default), or TSync::Later
  // for files its caller flushes together (new copies, whose source stays whole).
  void SetSync(platform::TSync sync) { sync_ = sync; }

 private:
  const TTrackList& list_;
  TID3v1 id3v1_;
  TID3v2 id3v2_;
  platform::TSync sync_ = platform::TSync::Now;
};

}  // namespace core
