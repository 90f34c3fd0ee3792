#pragma once
// The bytes of a batch journal, and reading them back.
//
// A journal starts with a line naming its format, then records. Each record is its type (one
// byte), the length of its payload (8 bytes), the payload, and a checksum (XXH3, 64 bits) of the
// payload seeded with the type and with the journal's id, a number drawn for each journal: a
// record left from another journal in a file reused for this one fails its checksum, and so does
// a record cut short by a crash. The records:
//   'B' begin     the journal's id, the command, the journal an undo takes back (else empty),
//                 the journal's own file name without its ending; its checksum is seeded with
//                 its type only. A file whose begin record names another journal is one left
//                 half reused by a crash: nothing of it is read.
//   'E' edit      a file's name and identity before, the region's offset and old bytes, the new
//                 bytes' length and checksum, a rewrite's temporary file (else empty)
//   'R' rename    the old name, the new name, the file's device and inode (written before the
//                 rename is made)
//   'C' created   a file the batch made (a copy), and its identity once made
//   'F' folder    a folder the batch made
//   'K' commit    every record before it is carried out and on the disk
//   'D' done      the batch ended; the number of files it wrote, made, or renamed
// Format 1 (no id, no 'B', only 'E' and 'D') is still read, for journals older programs left.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileEdit.h"

namespace core {

enum class TRecordType : char {
  Begin = 'B',
  Edit = 'E',
  Rename = 'R',
  Created = 'C',
  Folder = 'F',
  Commit = 'K',
  Done = 'D',
};

// XXH3, 64 bits: the checksum of a record and of an edit's new bytes.
std::uint64_t Checksum(std::string_view bytes, std::uint64_t seed = 0);

// One thing a batch did, read back from its journal.
struct TJournalItem {
  TRecordType type = TRecordType::Edit;
  // Edit: the file and its region (the replacement left empty: its length and checksum are
  // kept). Rename: `edit.name` the old name. Created, Folder: `edit.name` what was made.
  platform::TFileEdit edit;
  std::uint64_t newLength = 0;
  std::uint64_t newChecksum = 0;
  std::string temporary;             // Edit: a rewrite's temporary file
  std::string to;                    // Rename: the new name
  platform::TFileIdentity identity;  // Rename: device and inode; Created: all four
};

// A journal read back.
struct TJournalContents {
  bool known = false;  // it starts with a format this program reads
  std::uint64_t id = 0;
  std::string command;  // "Update", "write", ...; empty for format 1
  std::string undoes;   // an undo's journal: the file name of the journal it takes back
  std::string self;     // the journal's own file name without its ending, as its begin says
  std::vector<TJournalItem> items;
  std::size_t committed = 0;  // items before this index are carried out (a commit record)
  bool done = false;
  std::uint64_t files = 0;  // the done record's count
};

// Reads a journal's bytes. A record cut short or whose checksum fails ends the reading: the
// records before it count.
// The file name `name` without its folder and its ending ("batch-<time>-<process>").
std::string JournalStem(const std::string& name);
// Whether `journal`, read from the file `name`, is that file's own (format 1 cannot tell: yes).
TJournalContents ParseJournal(std::string_view bytes);
bool OwnJournal(const TJournalContents& journal, const std::string& name);

// Reads only the begin and done records of the journal open as `fd`, stepping over the records
// between: what a list of batches needs, without reading their old bytes. `items` stays empty.
TJournalContents ReadJournalSummary(int fd);

// Writes records of one journal.
class TRecordWriter {
 public:
  // The format line and the begin record of a new journal.
  void Begin(std::string& out, std::uint64_t id, std::string_view command, std::string_view undoes,
             std::string_view self);
  void Edit(std::string& out, const platform::TFileEdit& edit, std::string_view temporary);
  void Rename(std::string& out, std::string_view from, std::string_view to,
              const platform::TFileIdentity& identity);
  void Created(std::string& out, std::string_view name, const platform::TFileIdentity& identity);
  void Folder(std::string& out, std::string_view name);
  void Commit(std::string& out);
  void Done(std::string& out, std::uint64_t files);

 private:
  template <typename PutPayload>
  void Record(std::string& out, TRecordType type, PutPayload put);

  std::uint64_t id_ = 0;
};

}  // namespace core
