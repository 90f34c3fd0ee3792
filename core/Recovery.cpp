/*
 * Takes back batches that a crash cut short. RecoverJournals goes through the running journals
 * newest first. It skips any journal another process holds locked. A done journal is finished.
 * Otherwise each item after the last commit is undone, latest first, through Recover. Recover asks
 * PlanTakeBack, RenameState or CreatedState whether the disk still shows what the batch did, and
 * acts only on Done or Torn. RecoveryReport turns the results into lines for the user.
 */
#include "core/Recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Journal.h"
#include "platform/File.h"

namespace core {

namespace {

// Reads `length` bytes at `offset` of `file`; fewer at its end.
std::string ReadRegion(const platform::File& file, std::int64_t offset, std::uint64_t length) {
  // Sized to the full request, then cut to what ReadAt returned; an error gives an empty string.
  std::string bytes(static_cast<std::size_t>(length), '\0');
  const std::int64_t got = file.ReadAt(offset, bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

bool Lstat(const std::string& name, struct stat& st) { return ::lstat(name.c_str(), &st) == 0; }

// Only device and inode are compared, so a file counts as the same one after a rename.
bool Names(const struct stat& st, const platform::TFileIdentity& identity) {
  return static_cast<std::uint64_t>(st.st_dev) == identity.device &&
         static_cast<std::uint64_t>(st.st_ino) == identity.inode;
}

using TState = TRecovered::TState;

// Takes back one item of a journal cut short: its state, and why it failed.
std::pair<TState, std::string> Recover(const TJournalItem& item) {
  // Each case first judges the disk, and only a change still in place is reversed, so running
  // recovery twice does not undo anything twice.
  switch (item.type) {
    case TRecordType::Edit: {
      // A rewrite cut short may have left its temporary file.
      if (!item.temporary.empty()) ::unlink(item.temporary.c_str());
      platform::TFileEdit back;
      const TBackState state = PlanTakeBack(item, back);
      if (state == TBackState::Untouched) return {TState::Untouched, {}};
      if (state == TBackState::Changed) return {TState::Changed, {}};
      // Done or Torn: `back` puts the old bytes over what is there now.
      if (platform::WriteEdit(back)) return {TState::Restored, {}};
      return {TState::Failed, std::strerror(errno)};
    }
    case TRecordType::Rename: {
      const TBackState state = RenameState(item);
      if (state != TBackState::Done)
        return {state == TBackState::Untouched ? TState::Untouched : TState::Changed, {}};
      // The file is moved from its new name back to its old one.
      if (platform::MoveFileNoReplace(item.to, item.edit.name)) return {TState::Restored, {}};
      return {TState::Failed, std::strerror(errno)};
    }
    case TRecordType::Created: {
      const TBackState state = CreatedState(item);
      if (state != TBackState::Done)
        return {state == TBackState::Untouched ? TState::Untouched : TState::Changed, {}};
      if (::unlink(item.edit.name.c_str()) == 0) return {TState::Restored, {}};
      return {TState::Failed, std::strerror(errno)};
    }
    case TRecordType::Folder:
      // Removed when the batch's files in it are gone; a folder holding anything else stays.
      if (::rmdir(item.edit.name.c_str()) == 0 || errno == ENOENT) return {TState::Untouched, {}};
      return {TState::Changed, {}};
    default:
      return {TState::Untouched, {}};
  }
}

// Finishes a journal that ended but was not renamed as ended (a crash between the two).
void Finish(const std::string& name, const TJournalContents& journal) {
  const std::string folder = name.substr(0, name.rfind('/'));
  if (journal.undoes.empty()) {
    // The running suffix of the name is swapped for the done suffix.
    const std::string ended =
        name.substr(0, name.size() - kRunningSuffix.size()) + std::string(kDoneSuffix);
    ::rename(name.c_str(), ended.c_str());
    return;
  }
  // An undo that ended marks the journal it took back as undone, and its own journal is removed
  // rather than kept as ended.
  MarkUndone(folder + "/" + journal.undoes);
  ::unlink(name.c_str());
}

}  // namespace

// Example: before.size 1000, offset 10, 100 old bytes, 120 new bytes. sizeAfter is 1020 and tail
// is false (110 is not 1000), so the edit is not in place. The result is Done only if the file is
// 1020 bytes and the 120 bytes at 10 match newChecksum. `back` then swaps those 120 bytes for the
// 100 old ones.
TBackState PlanTakeBack(const TJournalItem& item, platform::TFileEdit& back) {
  const platform::TFileEdit& planned = item.edit;
  platform::File file;
  if (!file.Open(planned.name, platform::File::Mode::Read)) return TBackState::Changed;
  const platform::TFileIdentity now = file.IdentityAtOpen();
  const auto newLength = static_cast<std::int64_t>(item.newLength);
  const auto oldLength = static_cast<std::int64_t>(planned.old.size());
  const std::int64_t sizeAfter = planned.before.size - oldLength + newLength;
  // The item keeps the new bytes' length only, so TFileEdit::InPlace cannot tell.
  const bool tail = planned.offset + oldLength == planned.before.size;
  const bool inPlace = newLength == oldLength || tail;
  const std::string atOffset = ReadRegion(file, planned.offset, item.newLength);
  TBackState state = TBackState::Done;
  // The new bytes are not there. If the old bytes and the old size are, the edit never happened.
  // Otherwise a torn in-place write is the only case still taken back.
  if (now.size != sizeAfter || static_cast<std::int64_t>(atOffset.size()) != newLength ||
      Checksum(atOffset) != item.newChecksum) {
    if (now.size == planned.before.size &&
        ReadRegion(file, planned.offset, planned.old.size()) == planned.old)
      return TBackState::Untouched;
    // Written in place part way: the same file, its size between the two.
    const bool torn = inPlace && now.SameFile(planned.before) &&
                      now.size >= std::min(planned.before.size, sizeAfter) &&
                      now.size <= std::max(planned.before.size, sizeAfter);
    if (!torn) return TBackState::Changed;
    state = TBackState::Torn;
  }
  back.name = planned.name;
  back.before = now;
  back.offset = planned.offset;
  back.replacement = planned.old;
  // A tail write may have stopped at any length, so everything from the offset to the end is
  // replaced. An equal-length write replaces old.size() bytes, and a rewrite replaces the new
  // bytes read above.
  if (inPlace && tail)
    back.old = ReadRegion(
        file, planned.offset,
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, now.size - planned.offset)));
  else if (inPlace)
    back.old = ReadRegion(file, planned.offset, planned.old.size());
  else
    back.old = atOffset;
  return state;
}

// Done only when the new name holds the recorded file and the old name is free, so that moving it
// back overwrites nothing. lstat does not follow a link.
TBackState RenameState(const TJournalItem& item) {
  struct stat st {};
  if (Lstat(item.to, st) && Names(st, item.identity) && !Lstat(item.edit.name, st))
    return TBackState::Done;
  if (Lstat(item.edit.name, st) && Names(st, item.identity)) return TBackState::Untouched;
  return TBackState::Changed;
}

TBackState CreatedState(const TJournalItem& item) {
  platform::File file;
  // A missing file was never made, or is already gone; any other open failure is Changed.
  if (!file.Open(item.edit.name, platform::File::Mode::Read))
    return errno == ENOENT ? TBackState::Untouched : TBackState::Changed;
  // Done only when the file's identity equals the one recorded once it was made.
  return file.IdentityAtOpen() == item.identity ? TBackState::Done : TBackState::Changed;
}

// Reads the whole file in 64 KiB chunks, retrying on EINTR. It returns false on an open or read
// error, and `bytes` may then hold part of the file.
bool ReadJournal(const std::string& name, std::string& bytes) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[1 << 16];
  bool ok = true;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

std::vector<TRecovered> RecoverJournals(const std::string& folder) {
  std::vector<TRecovered> recovered;
  const std::vector<std::string> names = JournalsIn(folder, kRunningSuffix);
  // Newest first: a later batch's old bytes are what an earlier one left.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string& name = *it;
    // This descriptor only holds the lock until close. The bytes are read again by name.
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // a batch still running
      ::close(fd);
      continue;
    }
    std::string bytes;
    const TJournalContents journal =
        ReadJournal(name, bytes) ? ParseJournal(bytes) : TJournalContents{};
    // A journal that cannot be read or has an unknown format is kept as failed.
    bool failed = !journal.known;
    if (journal.known && !OwnJournal(journal, name)) {
      // An ended journal a crash caught while it was being reused: nothing of a batch.
      ::unlink(name.c_str());
      ::close(fd);
      continue;
    }
    if (journal.done) {
      Finish(name, journal);
      ::close(fd);
      continue;
    }
    if (!failed) {
      // The latest first: an earlier edit of the same file expects what the later one found.
      for (std::size_t i = journal.items.size(); i-- > journal.committed;) {
        const TJournalItem& item = journal.items[i];
        auto [state, why] = Recover(item);
        failed |= state == TState::Failed;
        // Folders are left out of the report.
        if (item.type != TRecordType::Folder)
          recovered.push_back({item.edit.name, state, std::move(why)});
      }
    }
    // A journal with any failed item is kept under its name with ".failed" added; one fully
    // recovered is deleted.
    if (failed)
      ::rename(name.c_str(), (name + ".failed").c_str());
    else
      ::unlink(name.c_str());
    ::close(fd);
  }
  return recovered;
}

// One count line for the restored files (singular or plural), then one line for each Changed or
// Failed file. Untouched files give no line, and the result is empty when there is nothing to
// tell.
std::vector<std::string> RecoveryReport(const std::vector<TRecovered>& recovered) {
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
