/*
 * Maps profile file names to host paths and remembers each mapping by name, so repeated calls on
 * one name skip resolving it through the sysroot. A remembered path holds only for the sysroot
 * root it was resolved under and is dropped once that root changes.
 */
#include "platform/profile/profile_path.h"

#include "platform/sysroot/sysroot.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace zk::profile {
namespace {

namespace fs = std::filesystem;

// A program that reads many different files keeps only the latest ones.
constexpr std::size_t kRememberedNames = 64;

struct Memo {
  std::mutex mutex;
  fs::path root;
  std::unordered_map<std::u16string, fs::path> hosts;
};

Memo& TheMemo() {
  static Memo memo;
  return memo;
}

}  // namespace

std::optional<fs::path> ProfileHostPath(std::u16string_view name) {
  // A name with no backslash, slash or colon, such as "win.ini", becomes the Windows directory, a
  // backslash and the name before it is mapped.
  if (name.find_first_of(u"\\/:") == std::u16string_view::npos) {
    std::u16string full = sysroot::WindowsDirectory();
    full += u'\\';
    full += name;
    return sysroot::HostPath(full);
  }
  return sysroot::HostPath(name);
}

std::optional<fs::path> RememberedHostPath(std::u16string_view name) {
  Memo& memo = TheMemo();
  std::lock_guard lock(memo.mutex);
  if (memo.root != sysroot::Root()) return std::nullopt;
  const auto found = memo.hosts.find(std::u16string(name));
  if (found == memo.hosts.end()) return std::nullopt;
  return found->second;
}

void RememberHostPath(std::u16string_view name, const fs::path& host) {
  Memo& memo = TheMemo();
  std::lock_guard lock(memo.mutex);
  if (memo.root != sysroot::Root()) {
    memo.hosts.clear();
    memo.root = sysroot::Root();
  }
  // At the cap the whole map is cleared rather than one entry, so at most 64 names are kept.
  if (memo.hosts.size() >= kRememberedNames) memo.hosts.clear();
  memo.hosts.insert_or_assign(std::u16string(name), host);
}

void ForgetHostPaths() {
  Memo& memo = TheMemo();
  std::lock_guard lock(memo.mutex);
  memo.hosts.clear();
}

}  // namespace zk::profile
