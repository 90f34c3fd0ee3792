#include "tags/ID3v2Rewrite.h"

#include <algorithm>
#include <cstring>

#include "platform/SaveFile.h"
#include "tags/ID3v2Appended.h"

using platform::File;

namespace id3v2 {

namespace {

constexpr std::int64_t kHeaderSize = TagHeader::kSize;

// A save's first read: one page, which holds most tags whole.
constexpr std::size_t kFirstRead = 4 * 1024;

// The file a rewrite reads and replaces: `name` itself, or for a symbolic link the file it
// resolves to, so the link stays a link. (A file reached through a linked folder is in that
// folder already: the temporary file goes beside it.)
struct Target {
  std::string name;
  const File* source = nullptr;  // the file, open for reading
  File own;                      // the source when opened here
};

// Gives the file `name` stands for owner write permission, as every rewrite does first, and finds
// its target. `present`, when its file is open, is a save's own open of `name`: that it opened
// tells that the file exists and is no folder; should it be gone since, giving it write
// permission fails. A link is opened again through the name it resolves to now, so what is copied
// and what is replaced are the same file.
bool FindTarget(const std::string& name, const PresentFile* present, Target& target) {
  target.source = present && present->file.IsOpen() ? &present->file : nullptr;
  if (!target.source && !platform::FileExists(name)) return false;
  bool isLink = false;
  if (!platform::SetFileAttributesNone(name, isLink)) return false;
  target.name = isLink ? platform::RealPath(name) : name;
  if (target.name.empty()) return false;
  if (isLink || !target.source) {
    if (!target.own.Open(target.name, File::Mode::Read)) return false;
    target.source = &target.own;
  }
  return true;
}

// The first `wanted` bytes of the target (fewer at its end): those a save read already when they
// are enough, else read now into `buffer`.
std::string_view StartOf(const Target& target, const PresentFile* present, std::size_t wanted,
                         std::string& buffer) {
  const std::string_view start =
      target.source != &target.own ? std::string_view(present->start) : std::string_view();
  if (start.size() >= wanted) return start;
  buffer.resize(wanted);
  const std::int64_t got = target.source->ReadAt(0, buffer.data(), buffer.size());
  buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return buffer;
}

// Replaces `target` by `tag` and the bytes of `source` after its first `skip`, with the bytes of
// `cut` (when it has any) replaced by `inCut`, through a temporary file given the source's owner
// where allowed and its mode plus owner write.
bool WriteThrough(const std::string& target, std::string_view tag, const File& source,
                  std::int64_t skip, const AppendedTag& cut = {}, std::string_view inCut = {}) {
  const int mode = source.Permissions();
  if (mode < 0) return false;
  platform::TSaveFile save(target);
  save.Open();
  save.Write(tag.data(), tag.size());
  if (cut.length != 0) {
    save.CopyFrom(source, skip, cut.offset);
    save.Write(inCut.data(), inCut.size());
    skip = cut.offset + cut.length;
  }
  save.CopyFrom(source, skip);
  save.SetOwnerOf(source);
  save.SetPermissions(static_cast<unsigned>(mode) | 0200);
  return save.Commit();
}

}  // namespace

std::int32_t LengthInFile(const File& file, std::int64_t fileSize, const TagHeader& header,
                          std::int64_t at) {
  std::int64_t length = header.Length();
  if (length < 0 || at + kHeaderSize > fileSize) return 0;
  // Only a tag of a version Tessaline reads is taken to the end: "ID3" before other bytes may
  // be anything.
  const bool pastEnd = length > fileSize - at;
  if (pastEnd && (header.Major < 2 || header.Major > 4)) return 0;
  if (pastEnd) length = fileSize - at;
  // Only a tag that reaches into the last 128 bytes is measured against the trailer, so most
  // files need no look.
  if (fileSize >= 128 && at + length > fileSize - 128) {
    char trailer[3];
    if (file.ReadExactAt(fileSize - 128, trailer, sizeof trailer) &&
        std::memcmp(trailer, "TAG", 3) == 0) {
      // A tag that ends inside the trailer is not measured; one that claims more than the file
      // holds ends where the trailer begins.
      if (!pastEnd || fileSize - 128 - at < kHeaderSize) return 0;
      length = fileSize - 128 - at;
    }
  }
  return static_cast<std::int32_t>(length);
}

bool ReadPresentTag(PresentFile& present, std::string_view& tag) {
  tag = {};
  const File& file = present.file;
  std::string& start = present.start;
  start.resize(kFirstRead);
  const std::int64_t got = file.ReadAt(0, start.data(), start.size());
  start.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::int64_t fileSize = file.Size();
  TagHeader header;
  if (start.size() < kHeaderSize || fileSize < 0 || !header.Parse(start.data())) return true;
  const auto length = static_cast<std::size_t>(LengthInFile(file, fileSize, header));
  if (length == 0) return true;
  if (start.size() < length) {
    const std::size_t have = start.size();
    start.resize(length);
    if (!file.ReadExactAt(static_cast<std::int64_t>(have), start.data() + have, length - have)) {
      start.resize(have);
      return false;
    }
  }
  tag = std::string_view(start).substr(0, length);
  return true;
}

bool RewriteFile(const std::string& name, const std::string* newTag, const PresentFile* present) {
  Target target;
  if (!FindTarget(name, present, target)) return false;
  const std::string_view tag = newTag ? std::string_view(*newTag) : std::string_view();
  // The present header, and as many bytes as the new tag takes: a tag saved again unchanged is
  // known without reading more.
  std::string buffer;
  const std::string_view start =
      StartOf(target, present, std::max<std::size_t>(tag.size(), kHeaderSize), buffer);
  const std::int64_t fileSize = target.source->Size();
  if (start.size() < kHeaderSize || fileSize < 0) return false;
  TagHeader header;
  const bool hasTag = header.Parse(start.data());
  std::int64_t skip = hasTag ? LengthInFile(*target.source, fileSize, header) : 0;
  if (!newTag) {
    // A removal takes every tag that follows the first one back to back, and an appended tag.
    unsigned char next[kHeaderSize];
    TagHeader more;
    for (std::int64_t length = skip; length > 0; skip += length) {
      length = target.source->ReadExactAt(skip, next, kHeaderSize) && more.Parse(next)
                   ? LengthInFile(*target.source, fileSize, more, skip)
                   : 0;
    }
    const AppendedTag appended = FindAppendedTag(*target.source, fileSize, skip);
    if (!hasTag && appended.length == 0) return false;
    if (appended.length != 0) return WriteThrough(target.name, {}, *target.source, skip, appended);
  }

  // Replacing bytes by the same bytes: leave the file alone.
  if (static_cast<std::int64_t>(tag.size()) == skip) {
    if (start.size() < tag.size()) return false;
    if (start.substr(0, tag.size()) == tag) return true;
  }
  return WriteThrough(target.name, tag, *target.source, skip);
}

bool RewriteAppended(const std::string& name, std::string_view newTag, std::string_view old,
                     const PresentFile& present, const AppendedTag& at) {
  Target target;
  if (!FindTarget(name, &present, target)) return false;
  if (newTag == old) return true;
  // A link resolved anew may stand for another file now: its tag is found again.
  const AppendedTag cut =
      target.source == &present.file ? at : FindAppendedTag(*target.source, target.source->Size());
  if (cut.length != at.length || cut.offset != at.offset) return false;
  return WriteThrough(target.name, {}, *target.source, 0, cut, newTag);
}

}  // namespace id3v2
