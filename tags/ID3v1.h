#pragma once
// The ID3v1 tag: the 128-byte trailer that ends an MP3 file, and the table of its genre names.
//
// Trailer layout (offsets from the start of the block):
//   0 "TAG", 3 Title (30), 33 Artist (30), 63 Album (30), 93 Year (4), 97 Comment (30),
//   127 genre code. ID3v1.1 shortens the comment to 28 bytes and keeps a zero in byte 125 and
//   the track number in byte 126.
// The fields hold UTF-8; the trailer holds the legacy code page CodePage names (Windows-1252 unless
// set, platform/CodePage.h). A load converts each field's bytes (U+FFFD for what the page does
// not assign); a save converts each field, with "?" for a character the page lacks, then cuts it
// to the field's width, between two characters. A field whose text is what the present trailer's
// bytes read as keeps those bytes, so a field the page cannot show is saved as it was.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/FileEdit.h"

namespace platform {
class File;
}  // namespace platform

// Genre names indexed by the ID3v1 genre code. Codes 148 to 255 have no name; 255 means "no
// genre". Names are compared exactly when a text is turned back into a code, so every literal
// (misspellings included) is part of the table's contract.
inline constexpr std::array<std::string_view, 148> GenreNames = {
    // 0
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    // 10
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    // 20
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    // 30
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    // 40
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    // 50
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    // 60
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    // 70
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    // 80
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    // 90
    "Avantgarde",
    "Gothic Rock",
    "Progessive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    // 100
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    // 110
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    // 120
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    // 130
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    // 140
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Trash Metal",
    "Anime",
    "JPop",
    "Synthpop",
};

class TID3v1 {
 public:
  // Capacities of the text fields in the trailer, in bytes of the code page.
  static constexpr std::size_t TextLength = 30;
  static constexpr std::size_t YearLength = 4;
  // The genre code meaning "no genre".
  static constexpr std::uint8_t NoGenre = 255;

  TID3v1() { ClearFields(); }

  // True when the last LoadTag found "TAG" at the start of the file's last 128 bytes.
  bool TagFound;
  // 1 = ID3v1.0 (30-byte comment), 2 = ID3v1.1 (28-byte comment and a track byte).
  std::uint8_t Revision;
  std::string Title;
  std::string Artist;
  std::string Album;
  std::string Year;
  std::string Comment;
  // Track number, 0 = none.
  std::uint8_t Track;
  // Index into GenreNames, NoGenre = none.
  std::uint8_t GenreCode;
  // The page the trailer's texts are read and written in; ClearFields keeps it.
  platform::TCodePage CodePage;

  // Puts every field back to its default: no tag, revision 1, empty texts, track 0, no genre.
  void ClearFields();

  // The text setters keep the text (UTF-8) without its trailing run of characters 0 to 32. The
  // cut to the trailer's widths is a save's.
  void SetTitle(std::string_view text);
  void SetArtist(std::string_view text);
  void SetAlbum(std::string_view text);
  void SetYear(std::string_view text);
  void SetComment(std::string_view text);
  // Any value is stored as it is.
  void SetTrack(std::uint8_t value) { Track = value; }
  void SetGenreCode(std::uint8_t value) { GenreCode = value; }

  // Reads the file's last 128 bytes into the fields. True when they could be read, whether or
  // not they hold a tag (TagFound tells). False for a file that cannot be opened or read, is
  // not a regular file, or is shorter than 128 bytes; the fields are then at their defaults.
  bool LoadTag(const std::string& fileName);
  // The same, from a file its caller has opened for reading (so one open serves both tags).
  bool LoadTag(const platform::File& file);

  // Writes the fields as the file's ID3v1 tag: over the existing trailer when the file ends in
  // one, else appended. Leaves exactly one trailer. Each text is converted to the code page, cut
  // to its width (30 characters, Year 4, the comment 28 when there is a track) and then stripped
  // of its trailing run of characters 0 to 32, so a cut that ends in blanks loses them. When the
  // trailer already holds these bytes nothing is written. The file's owner write permission is
  // granted first. False when the file is shorter than 128 bytes or cannot be read or written; a
  // failed save leaves the file as it was.
  bool SaveTag(const std::string& fileName);

  // Cuts the trailer off when the file ends in one. True when there is none (nothing changes)
  // or it was cut; false when the last 128 bytes cannot be read or the cut fails.
  bool RemoveTag(const std::string& fileName);

  // The two writes as plans a batch carries out later (platform::TEditWrite), each in place:
  // the trailer written over the old one or appended, or cut off; `edit` is empty when nothing
  // would change. The owner write permission is granted while planning, as by the writes. False
  // when the file's last 128 bytes cannot be read.
  bool PlanSave(const std::string& fileName, platform::TFileEdit& edit) const;
  // The same on `present`, the file `fileName` open for reading (a plan of its ID3v2 tag may
  // have read it first).
  bool PlanSave(const std::string& fileName, platform::File& present,
                platform::TFileEdit& edit) const;
  static bool PlanRemove(const std::string& fileName, platform::TFileEdit& edit);
};
