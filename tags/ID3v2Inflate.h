#pragma once
// zlib data inflated with a cap on what it may grow to, for the compressed frames of an ID3v2 tag.

#include <cstddef>
#include <string>
#include <string_view>

namespace id3v2 {

// The most a compressed frame inflates to for a load: 1 MiB. A frame is read for the text of a
// grid cell; a text of more than a mebibyte is no tag a person edits, and a fixed cap bounds the
// memory of a scan whatever a frame claims (zeros compress a thousandfold, so a cap by the
// frame's size would let a small frame take far more).
inline constexpr std::size_t kMaxInflated = 1024 * 1024;

// Inflates the zlib stream `data` into `out` (replacing its content). The stated sizes of a frame
// are not trusted: `out` grows with what actually inflates, up to `limit`. False, `out`
// unspecified, when the data is no whole zlib stream or inflates to more than `limit` bytes.
// Bytes after the end of the stream are ignored.
bool Inflate(std::string_view data, std::string& out, std::size_t limit = kMaxInflated);

}  // namespace id3v2
