// Two edits of one file in one queue (the ID3v2 tag at the start, then the ID3v1 trailer at the
// end, both planned on the file as it was), with queues so short that such a pair fills one: every
// edit is written, the batch is journaled whole, and its undo gives every file back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/BatchWriter.h"
#include "core/Undo.h"
#include "platform/File.h"
#include "platform/FileEdit.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// An edit in place of `file`'s bytes at `offset` by `text`, planned on the file as it is now.
platform::TFileEdit EditOf(const std::string& file, std::int64_t offset, const std::string& text) {
  platform::File open;
  EXPECT_TRUE(open.Open(file, platform::File::Mode::Read));
  platform::TFileEdit edit;
  edit.name = file;
  edit.before = open.IdentityAtOpen();
  edit.offset = offset;
  edit.old = ReadFile(file).substr(static_cast<std::size_t>(offset), text.size());
  edit.replacement = text;
  return edit;
}

TEST(BatchWriter, AFilesSecondEditFollowsItsFirstInTheQueueEvenWhenTheFirstFillsIt) {
  testing_support::TempDir dir;
  testing_support::ScopedStateFolder state;
  const std::string original(100, '.');
  std::vector<std::string> files;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    files.push_back(dir / name);
    WriteFile(files.back(), original);
  }
  core::TBatchWriter writer(core::StateFolder(), 2);
  ASSERT_TRUE(writer.Begin("Update"));
  // A queue of two: "a", then "b"'s first edit fills it and its second follows it there.
  ASSERT_TRUE(writer.Add(EditOf(files[0], 0, "A")));
  platform::TFileEdit tagB = EditOf(files[1], 0, "B"), trailerB = EditOf(files[1], 90, "b");
  ASSERT_TRUE(writer.Add(std::move(tagB), true));
  ASSERT_TRUE(writer.Add(std::move(trailerB)));
  // "c"'s second edit changes nothing; "d"'s pair fills the next queue; "e" alone.
  platform::TFileEdit tagC = EditOf(files[2], 0, "C"), trailerC = EditOf(files[2], 90, ".");
  ASSERT_TRUE(writer.Add(std::move(tagC), true));
  ASSERT_TRUE(writer.Add(std::move(trailerC)));
  platform::TFileEdit tagD = EditOf(files[3], 0, "D"), trailerD = EditOf(files[3], 90, "d");
  ASSERT_TRUE(writer.Add(std::move(tagD), true));
  ASSERT_TRUE(writer.Add(std::move(trailerD)));
  ASSERT_TRUE(writer.Add(EditOf(files[4], 0, "E")));
  ASSERT_TRUE(writer.End());
  EXPECT_TRUE(writer.Failures().empty());
  EXPECT_EQ(writer.Files(), 5u);

  const auto with = [&](const char* head, const char* tail) {
    std::string bytes = original;
    bytes.replace(0, 1, head);
    bytes.replace(90, 1, tail);
    return bytes;
  };
  EXPECT_EQ(ReadFile(files[0]), with("A", "."));
  EXPECT_EQ(ReadFile(files[1]), with("B", "b"));
  EXPECT_EQ(ReadFile(files[2]), with("C", "."));
  EXPECT_EQ(ReadFile(files[3]), with("D", "d"));
  EXPECT_EQ(ReadFile(files[4]), with("E", "."));

  const core::TUndoReport undo = core::UndoLast(core::StateFolder());
  EXPECT_EQ(undo.outcome, core::TUndoReport::TOutcome::Undone);
  EXPECT_TRUE(undo.left.empty());
  for (const std::string& file : files) EXPECT_EQ(ReadFile(file), original) << file;
}

}  // namespace
