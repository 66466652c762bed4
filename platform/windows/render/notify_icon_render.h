// Draws a notification icon of the UI model at the size the tray gives it:
// its icon's picture, scaled to fit; an icon handle with no picture (none,
// or destroyed) shows a disc with the first letter of the tip.
#pragma once

#include "platform/windows/render/dialog_render.h"
#include "platform/windows/shell_notify.h"

#include <optional>

namespace zk::windows {

// The size an icon asks the tray for.
inline constexpr int kTrayIconSize = 22;

// nullopt for an empty size or when drawing fails.
std::optional<RenderedWindow> RenderNotifyIcon(const NotifyIconView& icon, int width, int height);

}  // namespace zk::windows
