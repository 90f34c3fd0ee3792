#pragma once
// Mounts that make a folder unwritable or small for root, who ignores permission bits. The test
// program moves into a mount namespace of its own where it can, so a test that dies leaves no
// mount behind on the machine.

#include <errno.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>
#include <string>

namespace testing_support {

class ScopedMount {
 public:
  ScopedMount() = default;
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  ~ScopedMount() {
    if (!target_.empty()) umount2(target_.c_str(), MNT_DETACH);
  }

  // `target` becomes a read-only view of `source`.
  bool BindReadOnly(const std::string& source, const std::string& target) {
    EnterPrivateNamespace();
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return Failed();
    target_ = target;
    if (mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return Failed();
    return true;
  }
  // A tmpfs of `bytes` on `target`.
  bool Tmpfs(const std::string& target, std::size_t bytes) {
    EnterPrivateNamespace();
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0) return Failed();
    target_ = target;
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  static void EnterPrivateNamespace() {
    static const bool entered =
        unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)entered;  // without a namespace of its own the mount is made in the shared one
  }
  bool Failed() {
    error_ = std::strerror(errno);
    return false;
  }

  std::string target_;
  std::string error_;
};

}  // namespace testing_support
