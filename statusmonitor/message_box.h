// The status monitor's message boxes: every one carries the program's title.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/windows/dialogs.h"

namespace zk::statmon {

// The title of the main window and of every message box.
std::u16string MessageTitle();

// A message box over `owner` with the program's title; the button pressed.
int ShowMessage(HWND owner, std::u16string_view text, UINT type);

// A failed printer operation: FailureText of the step and code, with the
// exclamation icon.
void FailureBox(HWND owner, std::u16string_view step, std::int32_t code, std::int32_t netError);

inline constexpr std::u16string_view kSaveFailedText = u"設定を保存できません。";

// A save of the INI file `ini` that failed with `error` (nothing for
// ERROR_SUCCESS): the text above, the file and the reason in the system's
// words, with the warning icon.
void TellSaveFailure(HWND owner, const std::filesystem::path& ini, DWORD error);

// A tab's "設定" (`apply`) or "表示" asked first: false when no printer is
// connected (after saying so) or when the user cancels.
bool ConfirmTabButton(HWND owner, int printerCount, bool apply);

}  // namespace zk::statmon
