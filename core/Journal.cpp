#include "core/Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <xxhash.h>

#include "platform/File.h"

namespace core {

namespace {

constexpr std::string_view kMagic = "tessaline batch journal 1\n";
constexpr char kEntry = 'E';
constexpr char kDone = 'D';
constexpr std::string_view kPrefix = "batch-";
constexpr std::string_view kSuffix = ".journal";
// Records are written to the journal (unflushed) once this many bytes are waiting.
constexpr std::size_t kWriteAt = 1u << 20;

// XXH3, 64 bits: the checksum of a record and of an edit's new bytes; many GB a second, so
// the old bytes of a cover cost little to protect.
std::uint64_t Checksum(std::string_view bytes, std::uint64_t seed = 0) {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

// The checksum of a record: its payload's, seeded with its type.
std::uint64_t RecordChecksum(char type, std::string_view payload) {
  return Checksum(payload, static_cast<unsigned char>(type));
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
  std::string GetText() {
    const auto size = Get<std::uint64_t>();
    if (!ok || rest.size() < size) {
      ok = false;
      return {};
    }
    std::string text(rest.substr(0, size));
    rest.remove_prefix(size);
    return text;
  }
};

// One entry of a journal read back.
struct Entry {
  platform::TFileEdit edit;  // the replacement left empty: only its length and checksum kept
  std::uint64_t newLength = 0;
  std::uint64_t newChecksum = 0;
  std::string temporary;
};

// Appends the payload of an entry to `out`.
void PutEntry(std::string& out, const platform::TFileEdit& edit, const std::string& temporary) {
  PutText(out, edit.name);
  Put(out, edit.before.device);
  Put(out, edit.before.inode);
  Put(out, edit.before.size);
  Put(out, edit.before.modified);
  Put(out, edit.offset);
  PutText(out, edit.old);
  Put(out, static_cast<std::uint64_t>(edit.replacement.size()));
  Put(out, Checksum(edit.replacement));
  PutText(out, temporary);
}

bool ParseEntry(std::string_view payload, Entry& entry) {
  Reader in{payload};
  entry.edit.name = in.GetText();
  entry.edit.before.device = in.Get<std::uint64_t>();
  entry.edit.before.inode = in.Get<std::uint64_t>();
  entry.edit.before.size = in.Get<std::int64_t>();
  entry.edit.before.modified = in.Get<std::int64_t>();
  entry.edit.offset = in.Get<std::int64_t>();
  entry.edit.old = in.GetText();
  entry.newLength = in.Get<std::uint64_t>();
  entry.newChecksum = in.Get<std::uint64_t>();
  entry.temporary = in.GetText();
  return in.ok && in.rest.empty() && entry.edit.offset >= 0 && entry.edit.before.size >= 0;
}

// The records of a journal's bytes: its entries, and whether it ends in the done record. A record
// cut short or whose checksum fails ends the reading.
bool ParseJournal(std::string_view bytes, std::vector<Entry>& entries, bool& done) {
  done = false;
  if (bytes.substr(0, kMagic.size()) != kMagic) return false;
  Reader in{bytes.substr(kMagic.size())};
  while (!in.rest.empty()) {
    const auto type = in.Get<char>();
    const std::string payload = in.GetText();
    const auto checksum = in.Get<std::uint64_t>();
    if (!in.ok || checksum != RecordChecksum(type, payload)) break;
    if (type == kDone) {
      done = true;
      break;
    }
    Entry entry;
    if (type != kEntry || !ParseEntry(payload, entry)) break;
    entries.push_back(std::move(entry));
  }
  return true;
}

// pwrite(2) of all `count` bytes at `offset`; false (errno set, ENOSPC for a write of nothing)
// when they could not all be written.
bool WriteAll(int fd, const char* data, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, data, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Reads `length` bytes at `offset` of `file`; fewer at its end.
std::string ReadRegion(const platform::File& file, std::int64_t offset, std::uint64_t length) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  const std::int64_t got = file.ReadAt(offset, bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// Takes back one entry's edit: its state, and why it failed.
std::pair<TRecovered::TState, std::string> Recover(const Entry& entry) {
  using TState = TRecovered::TState;
  const platform::TFileEdit& planned = entry.edit;
  if (!entry.temporary.empty()) ::unlink(entry.temporary.c_str());  // left by a rewrite cut short
  platform::File file;
  if (!file.Open(planned.name, platform::File::Mode::Read)) return {TState::Changed, {}};
  const platform::TFileIdentity now = file.IdentityAtOpen();
  const auto newLength = static_cast<std::int64_t>(entry.newLength);
  const auto oldLength = static_cast<std::int64_t>(planned.old.size());
  const std::int64_t sizeAfter = planned.before.size - oldLength + newLength;
  // The entry keeps the new bytes' length only, so TFileEdit::InPlace cannot tell.
  const bool tail = planned.offset + oldLength == planned.before.size;
  const bool inPlace = newLength == oldLength || tail;
  const std::string atOffset = ReadRegion(file, planned.offset, entry.newLength);
  const bool written = now.size == sizeAfter &&
                       static_cast<std::int64_t>(atOffset.size()) == newLength &&
                       Checksum(atOffset) == entry.newChecksum;
  if (!written) {
    if (now.size == planned.before.size &&
        ReadRegion(file, planned.offset, planned.old.size()) == planned.old)
      return {TState::Untouched, {}};
    // Written in place part way: the same file, its size between the two.
    const bool torn = inPlace && now.SameFile(planned.before) &&
                      now.size >= std::min(planned.before.size, sizeAfter) &&
                      now.size <= std::max(planned.before.size, sizeAfter);
    if (!torn) return {TState::Changed, {}};
  }
  // Back to the old bytes: the edit run the other way, on the file as it is now. In place, over
  // whatever the region holds, torn or whole, the tail's old size with it; a rewrite is rewritten.
  platform::TFileEdit back;
  back.name = planned.name;
  back.before = now;
  back.offset = planned.offset;
  back.replacement = planned.old;
  if (inPlace && tail)
    back.old = ReadRegion(
        file, planned.offset,
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, now.size - planned.offset)));
  else if (inPlace)
    back.old = ReadRegion(file, planned.offset, planned.old.size());
  else
    back.old = atOffset;
  file.Close();
  if (platform::WriteEdit(back)) return {TState::Restored, {}};
  return {TState::Failed, std::strerror(errno)};
}

}  // namespace

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/tessaline";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/state/tessaline";
}

TJournal::~TJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool TJournal::Fail(const std::string& what) {
  error_ = "cannot " + what + " the batch journal " + name_ + ": " + std::strerror(errno);
  return false;
}

bool TJournal::Create(const std::string& folder) {
  struct stat st;
  newFolder_ = ::stat(folder.c_str(), &st) != 0;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  name_ = folder + "/" + std::string(kPrefix) +
          std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + "-" +
          std::to_string(::getpid()) + std::string(kSuffix);
  if (!MakeFolders(folder)) return Fail("create the folder of");
  fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) return Fail("create");
  if (::flock(fd_, LOCK_EX) != 0) return Fail("lock");
  pending_.assign(kMagic);
  return true;
}

