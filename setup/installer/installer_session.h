// One run of the installer: its plan, the language of its texts, the
// window that owns its message boxes and the platform queries it needs.
#pragma once

#include "platform/windows/dialogs.h"
#include "setup/installer/install_plan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zk::installer {

// Free bytes available to the caller on the drive of a root ("C:\"),
// nullopt when the query fails.
using FreeBytesQuery = std::function<std::optional<std::uint64_t>(std::string_view root)>;

// The sysroot drive's free bytes, from the file system behind it.
std::optional<std::uint64_t> DriveFreeBytes(std::string_view root, unsigned codePage);

struct Session {
  InstallPlan plan;
  Language language = Language::kEnglish;
  HWND owner = nullptr;  // of every message box from now on
  FreeBytesQuery freeBytes;  // DriveFreeBytes unless a test gives one
};

// Message boxes of the installer: the text in the plan's code page; the
// caption the Title, or the system's default.
enum class Caption { kDefault, kTitle };
int ShowMessage(const Session& session, HWND owner, std::string_view text, Caption caption, UINT type);

template <class... Args>
int ShowText(const Session& session, HWND owner, Caption caption, UINT type, TextId id, const Args&... args) {
  return ShowMessage(session, owner, FormatText(id, session.language, session.plan.codePage, args...), caption, type);
}

// An error box owned by the session's window, under the system's caption.
template <class... Args>
void ShowError(const Session& session, TextId id, const Args&... args) {
  ShowText(session, session.owner, Caption::kDefault, MB_OK | MB_ICONERROR, id, args...);
}

// ANSI text of the plan as UTF-16 for the platform, "?" for bytes the code
// page lacks.
std::u16string Wide(const Session& session, std::string_view ansi);
std::string Narrow(const Session& session, std::u16string_view wide);

}  // namespace zk::installer
