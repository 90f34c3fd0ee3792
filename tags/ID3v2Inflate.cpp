#include "tags/ID3v2Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace id3v2 {

bool Inflate(std::string_view data, std::string& out, std::size_t limit) {
  if (data.size() > std::numeric_limits<uInt>::max()) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  // A first guess of four times the input, grown by doubling as the output fills.
  std::size_t size = std::min(limit, std::max<std::size_t>(256, data.size() * 4));
  bool ok = false;
  for (;;) {
    out.resize(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
    z.avail_out = static_cast<uInt>(size - z.total_out);
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
    // Room left but no end: the data ran out or is broken. No room left at the cap: too large.
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || z.avail_out != 0 || size == limit) break;
    size = size > limit / 2 ? limit : size * 2;
  }
  out.resize(ok ? z.total_out : 0);
  inflateEnd(&z);
  return ok;
}

}  // namespace id3v2
