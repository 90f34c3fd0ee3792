#pragma once
// The layouts of an ID3v2 tag other than plain frames after the header, brought to plain frames:
// an extended header, the tag's unsynchronisation (versions 2.2 and 2.3: the whole body; 2.4:
// every frame), a 2.4 frame's own unsynchronisation and data length indicator. A tag with header
// flags is read, and edited by a save, as the tag of the same version NormaliseTag makes of it.
//
// Unsynchronisation puts a 00 after each FF that could be taken for a sync mark; undoing it makes
// every FF 00 an FF.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tags/ID3v2Frame.h"

namespace id3v2 {

// Tag header flags.
inline constexpr std::uint8_t kTagUnsync = 0x80;
inline constexpr std::uint8_t kTagExtendedHeader = 0x40;  // 2.3 and 2.4; compression in 2.2
inline constexpr std::uint8_t kTagFooter = 0x10;          // 2.4
// 2.4 frame format flags. The bytes they add go before the body in this order: group id (1),
// encryption method (1), data length indicator (4, 7-bit groups).
inline constexpr std::uint8_t kFrameGrouped = 0x40;
inline constexpr std::uint8_t kFrameCompressed = 0x08;  // zlib, with a data length indicator
inline constexpr std::uint8_t kFrameEncrypted = 0x04;
inline constexpr std::uint8_t kFrameUnsync = 0x02;
inline constexpr std::uint8_t kFrameLengthIndicator = 0x01;
// 2.3 frame format flags. The bytes they add go before the body in this order: decompressed size
// (4, big-endian), encryption method (1), group id (1).
inline constexpr std::uint8_t kFrame23Compressed = 0x80;  // zlib
inline constexpr std::uint8_t kFrame23Encrypted = 0x40;
inline constexpr std::uint8_t kFrame23Grouped = 0x20;

// Appends `bytes` to `out` with every FF 00 made FF.
void AppendResynchronised(std::string& out, std::string_view bytes);

// The body of a 2.4 frame with format flags `format` as plain bytes: without its data length
// indicator (its value is not trusted), unsynchronisation undone into `own` when there is any.
// None for a frame compressed, encrypted or grouped, or too short for its indicator.
std::optional<std::string_view> PlainBody(std::uint8_t format, std::string_view body,
                                          std::string& own);

// The body of a frame of a tag of `version` (3 or 4) with format flags `format` as a load reads
// it: without the bytes its flags add, unsynchronisation undone into `own` (2.4), a compressed
// body inflated into `inflated` (id3v2::Inflate, its stated size not trusted). None for an
// encrypted frame (never decoded), a 2.4 frame with a flag not listed above, a body too short
// for the bytes its flags add, and compressed data that does not inflate within
// id3v2::kMaxInflated. Nothing is allocated for a frame neither unsynchronised nor compressed.
std::optional<std::string_view> ReadableBody(int version, std::uint8_t format,
                                             std::string_view body, std::string& own,
                                             std::string& inflated);

// Appends the 2.4 frame `frame` (header `h` as parsed, the body following) as a save carries it
// into a tag without header flags: its size as four 7-bit groups; when `tagUnsync` or its own
// flag unsynchronises it and it has no format flag but that and a data length indicator, its
// PlainBody with those two flags cleared; else its bytes as they were (marked unsynchronised when
// `tagUnsync`).
void AppendPlainFrame(std::string& out, const FrameHeader& h, std::string_view frame,
                      bool tagUnsync);

// `tag` (a whole tag, header first) as a tag of the same version without header flags: no
// extended header, unsynchronisation undone, no footer, 2.4 frames as AppendPlainFrame carries
// them (and what follows the last whole 2.4 frame dropped). False, `out` unspecified, for flags
// that cannot be undone (2.2 compression), another version, or an extended header that does not
// fit in the tag.
bool NormaliseTag(std::string_view tag, std::string& out);

}  // namespace id3v2
