#include "core/JournalFormat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include <xxhash.h>

namespace core {

namespace {

constexpr std::string_view kMagic1 = "tessaline batch journal 1\n";
constexpr std::string_view kMagic2 = "tessaline batch journal 2\n";

std::uint64_t RecordChecksum(TRecordType type, std::uint64_t id, std::string_view payload) {
  return Checksum(payload, static_cast<unsigned char>(type) ^ id);
}

template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

void PutText(std::string& out, std::string_view text) {
  Put(out, static_cast<std::uint64_t>(text.size()));
  out.append(text);
}

void PutIdentity(std::string& out, const platform::TFileIdentity& identity) {
  Put(out, identity.device);
  Put(out, identity.inode);
  Put(out, identity.size);
  Put(out, identity.modified);
}

// Reads what Put and PutText wrote; every read fails once the bytes run out.
struct Reader {
  std::string_view rest;
  bool ok = true;

  template <typename T>
  T Get() {
    T value{};
    if (rest.size() < sizeof value) {
      ok = false;
      return value;
    }
    std::memcpy(&value, rest.data(), sizeof value);
    rest.remove_prefix(sizeof value);
    return value;
  }
  std::string_view GetView() {
    const auto size = Get<std::uint64_t>();
    if (!ok || rest.size() < size) {
      ok = false;
      return {};
    }
    const std::string_view text = rest.substr(0, size);
    rest.remove_prefix(size);
    return text;
  }
  std::string GetText() { return std::string(GetView()); }
  platform::TFileIdentity GetIdentity() {
    platform::TFileIdentity identity;
    identity.device = Get<std::uint64_t>();
    identity.inode = Get<std::uint64_t>();
    identity.size = Get<std::int64_t>();
    identity.modified = Get<std::int64_t>();
    return identity;
  }
  bool End() const { return ok && rest.empty(); }
};

bool ParseItem(TRecordType type, std::string_view payload, TJournalItem& item) {
  Reader in{payload};
  item.type = type;
  item.edit.name = in.GetText();
  switch (type) {
    case TRecordType::Edit:
      item.edit.before = in.GetIdentity();
      item.edit.offset = in.Get<std::int64_t>();
      item.edit.old = in.GetText();
      item.newLength = in.Get<std::uint64_t>();
      item.newChecksum = in.Get<std::uint64_t>();
      item.temporary = in.GetText();
      return in.End() && item.edit.offset >= 0 && item.edit.before.size >= 0;
    case TRecordType::Rename:
      item.to = in.GetText();
      item.identity.device = in.Get<std::uint64_t>();
      item.identity.inode = in.Get<std::uint64_t>();
      return in.End();
    case TRecordType::Created:
      item.identity = in.GetIdentity();
      return in.End();
    case TRecordType::Folder:
      return in.End();
    default:
      return false;
  }
}

}  // namespace

std::string JournalStem(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  std::string stem = name.substr(slash == std::string::npos ? 0 : slash + 1);
  return stem.substr(0, stem.find('.'));
}

bool OwnJournal(const TJournalContents& journal, const std::string& name) {
  return journal.id == 0 || journal.self == JournalStem(name);
}

std::uint64_t Checksum(std::string_view bytes, std::uint64_t seed) {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

TJournalContents ParseJournal(std::string_view bytes) {
  TJournalContents journal;
  const bool first = bytes.substr(0, kMagic1.size()) == kMagic1;
  if (!first && bytes.substr(0, kMagic2.size()) != kMagic2) return journal;
  journal.known = true;
  Reader in{bytes.substr(kMagic2.size())};
  bool begun = first;
  while (!in.rest.empty()) {
    const auto type = static_cast<TRecordType>(in.Get<char>());
    const std::string_view payload = in.GetView();
    const auto checksum = in.Get<std::uint64_t>();
    if (!in.ok) break;
    if (!begun) {
      // The begin record, checked before the id it holds is known.
      Reader begin{payload};
      const auto id = begin.Get<std::uint64_t>();
      journal.command = begin.GetText();
      journal.undoes = begin.GetText();
      journal.self = begin.GetText();
      if (type != TRecordType::Begin || !begin.End() ||
          checksum != RecordChecksum(type, 0, payload))
        break;
      journal.id = id;
      begun = true;
      continue;
    }
    if (checksum != RecordChecksum(type, journal.id, payload)) break;
    if (type == TRecordType::Done) {
      Reader done{payload};
      const auto files = done.Get<std::uint64_t>();
      journal.done = true;
      journal.files = done.End() ? files : 0;
      break;
    }
    if (type == TRecordType::Commit) {
      journal.committed = journal.items.size();
      continue;
    }
    TJournalItem item;
    if (!ParseItem(type, payload, item)) break;
    journal.items.push_back(std::move(item));
  }
  return journal;
}

TJournalContents ReadJournalSummary(int fd) {
  // The format line and the begin record lie in the first block, but for a very long command.
  std::string head(1 << 12, '\0');
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::string_view view = head;
  const bool second = view.substr(0, kMagic2.size()) == kMagic2;
  TJournalContents journal = ParseJournal(view.substr(0, second ? std::string_view::npos : 0));
  journal.items.clear();
  if (!second || journal.command.empty()) return journal;
  // From the record after the begin record, header by header. The headers are read through a
  // window of the file that moves on only when the next header lies outside it: small records
  // (a tag's old bytes) are stepped over in memory, large ones without reading their bytes.
  constexpr std::size_t kHeader = 1 + sizeof(std::uint64_t);
  constexpr std::size_t kWindow = std::size_t{1} << 16;
  std::uint64_t at = kMagic2.size() + kHeader + 8 + 8 + journal.command.size() + 8 +
                     journal.undoes.size() + 8 + journal.self.size() + 8;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return journal;
  const auto end = static_cast<std::uint64_t>(st.st_size);
  // Takes the done record whose header and payload of `length` bytes start at `record`, when
  // its checksum holds.
  auto takeDone = [&](const char* record, std::uint64_t length) {
    Reader in{std::string_view(record + 1, kHeader - 1 + length + 8)};
    const std::string_view payload = in.GetView();
    const auto checksum = in.Get<std::uint64_t>();
    Reader count{payload};
    const auto files = count.Get<std::uint64_t>();
    if (!in.ok || !count.End() ||
        checksum != RecordChecksum(TRecordType::Done, journal.id, payload))
      return false;
    journal.done = true;
    journal.files = files;
    return true;
  };
  // An ended batch's journal ends with its done record: looked for there first, so that a list
  // of batches does not step through the records of each (a 10 000-file Update's take
  // milliseconds). The walk below finds it otherwise.
  constexpr std::uint64_t kDoneLength = sizeof(std::uint64_t);
  constexpr std::size_t kDoneRecord = kHeader + kDoneLength + 8;
  if (end >= at + kDoneRecord) {
    // takeDone reads the record's own length, and refuses one that does not fit these bytes.
    char tail[kDoneRecord];
    if (::pread(fd, tail, sizeof tail, static_cast<off_t>(end - kDoneRecord)) ==
            static_cast<ssize_t>(sizeof tail) &&
        static_cast<TRecordType>(tail[0]) == TRecordType::Done && takeDone(tail, kDoneLength))
      return journal;
  }
  std::string window(kWindow, '\0');
  std::uint64_t windowAt = 0, windowEnd = 0;  // the file's bytes [windowAt, windowEnd) in `window`
  // The bytes [from, from + size) of the file, read into the window unless already there.
  auto bytesAt = [&](std::uint64_t from, std::size_t size) -> const char* {
    if (from < windowAt || from + size > windowEnd) {
      if (size > window.size()) window.resize(size);
      const ssize_t read = ::pread(fd, window.data(), window.size(), static_cast<off_t>(from));
      windowAt = from;
      windowEnd = from + static_cast<std::uint64_t>(read > 0 ? read : 0);
      if (from + size > windowEnd) return nullptr;
    }
    return window.data() + (from - windowAt);
  };
  while (at + kHeader <= end) {
    const char* header = bytesAt(at, kHeader);
    if (!header) break;
    std::uint64_t length = 0;
    std::memcpy(&length, header + 1, sizeof length);
    if (length > end - at - kHeader) break;
    if (static_cast<TRecordType>(header[0]) == TRecordType::Done) {
      const char* record = length + 8 <= end - at - kHeader && length <= kWindow
                               ? bytesAt(at, kHeader + length + 8)
                               : nullptr;
      if (record) takeDone(record, length);
      break;
    }
    at += kHeader + length + 8;
  }
  return journal;
}

template <typename PutPayload>
void TRecordWriter::Record(std::string& out, TRecordType type, PutPayload put) {
  // The payload goes straight after its length, which is filled in once it is known.
  out.push_back(static_cast<char>(type));
  const std::size_t lengthAt = out.size();
  Put(out, std::uint64_t{0});
  const std::size_t payloadAt = out.size();
  put(out);
  const std::uint64_t length = out.size() - payloadAt;
  std::memcpy(out.data() + lengthAt, &length, sizeof length);
  const std::uint64_t id = type == TRecordType::Begin ? 0 : id_;
  Put(out, RecordChecksum(type, id, std::string_view(out).substr(payloadAt)));
}

void TRecordWriter::Begin(std::string& out, std::uint64_t id, std::string_view command,
                          std::string_view undoes, std::string_view self) {
  id_ = id;
  out.append(kMagic2);
  Record(out, TRecordType::Begin, [&](std::string& o) {
    Put(o, id);
    PutText(o, command);
    PutText(o, undoes);
    PutText(o, self);
  });
}

void TRecordWriter::Edit(std::string& out, const platform::TFileEdit& edit,
                         std::string_view temporary) {
  Record(out, TRecordType::Edit, [&](std::string& o) {
    PutText(o, edit.name);
    PutIdentity(o, edit.before);
    Put(o, edit.offset);
    PutText(o, edit.old);
    Put(o, static_cast<std::uint64_t>(edit.replacement.size()));
    Put(o, Checksum(edit.replacement));
    PutText(o, temporary);
  });
}

void TRecordWriter::Rename(std::string& out, std::string_view from, std::string_view to,
                           const platform::TFileIdentity& identity) {
  Record(out, TRecordType::Rename, [&](std::string& o) {
    PutText(o, from);
    PutText(o, to);
    Put(o, identity.device);
    Put(o, identity.inode);
  });
}

void TRecordWriter::Created(std::string& out, std::string_view name,
                            const platform::TFileIdentity& identity) {
  Record(out, TRecordType::Created, [&](std::string& o) {
    PutText(o, name);
    PutIdentity(o, identity);
  });
}

void TRecordWriter::Folder(std::string& out, std::string_view name) {
  Record(out, TRecordType::Folder, [&](std::string& o) { PutText(o, name); });
}

void TRecordWriter::Commit(std::string& out) {
  Record(out, TRecordType::Commit, [](std::string&) {});
}

void TRecordWriter::Done(std::string& out, std::uint64_t files) {
  Record(out, TRecordType::Done, [&](std::string& o) { Put(o, files); });
}

}  // namespace core
