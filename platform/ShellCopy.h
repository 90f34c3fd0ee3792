#pragma once
// Copying one file into a folder, the way a desktop shell's copy does it: the copy takes the
// source's own name inside the folder and replaces a file of that name.
//
// The copy keeps the source's permission bits and modification time. Its bytes go through a
// TSaveFile (platform/SaveFile.h): a temporary file in the destination folder, renamed into place
// only when every byte is written and flushed, so a copy that fails (a full disk, a read error)
// leaves the old file of that name, or none, and no partial file.
//
//   if (platform::ShellCopy("/music/a/one.mp3", "/backup/")) { /* "/backup/one.mp3" is there */ }

#include <string>

#include "platform/FileEdit.h"

namespace platform {

// The part of `name` after its last "/" (all of it when there is none).
std::string ExtractFileName(const std::string& name);

// Copies the regular file `source` to `folder` + "/" + its own name (no "/" is added when
// `folder` ends in one). True when the copy is in place. False, with errno set and nothing
// changed, when the source is not a readable regular file, `folder` is not an existing folder,
// the destination is the source itself or a folder, or any write fails. With TSync::Later the
// copy is renamed into place unflushed: its caller flushes the file system once for many copies
// (SyncFileSystem), and until then a crash may leave the copy incomplete, never the source.
bool ShellCopy(const std::string& source, const std::string& folder, TSync sync = TSync::Now);

// Copies the regular file `source` to the name `target` as ShellCopy does with TSync::Later (the
// caller flushes), but never over a file: false with errno EEXIST when `target` is taken.
bool CopyFileAs(const std::string& source, const std::string& target);

}  // namespace platform
