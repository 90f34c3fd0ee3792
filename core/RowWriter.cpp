/*
 * Copies one track-list row into a file's ID3v1 and ID3v2 tags. Write calls PlanID3v1 and then
 * PlanID3v2. Each plan fills the writer's own tag object from the row, gives it the list's code
 * page and lets the tag plan the edit. WriteEdit then applies that edit with the writer's sync
 * setting. Both halves reuse one edit object.
 */
#include "core/RowWriter.h"

#include <string_view>
#include <unordered_map>

#include "platform/File.h"
#include "platform/Text.h"

namespace core {

std::uint8_t GenreCodeOf(std::string_view name) {
  // Built once; should two entries be equal, the later one's code wins, as in a walk of the table.
  static const std::unordered_map<std::string_view, std::uint8_t> codes = [] {
    std::unordered_map<std::string_view, std::uint8_t> map;
    for (std::size_t i = 0; i < GenreNames.size(); ++i)
      map[GenreNames[i]] = static_cast<std::uint8_t>(i);
    return map;
  }();
  const auto found = codes.find(name);
  // A name with no match, including an empty one, gives NoGenre.
  return found == codes.end() ? TID3v1::NoGenre : found->second;
}

bool TextToInt32(std::string_view text, std::int32_t& value) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return platform::ParseInt32(rest, value);
}

std::uint8_t TrackNumberOf(std::string_view cell) {
  std::int32_t value = 0;
  if (!TextToInt32(cell, value) || value < 1) return 0;
  return static_cast<std::uint8_t>(value & 0xFF);
}

void SetID3v1Fields(TID3v1& tag, const TTrackList& list, int row) {
  tag.SetArtist(list.Cell(colArtist, row));
  tag.SetTitle(list.Cell(colTitle, row));
  tag.SetAlbum(list.Cell(colAlbum, row));
  tag.SetYear(list.Cell(colYear, row));
  tag.SetGenreCode(GenreCodeOf(list.Cell(colGenre, row)));
  tag.SetTrack(TrackNumberOf(list.Cell(colTrack, row)));
  tag.SetComment(list.Cell(colComment, row));
}

void SetID3v2Fields(TID3v2& tag, const TTrackList& list, int row) {
  tag.SetArtist(list.Cell(colArtist, row));
  tag.SetTitle(list.Cell(colTitle, row));
  tag.SetAlbum(list.Cell(colAlbum, row));
  tag.SetYear(list.Cell(colYear, row));
  tag.SetGenre(list.Cell(colGenre, row));
  tag.SetTrack(TrackNumberOf(list.Cell(colTrack, row)));
  tag.SetComment(list.Cell(colComment, row));
}

bool TRowWriter::PlanID3v1(const std::string& fileName, int row, platform::TFileEdit& edit) {
  SetID3v1Fields(id3v1_, list_, row);
  // The code page is set on every call because the tag object lives on from row to row, so it
  // always follows the list's current page.
  id3v1_.CodePage = list_.CodePage();
  return id3v1_.PlanSave(fileName, edit);
}

bool TRowWriter::PlanID3v2(const std::string& fileName, int row, platform::TFileEdit& edit) {
  SetID3v2Fields(id3v2_, list_, row);
  id3v2_.CodePage = list_.CodePage();
  return id3v2_.PlanSave(fileName, edit);
}

void TRowWriter::Write(const std::string& fileName, int row) {
  platform::TFileEdit edit;
  // The file's existence is checked before each half, so the ID3v2 half does not run if the file
  // is gone after the ID3v1 write.
  if (platform::FileExists(fileName) && PlanID3v1(fileName, row, edit))
    platform::WriteEdit(edit, sync_);
  if (platform::FileExists(fileName) && PlanID3v2(fileName, row, edit))
    platform::WriteEdit(edit, sync_);
}

}  // namespace core
