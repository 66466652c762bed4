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

// The single-instance lock: held while the returned descriptor is open;
// invalid when another instance holds it. The file lies in `folder`, is
// created private to the user and is never reached through a link.
posix::UniqueFd TakeInstanceLock(const std::filesystem::path& folder);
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
