/*
 * Decides what the program needs before its window loads. StartModeOf reads the start mode from
 * the whole command-line text. TakeInstanceLock holds a per-user flock on a file in the run
 * directory, trying numbered names until it finds one the user owns. UserIsAdministrator checks
 * for root or for membership in an administrator group, unless tests have fixed the answer through
 * SetAdministratorForTests. RightsWarning picks which warning, if any, a user without
 * administrator rights sees.
 */
#include "statusmonitor/start_up.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/sysroot/sysroot.h"
#include "product/product_build.h"

namespace zk::statmon {
namespace {

// When set, UserIsAdministrator returns this answer without asking the system;
// SetAdministratorForTests sets it or clears it with nullopt.
std::optional<bool> g_administratorForTests;

// Names of the user's own lock tried before giving up: each one passed over
// is a name another user made first.
constexpr int kInstanceLockNames = 16;

constexpr std::u16string_view kRestrictedText = u"プリンタ設定情報を更新する権限が制限されています。よろしいですか？";
constexpr std::u16string_view kNoRightsText =
    u"プリンタ設定情報を更新する権限はありません。\u3000表示のみになりますがよろしいですか？";

// Groups whose members administer the machine.
constexpr std::array<const char*, 3> kAdministratorGroups{"sudo", "wheel", "admin"};

// The four-iterator std::equal also requires equal lengths. Only the ASCII capitals in `text` are
// folded, by adding 32 (for example 'S', 83, becomes 's', 115), so `lower` must already be
// lowercase.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char16_t a, char16_t b) { return (a >= u'A' && a <= u'Z' ? a + 32 : a) == b; });
}

}  // namespace

// The whole text must match, so "-s " with a trailing space, or "-s -i", gives kNormal.
StartMode StartModeOf(std::u16string_view commandLine) {
  if (EqualsIgnoringCase(commandLine, u"-s")) return StartMode::kHidden;
  if (EqualsIgnoringCase(commandLine, u"-i")) return StartMode::kPrinterSelection;
  return StartMode::kNormal;
}

std::filesystem::path InstanceLockFolder() { return sysroot::RunDirectory(); }

InstanceLock TakeInstanceLock(const std::filesystem::path& folder) {
  InstanceLock lock;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::u16string_view program = product::CurrentBuild().files.statusMonitor;
  // The stem is the program's file name (each char16_t unit narrowed to char), a dot and the
  // effective uid. For uid 1000 the names run stem.lock, then stem-1.lock up to stem-15.lock.
  const std::string stem = std::string(program.begin(), program.end()) + "." + std::to_string(::geteuid());
  // Every instance of the user walks the same names, so all meet at the
  // first one that is the user's own.
  for (int attempt = 0; attempt < kInstanceLockNames; ++attempt) {
    lock.name = folder / (stem + (attempt == 0 ? std::string() : "-" + std::to_string(attempt)) + ".lock");
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps open from blocking on
    // a special file. A file this call creates gets mode 0600.
    posix::UniqueFd fd(::open(lock.name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              S_IRUSR | S_IWUSR));
    struct stat info {};
    // These four errors mean the name is taken by something unusable, so the next name is tried.
    // Any other open failure ends with kFailed and errno as open set it.
    if (!fd && errno != ELOOP && errno != EACCES && errno != EPERM && errno != EISDIR) return lock;
    // A name counts as the user's only when it is a regular file owned by the effective uid;
    // otherwise the next name is tried.
    if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    // With LOCK_NB a held lock gives EWOULDBLOCK, which is reported as kRunning. Any other flock
    // error leaves kFailed.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) lock.outcome = InstanceLock::Outcome::kRunning;
      return lock;
    }
    // The lock lasts as long as this descriptor stays open, so the caller must keep the returned
    // InstanceLock alive.
    lock.fd = std::move(fd);
    lock.outcome = InstanceLock::Outcome::kHeld;
    return lock;
  }
  // All 16 names were passed over.
  errno = EACCES;
  return lock;
}

bool UserIsAdministrator() {
  if (g_administratorForTests) return *g_administratorForTests;
  if (::geteuid() == 0) return true;
  // The first call only counts the groups. If the second call returns a different count, the group
  // list changed in between and the answer is false.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgroups(count, groups.data()) != count) return false;
  for (const char* name : kAdministratorGroups) {
    // A group missing from the group database is skipped.
    if (const group* entry = ::getgrnam(name)) {
      if (std::find(groups.begin(), groups.end(), entry->gr_gid) != groups.end()) return true;
    }
  }
  return false;
}

void SetAdministratorForTests(std::optional<bool> answer) { g_administratorForTests = answer; }

std::optional<std::u16string_view> RightsWarning(bool isAdministrator, const RightsTable& rights) {
  // Apart from these two cases, the sum of all rights decides: any nonzero sum gives the
  // restricted text, and all zeros give the no-rights text.
  if (isAdministrator || rights[kRightNoStartWarning] != 0) return std::nullopt;
  int granted = 0;
  for (const std::int16_t right : rights) granted += right;
  return granted != 0 ? kRestrictedText : kNoRightsText;
}

}  // namespace zk::statmon
