#include "statusmonitor/start_up.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/sysroot/sysroot.h"
#include "product/product_build.h"

namespace zk::statmon {
namespace {

std::optional<bool> g_administratorForTests;

constexpr std::u16string_view kRestrictedText = u"プリンタ設定情報を更新する権限が制限されています。よろしいですか？";
constexpr std::u16string_view kNoRightsText =
    u"プリンタ設定情報を更新する権限はありません。\u3000表示のみになりますがよろしいですか？";

// Groups whose members administer the machine.
constexpr std::array<const char*, 3> kAdministratorGroups{"sudo", "wheel", "admin"};

bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char16_t a, char16_t b) { return (a >= u'A' && a <= u'Z' ? a + 32 : a) == b; });
}

}  // namespace

StartMode StartModeOf(std::u16string_view commandLine) {
  if (EqualsIgnoringCase(commandLine, u"-s")) return StartMode::kHidden;
  if (EqualsIgnoringCase(commandLine, u"-i")) return StartMode::kPrinterSelection;
  return StartMode::kNormal;
}

std::filesystem::path InstanceLockFolder() { return sysroot::RunDirectory(); }

posix::UniqueFd TakeInstanceLock(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::u16string_view program = product::CurrentBuild().files.statusMonitor;
  const std::filesystem::path path = folder / (std::string(program.begin(), program.end()) + ".lock");
  posix::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!fd) return {};
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return {};
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return {};
  return fd;
}

bool UserIsAdministrator() {
  if (g_administratorForTests) return *g_administratorForTests;
  if (::geteuid() == 0) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgroups(count, groups.data()) != count) return false;
  for (const char* name : kAdministratorGroups) {
    if (const group* entry = ::getgrnam(name)) {
      if (std::find(groups.begin(), groups.end(), entry->gr_gid) != groups.end()) return true;
    }
  }
  return false;
}

void SetAdministratorForTests(std::optional<bool> answer) { g_administratorForTests = answer; }

std::optional<std::u16string_view> RightsWarning(bool isAdministrator, const RightsTable& rights) {
  if (isAdministrator || rights[kRightNoStartWarning] != 0) return std::nullopt;
  int granted = 0;
  for (const std::int16_t right : rights) granted += right;
  return granted != 0 ? kRestrictedText : kNoRightsText;
}

}  // namespace zk::statmon