bool TJournal::Append(char type, const std::string& payload) {
  return Record(type, [&payload](std::string& out) { out.append(payload); });
}

template <typename PutPayload>
bool TJournal::Record(char type, PutPayload put) {
  // The payload goes straight after its length, which is filled in once it is known.
  pending_.push_back(type);
  const std::size_t lengthAt = pending_.size();
  Put(pending_, std::uint64_t{0});
  const std::size_t payloadAt = pending_.size();
  put(pending_);
  const std::uint64_t length = pending_.size() - payloadAt;
  std::memcpy(pending_.data() + lengthAt, &length, sizeof length);
  Put(pending_, RecordChecksum(type, std::string_view(pending_).substr(payloadAt)));
  // Written on as it grows, flushed by Sync: a long batch's records are not all held at once.
  return fd_ >= 0 && (pending_.size() < kWriteAt || WritePending());
}

bool TJournal::Add(const platform::TFileEdit& edit, const std::string& temporary) {
  return Record(kEntry, [&](std::string& out) { PutEntry(out, edit, temporary); });
}

bool TJournal::WritePending() {
  if (pending_.empty()) return true;
  const auto at = static_cast<off_t>(size_);
  if (!WriteAll(fd_, pending_.data(), pending_.size(), at)) return Fail("write");
  // The disk starts on these bytes now, while the batch plans on; Sync then waits for less.
  ::sync_file_range(fd_, at, static_cast<off_t>(pending_.size()), SYNC_FILE_RANGE_WRITE);
  size_ += pending_.size();
  pending_.clear();
  return true;
}

