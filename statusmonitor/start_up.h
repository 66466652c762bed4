// What the program decides before its window loads: one instance only, the
// start mode from the command line, the administrator test and the warning
// to a user whose rights are restricted.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/unique_fd.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

enum class StartMode : std::int16_t { kNormal = 0, kHidden = 1, kPrinterSelection = 2 };

// The whole command-line text: "-s" or "-i" in any case, nothing else.
StartMode StartModeOf(std::u16string_view commandLine);

// The single-instance lock of this user: one instance per user of the
// sysroot, as the system has one per session. `held` when it is taken and
// kept while the descriptor is open; `running` when another instance of the
// same user holds it; `failed` (errno set) when no name of the user's could
// be taken. The file lies in `folder`, made private to the user and never
// reached through a link; a name another user took first is passed over.
struct InstanceLock {
  enum class Outcome { kHeld, kRunning, kFailed } outcome = Outcome::kFailed;
  posix::UniqueFd fd;
  std::filesystem::path name;  // the last name tried
};
InstanceLock TakeInstanceLock(const std::filesystem::path& folder);
std::filesystem::path InstanceLockFolder();

// The shell's administrator test. Tests may fix the answer.
bool UserIsAdministrator();
void SetAdministratorForTests(std::optional<bool> answer);

// The warning a user without administrator rights sees at start (OK and
// Cancel; Cancel ends the program); none for an administrator or when the
// warning is switched off.
std::optional<std::u16string_view> RightsWarning(bool isAdministrator, const RightsTable& rights);

inline constexpr std::u16string_view kBothLibrariesMissingText =
    u"GMN08CT.dllとGMN09CT.dllが両方見つかりません。処理を終了します。";
inline constexpr std::u16string_view kPortManagerMissingText =
    u"RO Vezu Vezuvudが見つかりません。処理を終了します。";

}  // namespace zk::statmon
