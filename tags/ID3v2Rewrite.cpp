#include "tags/ID3v2Rewrite.h"

#include <algorithm>
#include <cstring>

#include "platform/SaveFile.h"
#include "tags/ID3v2Appended.h"
#include "tags/ID3v2Layout.h"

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

// The padding a tag of `size` bytes is given when the file is written anew: at least 1 KiB, a
// sixteenth of a larger tag, and the tag then ends on a whole KiB, so that the next edits of the
// tag, a cover among them, fit in place.
std::size_t PaddedSize(std::size_t size) {
  const std::size_t padded = size + std::max<std::size_t>(1024, size / 16);
  return (padded + 1023) / 1024 * 1024;
}

// Makes `tag` (a whole tag, header first, with no padding) `size` bytes long, the added bytes
// zero, its header counting them. Not for a tag with a footer, which may have no padding.
bool Pad(std::string& tag, std::size_t size) {
  TagHeader header;
  if (size <= tag.size() || !header.Parse(tag.data()) || (header.Flags & kTagFooter) != 0)
    return false;
  header.BodySize = static_cast<std::int64_t>(size) - kHeaderSize;
  if (header.BodySize > kMaxSynchsafe) return false;
  tag.resize(size, '\0');
  header.Render(tag.data());
  return true;
}

// Plans the appended tag `at` of the target replaced by `newTag`: the edit takes the file's tail
// from the tag on (the tag, and an ID3v1 trailer after it), so it is made in place, and the
// journal of a batch keeps tag bytes only.
bool PlanTail(const Target& target, const AppendedTag& at, std::string_view newTag,
              platform::TFileEdit& edit) {
  const std::int64_t fileSize = target.source->Size();
  if (fileSize < at.offset + at.length) return false;
  edit.before = target.source->IdentityAtOpen();
  edit.name = target.name;
  edit.offset = at.offset;
  thread_local std::string old, replacement;
  old.resize(static_cast<std::size_t>(fileSize - at.offset));
  if (!target.source->ReadExactAt(at.offset, old.data(), old.size())) return false;
  replacement.assign(newTag);
  replacement.append(old, static_cast<std::size_t>(at.length));
  edit.AssignNarrowed(old, replacement);
  return true;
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

bool PlanRewrite(const std::string& name, const std::string* newTag, const PresentFile* present,
                 platform::TFileEdit& edit) {
  edit.Clear();
  Target target;
  if (!FindTarget(name, present, target)) return false;
  const std::string_view tag = newTag ? std::string_view(*newTag) : std::string_view();
  const std::int64_t fileSize = target.source->Size();
  std::string buffer;
  std::string_view start = StartOf(target, present, kHeaderSize, buffer);
  if (fileSize < 0 || (newTag && start.size() < kHeaderSize)) return false;
  TagHeader header;
  const bool hasTag = start.size() >= kHeaderSize && header.Parse(start.data());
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
    // Without tags at the start, the appended tag: it and what follows it (an ID3v1 trailer)
    // become what followed it.
    if (!hasTag) {
      const AppendedTag appended = FindAppendedTag(*target.source, fileSize);
      if (appended.length == 0) return true;  // nothing to remove: the edit names no file
      return PlanTail(target, appended, "", edit);
    }
  }
  // The bytes the edit replaces: the present tags, padding and all.
  start = StartOf(target, present, static_cast<std::size_t>(skip), buffer);
  if (static_cast<std::int64_t>(start.size()) < skip) return false;
  edit.name = target.name;
  edit.before = target.source->IdentityAtOpen();
  const std::string_view old = start.substr(0, static_cast<std::size_t>(skip));
  // A tag that fits in the space of the present one goes in its place, padded to its length;
  // one that does not (or a first tag) is given padding for the next edits. The padded tag is
  // made in a buffer kept from one save to the next: the edit takes only the bytes that differ.
  if (newTag && tag.size() <= old.size()) {
    thread_local std::string padded;
    padded.assign(tag);
    if (padded.size() == old.size() || Pad(padded, old.size())) {
      edit.AssignNarrowed(old, padded);
      return true;
    }
  }
  edit.old.assign(old);
  edit.replacement.assign(tag);
  if (newTag) Pad(edit.replacement, PaddedSize(tag.size()));
  return true;
}

bool RewriteFile(const std::string& name, const std::string* newTag, const PresentFile* present) {
  platform::TFileEdit edit;
  return PlanRewrite(name, newTag, present, edit) && !edit.name.empty() &&
         platform::WriteEdit(edit);
}

bool PlanAppended(const std::string& name, std::string_view newTag, const PresentFile& present,
                  const AppendedTag& at, platform::TFileEdit& edit) {
  edit.Clear();
  Target target;
  if (!FindTarget(name, &present, target)) return false;
  // A link resolved anew may stand for another file now: its tag is found again.
  const AppendedTag cut =
      target.source == &present.file ? at : FindAppendedTag(*target.source, target.source->Size());
  if (cut.length != at.length || cut.offset != at.offset) return false;
  return PlanTail(target, cut, newTag, edit);
}

}  // namespace id3v2
