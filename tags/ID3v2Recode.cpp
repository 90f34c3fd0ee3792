/*
 * Rebuilds a flagless tag frame by frame, recoding the field frames HoldsLegacyText accepts and
 * copying the rest. Each frame the walk yields is sliced from `present`, made plain in 2.4, then
 * either appended as it is or given a new body, with its header rendered once that body's size is
 * known. The tag header is rendered last, over frames with no padding.
 */
#include "tags/ID3v2Recode.h"

#include "tags/ID3v2Frame.h"
#include "tags/ID3v2Layout.h"
#include "tags/ID3v2Text.h"

namespace id3v2 {

bool RecodeTag(std::string_view present, const platform::TCodePage& page, std::string& out,
               std::string& recoded) {
  recoded.clear();
  TagHeader header;
  if (present.size() < TagHeader::kSize || !header.Parse(present.data()) || header.Flags != 0 ||
      header.Major < 2 || header.Major > 4 || header.Length() < 0 ||
      header.Length() > static_cast<std::int64_t>(present.size()))
    return false;
  // Whatever follows the declared length is cut off, so the walk and the copies stay inside the
  // tag.
  present = present.substr(0, static_cast<std::size_t>(header.Length()));
  const int version = header.Major;
  const std::size_t headerSize = FrameHeader::SizeIn(version);
  const TagBytes tag{reinterpret_cast<const unsigned char*>(present.data()),
                     static_cast<std::int64_t>(present.size()), nullptr};
  std::string frames;
  frames.reserve(present.size() + present.size() / 2);
  std::string plain;  // a 2.4 frame made plain
  WalkFrames(tag, version, tag.length, [&](std::int64_t pos, const FrameHeader& walked) {
    std::string_view frame =
        present.substr(static_cast<std::size_t>(pos), headerSize + walked.Size);
    FrameHeader h = walked;
    if (version == 4) {
      plain.clear();
      AppendPlainFrame(plain, walked, frame, false);
      frame = plain;
      // Parsed again from the plain copy, so Size and Format describe the bytes kept: a frame made
      // plain has format 0 and may be recoded.
      h.Parse(version, reinterpret_cast<const unsigned char*>(plain.data()));
    }
    const std::string_view body = frame.substr(headerSize);
    const auto field = FieldOf(version, h.Id);
    const bool comment = field == Field::Comment;
    if (!field || h.Format != 0 || !HoldsLegacyText(body, comment)) {
      frames.append(frame);
      return;
    }
    const std::size_t at = frames.size();
    frames.resize(at + headerSize);  // the header, once the body's size is known
    AppendRecodedBody(frames, body, comment, version, page);
    h.Size = static_cast<std::uint32_t>(frames.size() - at - headerSize);
    h.Render(version, frames.data() + at);
    if (!recoded.empty()) recoded += ' ';
    recoded.append(h.Id);
  });
  // With nothing recoded the original bytes are returned, padding and 2.4 layouts as they were,
  // rather than the rebuilt frames.
  if (recoded.empty()) {
    out.assign(present);
    return true;
  }
  header.BodySize = static_cast<std::int64_t>(frames.size());
  if (header.BodySize > kMaxSynchsafe) return false;
  out.assign(TagHeader::kSize, '\0');
  header.Render(out.data());
  out.append(frames);
  return true;
}

}  // namespace id3v2
