/*
 * Both copies read the source through one open descriptor whose status supplies the mode and time
 * kept, check the destination, fill a TSaveFile through CopyInto and rename it into place; only
 * ShellCopy with TSync::Now flushes before the rename.
 */
#include "platform/ShellCopy.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/File.h"
#include "platform/SaveFile.h"

namespace platform {

namespace {

// Writes the bytes, permissions and modification time of `in` (whose status is `from`) into the
// temporary file of `copy`, not yet in place.
void CopyInto(const File& in, const struct stat& from, TSaveFile& copy) {
  // No result is checked here: the first failure stays recorded in the TSaveFile, later steps do
  // nothing, and the caller's Commit, Close or rename reports it.
  copy.Open();
  copy.CopyFrom(in, 0);
  copy.SetPermissions(from.st_mode & 07777);
  copy.SetModificationTime(from.st_mtim);
}

}  // namespace

std::string ExtractFileName(const std::string& name) {
  const std::string::size_type slash = name.rfind(PathDelim);
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool ShellCopy(const std::string& source, const std::string& folder, TSync sync) {
  File in;
  if (!in.Open(source, File::Mode::Read)) return false;
  struct stat from {};
  if (::fstat(in.Descriptor(), &from) != 0) return false;
  if (!DirectoryExists(folder)) {
    errno = ENOTDIR;
    return false;
  }
  const std::string dir = folder.back() == PathDelim ? folder : folder + PathDelim;
  const std::string name = ExtractFileName(source);
  const std::string target = dir + name;
  struct stat to {};
  // stat follows links, so a destination that is a link to the source itself matches by device and
  // inode.
  if (::stat(target.c_str(), &to) == 0) {
    if (S_ISDIR(to.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
      errno = EEXIST;  // a file cannot be copied onto itself
      return false;
    }
  }

  TSaveFile copy(target);
  CopyInto(in, from, copy);
  if (sync == TSync::Now) return copy.Commit();
  return copy.Close() && copy.CommitFlushed();
}

bool CopyFileAs(const std::string& source, const std::string& target) {
  File in;
  if (!in.Open(source, File::Mode::Read)) return false;
  struct stat from {};
  if (::fstat(in.Descriptor(), &from) != 0) return false;
  struct stat to {};
  // lstat: any entry of that name, a dangling link included, counts as taken.
  if (::lstat(target.c_str(), &to) == 0) {
    errno = EEXIST;
    return false;
  }
  TSaveFile copy(target);
  CopyInto(in, from, copy);
  return copy.Close() && copy.CommitFlushedNoReplace();
}

}  // namespace platform
