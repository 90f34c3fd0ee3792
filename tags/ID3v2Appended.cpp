/*
 * Finds a 2.4 tag appended at the end of a file and turns a rendered tag into one. The search
 * reads the last bytes once, steps back over an ID3v1 trailer, and rebuilds the header that the
 * footer repeats. It accepts the tag only when the bytes at the offset its size gives match that
 * header.
 */
#include "tags/ID3v2Appended.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"
#include "tags/ID3v2Frame.h"
#include "tags/ID3v2Layout.h"

namespace id3v2 {

namespace {

constexpr std::int64_t kFooterSize = TagHeader::kSize;
constexpr std::int64_t kTrailerSize = 128;

}  // namespace

AppendedTag FindAppendedTag(const platform::File& file, std::int64_t fileSize,
                            std::int64_t notBefore) {
  // The last bytes hold both the trailer's "TAG" and the footer before it.
  unsigned char tail[kTrailerSize + kFooterSize];
  const std::int64_t tailSize = std::min<std::int64_t>(fileSize, sizeof tail);
  if (tailSize < kFooterSize) return {};
  const std::int64_t tailAt = fileSize - tailSize;
  if (!file.ReadExactAt(tailAt, tail, static_cast<std::size_t>(tailSize))) return {};
  const unsigned char* end = tail + tailSize;
  if (tailSize >= kTrailerSize && std::memcmp(end - kTrailerSize, "TAG", 3) == 0) {
    // A file of 128 to 137 bytes that ends in a trailer has no room for a footer before it, so
    // there is no tag.
    if (tailSize < kTrailerSize + kFooterSize) return {};
    end -= kTrailerSize;
  }
  const unsigned char* footer = end - kFooterSize;
  // The footer reads as a header but for its mark.
  unsigned char bytes[TagHeader::kSize];
  std::memcpy(bytes, "ID3", 3);
  std::memcpy(bytes + 3, footer + 3, sizeof bytes - 3);
  TagHeader header;
  if (std::memcmp(footer, "3DI", 3) != 0 || !header.Parse(bytes) || !header.HasFooter() ||
      header.BodySize < 0)
    return {};
  // The offset is the footer's end in the file minus the tag's whole length: with no trailer, a
  // 1000-byte file and a length of 110 put the header at 890.
  const AppendedTag found{tailAt + (end - tail) - header.Length(), header.Length()};
  // A negative `notBefore` counts as 0, so a length larger than the file never yields a negative
  // offset.
  if (found.offset < std::max<std::int64_t>(notBefore, 0)) return {};
  unsigned char present[TagHeader::kSize];
  if (!file.ReadExactAt(found.offset, present, sizeof present) ||
      std::memcmp(present, bytes, sizeof bytes) != 0)
    return {};
  return found;
}

bool AddFooter(std::string& tag) {
  TagHeader header;
  if (tag.size() < TagHeader::kSize || !header.Parse(tag.data()) || header.Major != 4 ||
      header.Flags != 0)
    return false;
  tag[5] = static_cast<char>(kTagFooter);
  // The footer copies the header with its new flag byte, then takes "3DI" in place of "ID3"; the
  // size field stays as it was.
  tag.append(tag, 0, TagHeader::kSize);
  tag.replace(tag.size() - TagHeader::kSize, 3, "3DI");
  return true;
}

}  // namespace id3v2
