/*
 * Brings an ID3v2 tag's optional layouts to plain frames. AppendResynchronised undoes
 * unsynchronisation, and the other functions build on it. PlainBody strips a 2.4 body for a save,
 * and ReadableBody strips any body for a load and inflates it when compressed. AppendPlainFrame
 * carries one 2.4 frame, and NormaliseTag walks a whole tag through it. No state is kept between
 * calls: a returned view may point into the caller's `own` or `inflated` string, which must then
 * outlive it.
 */
#include "tags/ID3v2Layout.h"

#include <algorithm>

#include "tags/ID3v2Inflate.h"

namespace id3v2 {

// Copies each run up to and including an FF, then skips one 00 right after it. Example: FF 00 00
// E0 gives FF 00 E0, since only the first 00 follows an FF; FF FF 00 gives FF FF, the second FF
// starting its own run.
void AppendResynchronised(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t ff = bytes.find('\xFF', at);
    if (ff == std::string_view::npos) {
      out.append(bytes.substr(at));
      break;
    }
    out.append(bytes.substr(at, ff + 1 - at));
    at = ff + 1;
    if (at < bytes.size() && bytes[at] == '\0') ++at;
  }
}

std::optional<std::string_view> PlainBody(std::uint8_t format, std::string_view body,
                                          std::string& own) {
  // Any other flag (compression, encryption, grouping or an unknown bit) adds bytes or a coding
  // this function does not undo, so the frame is refused.
  if ((format & ~(kFrameUnsync | kFrameLengthIndicator)) != 0) return std::nullopt;
  if (format & kFrameLengthIndicator) {
    if (body.size() < 4) return std::nullopt;
    body.remove_prefix(4);
  }
  // Without unsynchronisation the view still points into the caller's bytes, and nothing is
  // copied.
  if (!(format & kFrameUnsync)) return body;
  own.clear();
  AppendResynchronised(own, body);
  return std::string_view(own);
}

std::optional<std::string_view> ReadableBody(int version, std::uint8_t format,
                                             std::string_view body, std::string& own,
                                             std::string& inflated) {
  // Drops the first `count` bytes of the body; false when it is shorter.
  auto skip = [&body](std::size_t count) {
    if (body.size() < count) return false;
    body.remove_prefix(count);
    return true;
  };
  bool compressed = false;
  if (version == 3) {
    // Encryption is refused before anything is skipped, so of the 2.3 added bytes only the
    // decompressed size and the group id are dropped, in that order.
    if (format & kFrame23Encrypted) return std::nullopt;
    compressed = format & kFrame23Compressed;
    if ((compressed && !skip(4)) || ((format & kFrame23Grouped) && !skip(1))) return std::nullopt;
  } else {
    // Encryption is not among the known flags, so an encrypted 2.4 frame is refused here; the
    // group id lies before the data length indicator, hence the order of the skips.
    constexpr std::uint8_t kKnown =
        kFrameGrouped | kFrameCompressed | kFrameUnsync | kFrameLengthIndicator;
    if ((format & ~kKnown) || ((format & kFrameGrouped) && !skip(1)) ||
        ((format & kFrameLengthIndicator) && !skip(4)))
      return std::nullopt;
    compressed = format & kFrameCompressed;
    // Unsynchronisation is undone after the added bytes are skipped and before inflating, so zlib
    // sees the stream's own bytes.
    if (format & kFrameUnsync) {
      own.clear();
      AppendResynchronised(own, body);
      body = own;
    }
  }
  if (!compressed) return body;
  // The inflated size is bounded by kMaxInflated, not by the decompressed size or indicator
  // skipped above.
  if (!Inflate(body, inflated)) return std::nullopt;
  return std::string_view(inflated);
}

