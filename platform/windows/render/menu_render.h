// Draws a tracked popup menu of the UI model as its menu window shows:
// its rows in the menu's rectangle, separators as lines, checked items
// with a tick, disabled ones grey, the default item bold, access keys
// underlined, the row under the user's pointer or keys highlighted.
#pragma once

#include "platform/windows/menus.h"
#include "platform/windows/render/dialog_render.h"

#include <optional>

namespace zk::windows {

// The menu's picture, as large as its rectangle; item `highlighted` (an
// index of its items, -1: none) marked. nullopt when drawing fails.
std::optional<RenderedWindow> RenderMenu(const MenuView& menu, int highlighted);
// The index of the item at height `y` of the menu's picture, separators
// too; -1 in the margins.
int MenuItemAt(const MenuView& menu, int y);

}  // namespace zk::windows
