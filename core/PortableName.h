#pragma once
// The one rule every file and folder name Copy&Rename makes goes through, so that the name can
// exist on the FAT32 and exFAT disks players and car stereos read as well as on Linux's own:
//
//   - each of \ / : * ? " < > | ; and each control character (below U+0020, and U+007F)
//     becomes "_";
//   - trailing dots and blanks are dropped;
//   - a name whose stem (the part before its first dot) is a device name (CON, PRN, AUX, NUL,
//     COM1 to COM9, LPT1 to LPT9, in any case) gets "_" after that stem;
//   - a name is cut to 255 bytes at a character boundary, keeping its extension.
//
// Text is UTF-8; multi-byte characters hold none of the replaced bytes and stay as they are.
// 255 bytes of UTF-8 are never more than 255 UTF-16 units, the limit of FAT and exFAT names.

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The longest name a file system on Linux takes, in bytes.
inline constexpr std::size_t MaxNameBytes = 255;

// `text` as a part of a name: the replaced characters and the trailing dots and blanks dealt
// with. Empty when nothing is left.
std::string PortableNamePart(std::string_view text);

// The name `stem` + `extension` (".mp3", or empty for a folder), `stem` made by
// PortableNamePart: the device-name rule applied and the whole cut to MaxNameBytes.
std::string PortableName(std::string stem, std::string_view extension);

// `name` with ASCII letters in lower case: two names of one folder with the same folded form are
// the same name on a case-insensitive file system.
std::string FoldedName(std::string_view name);

}  // namespace core
