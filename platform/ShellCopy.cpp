#include "platform/ShellCopy.h"

#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "platform/File.h"

namespace platform {

namespace {

// A name for the copy in progress: hidden, and matched by no "*.mp3" mask, so a scan running
// beside a copy never lists it.
std::string TemporaryName(const std::string& folder) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = folder + ".tessaline-copy-";
  for (int i = 0; i < 8; ++i) name += kDigits[random() % (sizeof kDigits - 1)];
  return name;
}

}  // namespace

std::string ExtractFileName(const std::string& name) {
  const std::string::size_type slash = name.rfind(PathDelim);
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool ShellCopy(const std::string& source, const std::string& folder) {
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

  File out;
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = TemporaryName(dir);
    if (out.CreateNew(temp, 0600)) break;
    if (errno != EEXIST || attempt == 99) return false;
  }
  const struct timespec times[2] = {{0, UTIME_NOW}, from.st_mtim};
  bool ok = out.CopyFrom(in, 0) && out.SetPermissions(from.st_mode & 07777) &&
            ::futimens(out.Descriptor(), times) == 0 && out.Sync();
  int err = ok ? 0 : errno;
  if (!out.Close() && ok) {
    ok = false;
    err = errno;
  }
  if (ok && !ReplaceFile(temp, target)) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    DeleteFile(temp);
    errno = err;
  }
  return ok;
}

}  // namespace platform