bool TJournal::Sync() {
  if (fd_ < 0 || !error_.empty() || !WritePending()) return false;
  if (::fsync(fd_) != 0) return Fail("write");
  if (!named_) {
    // The journal's name, and the state folder's when it is new, made durable once.
    const std::string folder = name_.substr(0, name_.rfind('/'));
    if (newFolder_) SyncFolder(folder.substr(0, folder.rfind('/')));
    SyncFolder(folder);
    named_ = true;
  }
  return true;
}

bool TJournal::Commit() {
  if (fd_ < 0 || !named_) return fd_ >= 0;
  if (::ftruncate(fd_, static_cast<off_t>(kMagic.size())) != 0 || ::fsync(fd_) != 0)
    return Fail("commit");
  size_ = kMagic.size();
  return true;
}

bool TJournal::Done() {
  if (fd_ < 0) return false;
  if (!named_) {
    // Nothing was ever made durable: there is nothing to mark.
    ::close(fd_);
    fd_ = -1;
    return ::unlink(name_.c_str()) == 0;
  }
  Append(kDone, "");
  const bool marked = Sync();
  ::close(fd_);
  fd_ = -1;
  // A journal marked done is never recovered, so its removal need not be durable; one that could
  // not be marked (a full disk) must go, durably, or the next start would take the batch back.
  const bool removed = ::unlink(name_.c_str()) == 0;
  if (!marked && removed) SyncFolder(name_.substr(0, name_.rfind('/')));
  return marked || removed;
}

std::vector<TRecovered> RecoverJournals(const std::string& folder) {
  std::vector<TRecovered> recovered;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return recovered;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() > kPrefix.size() + kSuffix.size() &&
        name.substr(0, kPrefix.size()) == kPrefix &&
        name.substr(name.size() - kSuffix.size()) == kSuffix)
      names.push_back(folder + "/" + std::string(name));
  }
  ::closedir(dir);
  // Oldest first: a later batch's old bytes are what an earlier one left.
  std::sort(names.begin(), names.end());
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string& name = *it;
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // a batch still running
      ::close(fd);
      continue;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    std::vector<Entry> entries;
    bool done = false;
    bool failed = !ParseJournal(bytes, entries, done);
    if (!failed && !done) {
      // The latest edit first: an earlier edit of the same file expects what the later one found.
      for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        auto [state, why] = Recover(*e);
        failed |= state == TRecovered::TState::Failed;
        recovered.push_back({e->edit.name, state, std::move(why)});
      }
    }
    if (failed)
      ::rename(name.c_str(), (name + ".failed").c_str());
    else
      ::unlink(name.c_str());
    ::close(fd);
  }
  return recovered;
}

std::vector<std::string> RecoveryReport(const std::vector<TRecovered>& recovered) {
  using TState = TRecovered::TState;
  std::vector<std::string> lines;
  std::size_t restored = 0;
  for (const TRecovered& r : recovered) restored += r.state == TState::Restored;
  if (restored > 0)
    lines.push_back("A batch cut short was taken back: " + std::to_string(restored) +
                    (restored == 1 ? " file has its" : " files have their") + " old tags again.");
  for (const TRecovered& r : recovered) {
    if (r.state == TState::Changed)
      lines.push_back(r.file + ": changed since the batch that was cut short; left as it is.");
    else if (r.state == TState::Failed)
      lines.push_back(r.file + ": its old tags could not be put back (" + r.why + ").");
  }
  return lines;
}

}  // namespace core
