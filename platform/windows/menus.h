// Menus of the UI model: popup menus built from items, tracked modally by
// TrackPopupMenu(Ex) in a menu window of their own placed by the flags on
// the model's screen, the chosen item returned or sent to the owner as
// WM_COMMAND. The test driver reads open menus and chooses from them.
#pragma once

#include "platform/windows/messages.h"

#include <optional>
#include <string>
#include <vector>

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};

inline constexpr UINT MF_STRING = 0x0;
inline constexpr UINT MF_GRAYED = 0x1;
inline constexpr UINT MF_DISABLED = 0x2;
inline constexpr UINT MF_CHECKED = 0x8;
inline constexpr UINT MF_SEPARATOR = 0x800;
// The menu's default item: drawn in bold, what a double click would choose.
inline constexpr UINT MFS_DEFAULT = 0x1000;
inline constexpr UINT MF_BYCOMMAND = 0x0;
inline constexpr UINT MF_ENABLED = 0x0;
inline constexpr UINT MF_UNCHECKED = 0x0;

inline constexpr UINT TPM_LEFTALIGN = 0x0;
inline constexpr UINT TPM_CENTERALIGN = 0x4;
inline constexpr UINT TPM_RIGHTALIGN = 0x8;
inline constexpr UINT TPM_TOPALIGN = 0x0;
inline constexpr UINT TPM_VCENTERALIGN = 0x10;
inline constexpr UINT TPM_BOTTOMALIGN = 0x20;
inline constexpr UINT TPM_HORIZONTAL = 0x0;
inline constexpr UINT TPM_VERTICAL = 0x40;
inline constexpr UINT TPM_NONOTIFY = 0x80;
inline constexpr UINT TPM_RETURNCMD = 0x100;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const WCHAR* text);
int GetMenuItemCount(HMENU menu);
// The item's former MF_GRAYED/MF_CHECKED state, -1 for no such item.
int EnableMenuItem(HMENU menu, UINT id, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
// Makes item `item` (an id, or a position when `byPosition`) the menu's one
// default item; (UINT)-1 leaves it without one. FALSE for no such menu or
// item, or a separator.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// Runs until the user chooses an item or dismisses the menu. With
// TPM_RETURNCMD: the item's id, 0 for none; else whether an item was
// chosen, the choice posted to `owner` as WM_COMMAND.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
// The same, kept clear of `params->rcExclude` when given.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// The model's screen: 1920 x 1080, or the desktop host's display while one
// runs (driver::SetScreenSize).
int GetSystemMetrics(int index);

namespace zk::windows {

// The model's menu metrics: a menu window's rows from its top edge, below
// a margin, and the margin left under the last row.
inline constexpr int kMenuItemHeight = 22;
inline constexpr int kMenuSeparatorHeight = 9;
inline constexpr int kMenuMargin = 2;

struct MenuItemView {
  UINT_PTR id = 0;
  std::u16string text;
  bool enabled = true;
  bool checked = false;
  bool separator = false;
  bool isDefault = false;  // MFS_DEFAULT: drawn in bold
};

struct MenuView {
  HWND window = nullptr;  // the menu window while it is tracked
  HWND owner = nullptr;
  RECT rect{};            // on the screen
  std::vector<MenuItemView> items;
  int highlighted = -1;  // the item under the user's pointer or keys
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// Where a menu of `width` x `height` goes for the point, flags and
// rectangle to keep clear (may be null).
RECT PlaceMenu(int width, int height, UINT flags, int x, int y, const RECT* exclude);
// The menus being tracked, oldest first.
std::vector<MenuView> OpenMenus();

namespace driver {
// The desktop host's display as the model's screen, so that menus open on
// it; nullopt goes back to the model's own.
void SetScreenSize(std::optional<ScreenSize> size);
// Chooses item `id` of a tracked menu; false for a missing, disabled or
// separator item.
bool ChooseMenuItem(HWND menuWindow, UINT_PTR id);
// Escape: the menu closes with no choice.
bool DismissMenu(HWND menuWindow);
// A key pressed on a tracked menu, Alt held or not: Up and Down move the
// highlight round the items (greyed ones too, never a separator), Home and
// End to the first and the last; Enter or Space chooses the highlighted
// one unless it is greyed, Escape closes the menu; a letter or digit
// ('A'-'Z', '0'-'9') chooses the one item whose text marks it ("開く(&O)"),
// or moves the highlight on among several.
// False when the menu is not tracked.
bool PressMenuKey(HWND menuWindow, WPARAM key);
// The user's pointer over item `index` of a tracked menu (-1: over none).
bool HighlightMenuItem(HWND menuWindow, int index);
}  // namespace driver

}  // namespace zk::windows
