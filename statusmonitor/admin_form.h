// AdminForm, the administrator's dialog: one check box per right that users
// without administrator rights may be granted; "設定" stores the checks in
// the rights table and the INI file, "閉じる" leaves both as they were.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/windows/dialogs.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

namespace admin_form {
inline constexpr int kFrame = 100;  // Frame1
// Check1(index), the index being the right's.
constexpr int Check(std::size_t right) { return 200 + static_cast<int>(right); }
inline constexpr int kApply = 300;  // Cmd1(0)
inline constexpr int kClose = 301;  // Cmd1(1)
inline constexpr std::u16string_view kCaption = u"管理者設定";
}  // namespace admin_form

// The dialog's layout (tests find its boxes there).
DialogTemplate AdminFormTemplate();

// The dialog, modal over `owner`; returns once it is closed.
void ShowAdminForm(HWND owner, RightsTable& rights, const std::filesystem::path& ini, bool isAdministrator);

}  // namespace zk::statmon
