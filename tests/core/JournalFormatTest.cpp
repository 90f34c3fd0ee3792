// The summary of a journal (its command and the done record's count) read without its old bytes:
// across records small and large, past what a reused file left after the new records, and from
// the end of the file, where the done record of an ended batch lies.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "TestFiles.h"
#include "core/JournalFormat.h"

namespace {

struct SummaryCase {
  const char* name;
  int small;       // renames of a short name each
  int large;       // renames whose old name is 100 000 bytes, between the small ones
  bool done;       // whether the journal ends with a done record
  bool staleTail;  // bytes another journal left after this one's records
  int cut = 0;     // bytes of the end lost (a done record torn by a crash)
};

TEST(JournalFormat, TheSummaryFindsTheDoneRecordBehindEveryOtherRecord) {
  const SummaryCase cases[] = {
      {"empty batch", 0, 0, true, false},
      {"many small records, several reads of the file", 5000, 0, true, false},
      {"records larger than a read", 200, 3, true, false},
      {"reused file with an old done record after the new ones", 300, 1, true, true},
      {"unfinished batch over an old done record", 300, 1, false, true},
      {"done record torn at its last byte", 300, 1, false, false, 1},
  };
  testing_support::TempDir dir;
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    core::TRecordWriter writer;
    std::string bytes;
    writer.Begin(bytes, 42, "Update", "", "batch-1-1");
    const platform::TFileIdentity identity{};
    for (int i = 0; i < c.small + c.large; ++i) {
      const bool large = c.large > 0 && i % (c.small / c.large + 1) == 0;
      writer.Rename(bytes, large ? std::string(100000, 'x') : "old " + std::to_string(i),
                    "new " + std::to_string(i), identity);
    }
    if (c.done || c.cut > 0) writer.Done(bytes, 1234);
    bytes.resize(bytes.size() - static_cast<std::size_t>(c.cut));
    if (c.staleTail) {
      // What a bigger batch of another journal left: its records and its done record.
      core::TRecordWriter old;
      std::string head, tail;
      old.Begin(head, 7, "Remove", "", "batch-0-1");
      for (int i = 0; i < 2000; ++i) old.Rename(tail, "a", "b", identity);
      old.Done(tail, 99);
      bytes += tail;
    }
    const std::string name = dir / "journal";
    {
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::close(fd);
    }
    const int fd = ::open(name.c_str(), O_RDONLY);
    const core::TJournalContents summary = core::ReadJournalSummary(fd);
    ::close(fd);
    EXPECT_EQ(summary.command, "Update");
    EXPECT_EQ(summary.done, c.done);
    EXPECT_EQ(summary.files, c.done ? 1234u : 0u);
    // The full reading agrees.
    const core::TJournalContents whole = core::ParseJournal(bytes);
    EXPECT_EQ(whole.done, summary.done);
    EXPECT_EQ(whole.files, summary.files);
  }
}

}  // namespace