void AppendPlainFrame(std::string& out, const FrameHeader& h, std::string_view frame,
                      bool tagUnsync) {
  constexpr std::size_t kHeader = FrameHeader::SizeIn(4);
  const std::size_t at = out.size();
  // The tag-wide unsynchronisation flag is folded into the frame's own, since the tag this frame
  // goes into has no header flags.
  const std::uint8_t format = h.Format | (tagUnsync ? kFrameUnsync : 0);
  const std::string_view body = frame.substr(kHeader);
  // Only an unsynchronised frame is rewritten, and only when nothing else in it needs its flags.
  const bool plain = (format & kFrameUnsync) &&
                     (format & ~(kFrameUnsync | kFrameLengthIndicator)) == 0 &&
                     (format & kFrameLengthIndicator ? body.size() >= 4 : true);
  out.append(frame);
  auto* header = reinterpret_cast<unsigned char*>(out.data() + at);
  if (!plain) {
    // Even a frame kept as it was gets its size rendered anew as 7-bit groups, since WalkFrames
    // may have read it as a plain big-endian number.
    RenderSynchsafe(h.Size, header + 4);
    header[9] = format;
    return;
  }
  // Drops the copied body and keeps the header, id and status flags included.
  out.resize(at + kHeader);
  std::string own;
  out.append(*PlainBody(format, body, own));
  // Appending may have moved the string's storage, so the header is found again. Example: a
  // 12-byte body with an indicator and one FF 00 pair becomes 7 bytes, and the size field says 7.
  header = reinterpret_cast<unsigned char*>(out.data() + at);
  RenderSynchsafe(static_cast<std::uint32_t>(out.size() - at - kHeader), header + 4);
  header[9] = 0;
}

bool NormaliseTag(std::string_view tag, std::string& out) {
  constexpr std::size_t kHeader = TagHeader::kSize;
  TagHeader header;
  if (tag.size() < kHeader || !header.Parse(tag.data())) return false;
  const int version = header.Major;
  if (version < 2 || version > 4) return false;
  if (version == 2 && (header.Flags & kTagExtendedHeader)) return false;
  const bool unsync = header.Flags & kTagUnsync;
  // A footer after the frames is left out with the header flags.
  std::string_view body = tag.substr(kHeader);
  // With a footer the body stops at the declared size, leaving the footer out; without one, all of
  // `tag` after the header is taken.
  if (header.HasFooter()) body = body.substr(0, static_cast<std::size_t>(header.BodySize));
  std::string undone;  // 2.2 and 2.3: the body with unsynchronisation undone
  // In 2.2 and 2.3 unsynchronisation covers the whole body, extended header included, so it is
  // undone before that header is measured.
  if (unsync && version != 4) {
    AppendResynchronised(undone, body);
    body = undone;
  }
  if (version != 2 && (header.Flags & kTagExtendedHeader)) {
    // 2.3 counts the bytes after its size field, plainly; 2.4 the whole extended header, in
    // 7-bit groups.
    if (body.size() < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    std::uint64_t size = 0;
    if (version == 3) {
      // Example: a 2.3 size field of 6 skips 10 bytes, the field itself included.
      size = std::uint64_t{ParseBigEndian(p, 4)} + 4;
    } else {
      std::uint32_t synchsafe = 0;
      // A 2.4 size below 4 would not cover even its own field.
      if (!ParseSynchsafe(p, synchsafe) || synchsafe < 4) return false;
      size = synchsafe;
    }
    if (size > body.size()) return false;
    body.remove_prefix(static_cast<std::size_t>(size));
  }
  out.assign(tag.substr(0, kHeader));
  if (version != 4) {
    out.append(body);
  } else {
    // WalkFrames starts at TagHeader::kSize, so the header bytes go before the frames again for
    // the positions to line up.
    std::string frames(tag.substr(0, kHeader));
    frames.append(body);
    const TagBytes bytes{reinterpret_cast<const unsigned char*>(frames.data()),
                         static_cast<std::int64_t>(frames.size()), nullptr};
    out.reserve(frames.size());
    WalkFrames(bytes, 4, bytes.length, [&](std::int64_t pos, const FrameHeader& h) {
      AppendPlainFrame(out, h,
                       std::string_view(frames).substr(static_cast<std::size_t>(pos),
                                                       FrameHeader::SizeIn(4) + h.Size),
                       unsync);
    });
  }
  if (out.size() - kHeader > kMaxSynchsafe) return false;
  // Major and Revision stay as parsed; the flags are cleared because each layout they announced is
  // undone.
  header.Flags = 0;
  header.BodySize = static_cast<std::int64_t>(out.size() - kHeader);
  header.Render(out.data());
  return true;
}

}  // namespace id3v2
