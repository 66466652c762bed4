/*
 * Popup menus of the model. Each HMENU is a counter value mapped to its vector of items in one
 * table under one mutex, which also maps each tracked menu window to its menu and a shared
 * Tracking record. TrackPopupMenuEx measures the items, places the window with PlaceMenu,
 * registers it and runs a modal loop until that record is done. The window's procedure updates the
 * record from select, highlight and key messages. The driver functions find a window through
 * OpenMenus, post one of those messages and wait for the owner to go idle, while GetSystemMetrics
 * answers the screen size used for placement.
 */
#include "platform/windows/menus.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/access_keys.h"
#include "platform/windows/controls.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/model_revision.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The class name of every menu window; RegisterMenuClass registers it and Track creates each
// window with it.
constexpr const WCHAR* kMenuClass = u"#32768";
// The screen's size while no display has been set; SetScreenSize returns to it for nullopt.
constexpr int kModelScreenWidth = 1920;
constexpr int kModelScreenHeight = 1080;
// The screen's size: the desktop host's display while it runs, packed
// width << 32 | height so that both change at once.
std::atomic<std::uint64_t> screenSize{std::uint64_t{kModelScreenWidth} << 32 | kModelScreenHeight};
// A menu's size from its items: the model's menu metrics.
constexpr int kCharWidth = 7;
constexpr int kItemMargins = 48;  // check mark column and right margin

// One entry of a menu: the id sent in WM_COMMAND, the text with its access mark, and its MF_* and
// MFS_DEFAULT bits.
struct Item {
  UINT_PTR id;
  std::u16string text;
  UINT flags;
};

// State of one running menu, shared between Track's modal loop and the window's procedure; the
// loop stops once done is set.
struct Tracking {
  HWND owner = nullptr;
  RECT rect{};
  int highlighted = -1;  // the item under the user's pointer or keys
  bool done = false;
  // Stays 0 while nothing is chosen, which TrackPopupMenuEx treats as a dismissed menu.
  UINT_PTR chosen = 0;
};

struct Menus {
  std::mutex lock;
  std::map<HMENU, std::vector<Item>> menus;
  // Holds only windows inside Track's loop; Track removes the entry before the window is
  // destroyed.
  std::map<HWND, std::pair<HMENU, std::shared_ptr<Tracking>>> tracked;
  // The next handle to give out; steps of 4 keep handles distinct and non-null, and none is reused
  // after DestroyMenu.
  std::uintptr_t next = 0x20004;
};

Menus& AllMenus() {
  // Allocated once and never deleted, so the table is never destroyed, even during static
  // destruction.
  static auto& menus = *new Menus;
  return menus;
}

// Looks up without setting the last error. Call it with m.lock held; the pointer goes stale once
// the menu is erased.
std::vector<Item>* Find(Menus& m, HMENU menu) {
  const auto it = m.menus.find(menu);
  return it == m.menus.end() ? nullptr : &it->second;
}

// The menu's items; nullptr, with the error set, for no such menu.
std::vector<Item>* FindOrFail(Menus& m, HMENU menu) {
  auto* items = Find(m, menu);
  if (items == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return items;
}

// The host's pointer over item wParam of a tracked menu (-1: none).
constexpr UINT kUserHighlight = 0x03E7;

// An item the user can choose: not greyed, not disabled and not a separator.
bool Choosable(const Item& item) { return (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0; }

// The next item but a separator from `from` going `step` (round past the
// ends): a greyed one takes the highlight too, as on the system's menus;
// -1 for none.
int NextItem(const std::vector<Item>& items, int from, int step) {
  // With no items the loop never runs, and the answer is -1.
  const int count = static_cast<int>(items.size());
  int at = from;
  for (int tries = 0; tries < count; ++tries) {
    // The double modulo keeps the index in range going backwards: from 0 with step -1 over 5 items
    // gives ((-1 % 5) + 5) % 5 = 4.
    at = ((at + step) % count + count) % count;
    if ((items[static_cast<std::size_t>(at)].flags & MF_SEPARATOR) == 0) return at;
  }
  return -1;
}

// A key pressed while the menu is tracked, Alt held or not: the arrows move
// the highlight round the items (greyed ones too, never a separator), Home
// and End to the first and the last; Enter (or Space) chooses the
// highlighted item unless it is greyed, Escape closes the menu. A letter or
// digit goes to the items whose text marks it: one such item is chosen at
// once, several take the highlight in turn, a greyed one only the
// highlight.
void MenuKey(const std::vector<Item>& items, WPARAM key, Tracking& tracking) {
  const int count = static_cast<int>(items.size());
  const int from = tracking.highlighted;
  const auto highlight = [&](int at) {
    if (at >= 0) tracking.highlighted = at;
  };
  switch (key) {
    case VK_ESCAPE:
      tracking.done = true;
      return;
    case VK_DOWN:
      // With nothing highlighted, starting from -1 makes the first step land on item 0.
      highlight(NextItem(items, from < 0 ? -1 : from, 1));
      return;
    case VK_UP:
      // Starting from count makes the first step back land on the last item.
      highlight(NextItem(items, from < 0 ? count : from, -1));
      return;
    case VK_HOME:
      highlight(NextItem(items, -1, 1));
      return;
    case VK_END:
      highlight(NextItem(items, count, -1));
      return;
    case VK_RETURN:
    case VK_SPACE:
      // A greyed or separator highlight leaves the menu open and nothing chosen.
      if (from >= 0 && from < count && Choosable(items[static_cast<std::size_t>(from)])) {
        tracking.chosen = items[static_cast<std::size_t>(from)].id;
        tracking.done = true;
      }
      return;
    default:
      break;
  }
  // Collects, in order, the positions of non-separator items whose access key equals the key code
  // as a character; greyed items are kept so they can take the highlight.
  std::vector<int> marked;
  for (int i = 0; i < count; ++i) {
    const Item& item = items[static_cast<std::size_t>(i)];
    if ((item.flags & MF_SEPARATOR) == 0 && zk::windows::AccessKeyOf(item.text) == static_cast<char16_t>(key)) {
      marked.push_back(i);
    }
  }
  if (marked.empty()) return;
  if (marked.size() == 1) {
    const Item& item = items[static_cast<std::size_t>(marked[0])];
    tracking.highlighted = marked[0];
    if (Choosable(item)) {
      tracking.chosen = item.id;
      tracking.done = true;
    }
    return;
  }
  // Cycles past the current highlight: with marked {1, 4, 6}, highlight 4 gives 6, highlight 6
  // runs off the end and wraps to 1, and no highlight (-1) gives 1.
  const auto next = std::upper_bound(marked.begin(), marked.end(), from);
  tracking.highlighted = next == marked.end() ? marked.front() : *next;
}

LRESULT MenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& m = AllMenus();
  // The shared_ptr is copied out under the lock, so the record stays alive after the lock is
  // dropped, even once Track erases the entry.
  std::shared_ptr<Tracking> tracking;
  HMENU menu = nullptr;
  {
    std::lock_guard guard(m.lock);
    const auto it = m.tracked.find(window);
    if (it != m.tracked.end()) std::tie(menu, tracking) = it->second;
  }
  // A window that is not being tracked, before tracking starts or after it ends, gets default
  // handling.
  if (!tracking) return DefWindowProcW(window, message, wParam, lParam);
  if (message == zk::windows::controls::kUserSelect) {
    std::lock_guard guard(m.lock);
    const auto* items = Find(m, menu);
    const auto item = items == nullptr ? std::vector<Item>::const_iterator{}
                                       : std::find_if(items->begin(), items->end(),
                                                      [&](const Item& i) { return i.id == wParam; });
    // Uses the same test as Choosable. Unknown ids and ids of greyed, disabled or separator items
    // are ignored and leave the menu open.
    if (items != nullptr && item != items->end() && (item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0) {
      tracking->chosen = wParam;
      tracking->done = true;
    }
    return 0;
  }
  if (message == kUserHighlight) {
    const zk::windows::ModelChangeNote note;
    std::lock_guard guard(m.lock);
    const auto* items = Find(m, menu);
    const int count = items == nullptr ? 0 : static_cast<int>(items->size());
    const int at = static_cast<int>(wParam);
    // An index outside the items clears the highlight to -1.
    tracking->highlighted = at >= 0 && at < count ? at : -1;
    return 0;
  }
  if (message == zk::windows::controls::kUserKey) {
    const zk::windows::ModelChangeNote note;
    std::lock_guard guard(m.lock);
    const auto* items = Find(m, menu);
    // A menu destroyed while tracked leaves an empty list; then arrows and Enter do nothing, and
    // only Escape ends the loop.
    MenuKey(items == nullptr ? std::vector<Item>{} : *items, wParam, *tracking);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterMenuClass() {
  static std::once_flag once;
  // call_once registers the class at most once, even when menus are tracked from several threads.
  std::call_once(once, [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MenuProcedure;
    windowClass.lpszClassName = kMenuClass;
    RegisterClassW(&windowClass);
  });
}

// The width of an item's text as drawn: its access mark left out, a wide
// (CJK) character two narrow ones.
int TextWidth(std::u16string_view text) {
  int units = 0;
  // Counts UTF-16 units, and every unit from 0x1100 up counts as two. Example: "&Open" loses its
  // mark, and its four units give 28 pixels.
  for (const char16_t c : zk::windows::WithoutAccessMark(text)) units += c >= 0x1100 ? 2 : 1;
  return units * kCharWidth;
}

// Runs the menu in a window of its own until it is done; the id chosen.
std::optional<UINT_PTR> Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude) {
  auto& m = AllMenus();
  int width = 0, height = 0;
  {
    std::lock_guard guard(m.lock);
    const auto* items = Find(m, menu);
    // A missing or empty menu gives nullopt, which TrackPopupMenuEx reports as
    // ERROR_INVALID_HANDLE.
    if (items == nullptr || items->empty()) return std::nullopt;
    for (const Item& item : *items) {
      const bool separator = (item.flags & MF_SEPARATOR) != 0;
      height += separator ? zk::windows::kMenuSeparatorHeight : zk::windows::kMenuItemHeight;
      // Separators add height but no width. Example: "&Save" gives 4 × 7 + 48 = 76.
      if (!separator) width = std::max(width, TextWidth(item.text) + kItemMargins);
    }
  }
  RegisterMenuClass();
  auto tracking = std::make_shared<Tracking>();
  tracking->owner = owner;
  tracking->rect = zk::windows::PlaceMenu(width, height + 2 * zk::windows::kMenuMargin, flags, x, y, exclude);
  HWND window = CreateWindowExW(0, kMenuClass, u"", WS_POPUP | WS_VISIBLE, tracking->rect.left, tracking->rect.top,
                                width, height, owner, nullptr, nullptr, nullptr);
  if (window == nullptr) return std::nullopt;
  {
    std::lock_guard guard(m.lock);
    // Registered only once the window exists, so messages during creation find no Tracking and get
    // default handling.
    m.tracked[window] = {menu, tracking};
  }
  zk::windows::NoteModelChange();
  // Returns only once Escape or a choice has set done.
  zk::windows::RunModalLoop(window, [&] { return tracking->done; });
  {
    std::lock_guard guard(m.lock);
    // Unregistered before DestroyWindow, so messages during destruction go to DefWindowProcW.
    m.tracked.erase(window);
  }
  zk::windows::NoteModelChange();
  DestroyWindow(window);
  // Stays 0 when the menu was dismissed.
  return tracking->chosen;
}

}  // namespace

HMENU CreatePopupMenu() {
  auto& m = AllMenus();
  std::lock_guard guard(m.lock);
  HMENU menu = reinterpret_cast<HMENU>(m.next);
  m.next += 4;
  // operator[] creates the menu's empty item list.
  m.menus[menu];
  return menu;
}

BOOL DestroyMenu(HMENU menu) {
  auto& m = AllMenus();
  const zk::windows::ModelChangeNote note;
  std::lock_guard guard(m.lock);
  if (m.menus.erase(menu) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const WCHAR* text) {
  auto& m = AllMenus();
  const zk::windows::ModelChangeNote note;
  std::lock_guard guard(m.lock);
  auto* items = FindOrFail(m, menu);
  if (items == nullptr) return FALSE;
  // Separators and null text are stored with empty text; the id is kept all the same.
  items->push_back({id, text == nullptr || (flags & MF_SEPARATOR) != 0 ? u"" : text, flags});
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  auto& m = AllMenus();
  std::lock_guard guard(m.lock);
  const auto* items = Find(m, menu);
  // Answers -1 for an unknown handle, without setting the last error.
  return items == nullptr ? -1 : static_cast<int>(items->size());
}

namespace {

// Sets or clears `bits` of item `id`; its former bits among `bits`, -1 for none.
int ChangeItem(HMENU menu, UINT id, UINT bits, bool set) {
  auto& m = AllMenus();
  const zk::windows::ModelChangeNote note;
  std::lock_guard guard(m.lock);
  auto* items = Find(m, menu);
  if (items == nullptr) return -1;
  for (Item& item : *items) {
    // Only the first non-separator item with the id is changed.
    if (item.id != id || (item.flags & MF_SEPARATOR) != 0) continue;
    const UINT before = item.flags & bits;
    item.flags = set ? (item.flags | bits) : (item.flags & ~bits);
    // Answers the former bits; clearing the check of a checked item answers MF_CHECKED.
    return static_cast<int>(before);
  }
  return -1;
}

}  // namespace

int EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  // If `enable` holds MF_GRAYED or MF_DISABLED, both bits are set; otherwise both are cleared.
  return ChangeItem(menu, id, MF_GRAYED | MF_DISABLED, (enable & (MF_GRAYED | MF_DISABLED)) != 0);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  // A missing menu or item gives -1, which the cast turns into 0xFFFFFFFF.
  return static_cast<DWORD>(ChangeItem(menu, id, MF_CHECKED, (check & MF_CHECKED) != 0));
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  auto& m = AllMenus();
  const zk::windows::ModelChangeNote note;
  std::lock_guard guard(m.lock);
  auto* items = FindOrFail(m, menu);
  if (items == nullptr) return FALSE;
  Item* chosen = nullptr;
  // An item of -1 only clears the default.
  if (item != static_cast<UINT>(-1)) {
    for (std::size_t i = 0; i < items->size() && chosen == nullptr; ++i) {
      // By position, `item` is an index; by command, it matches the first item with that id.
      if (byPosition != 0 ? i == item : (*items)[i].id == item) chosen = &(*items)[i];
    }
    if (chosen == nullptr || (chosen->flags & MF_SEPARATOR) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  // Every item loses the bit before the chosen one gets it, so a menu has at most one default.
  for (Item& each : *items) each.flags &= ~MFS_DEFAULT;
  if (chosen != nullptr) chosen->flags |= MFS_DEFAULT;
  return TRUE;
}

// The reserved argument and the rectangle are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  // Checked before tracking, since the choice is posted to the owner.
  if (owner == nullptr || !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A missing menu and a window that could not be created both end up as ERROR_INVALID_HANDLE.
  const auto chosen = Track(menu, flags, x, y, owner, params != nullptr ? &params->rcExclude : nullptr);
  if (!chosen) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // With TPM_RETURNCMD the chosen id is the answer (0 when dismissed), and nothing is posted.
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(*chosen);
  if (*chosen == 0) return FALSE;
  // Posted, not sent, so the owner handles the command after TrackPopupMenuEx has returned.
  PostMessageW(owner, WM_COMMAND, MakeCommand(static_cast<int>(*chosen), 0), 0);
  return TRUE;
}

int GetSystemMetrics(int index) {
  // A single atomic load reads width and height from the same SetScreenSize call.
  const std::uint64_t size = screenSize.load();
  if (index == SM_CXSCREEN) return static_cast<int>(size >> 32);
  if (index == SM_CYSCREEN) return static_cast<int>(size & 0xFFFFFFFF);
  // Every other metric is 0.
  return 0;
}

namespace zk::windows {

RECT PlaceMenu(int width, int height, UINT flags, int x, int y, const RECT* exclude) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Example: no flags, width 200 and x 1800 on a 1920 screen give left 1800. That runs past the
  // edge, so the test below turns the menu round the point to 1600.
  int left = (flags & TPM_RIGHTALIGN) != 0 ? x - width : (flags & TPM_CENTERALIGN) != 0 ? x - width / 2 : x;
  int top = (flags & TPM_BOTTOMALIGN) != 0 ? y - height : (flags & TPM_VCENTERALIGN) != 0 ? y - height / 2 : y;
  // Off the screen's edge it turns round the point, or stops at the edge.
  if (left + width > screenWidth) left = (flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN)) == 0 ? x - width : screenWidth - width;
  if (left < 0) left = (flags & TPM_RIGHTALIGN) != 0 ? x : 0;
  if (top + height > screenHeight) top = (flags & (TPM_BOTTOMALIGN | TPM_VCENTERALIGN)) == 0 ? y - height : screenHeight - height;
  if (top < 0) top = (flags & TPM_BOTTOMALIGN) != 0 ? y : 0;
  // The final clamp handles menus that turning round could not fit; a menu wider than the screen
  // starts at 0.
  left = std::clamp(left, 0, std::max(0, screenWidth - width));
  top = std::clamp(top, 0, std::max(0, screenHeight - height));
  // Kept clear of the rectangle: below or above it (TPM_VERTICAL), or right
  // or left of it, where it fits.
  if (exclude != nullptr && left < exclude->right && exclude->left < left + width && top < exclude->bottom &&
      exclude->top < top + height) {
    // Only a menu that overlaps the rectangle is moved.
    if ((flags & TPM_VERTICAL) != 0) {
      // The menu goes below the rectangle when it fits there, otherwise above it.
      top = exclude->bottom + height <= screenHeight ? exclude->bottom : exclude->top - height;
    } else {
      left = exclude->right + width <= screenWidth ? exclude->right : exclude->left - width;
    }
    // Where neither side has room, on the screen all the same.
    left = std::clamp(left, 0, std::max(0, screenWidth - width));
    top = std::clamp(top, 0, std::max(0, screenHeight - height));
  }
  return RECT{left, top, left + width, top + height};
}

std::vector<MenuView> OpenMenus() {
  auto& m = AllMenus();
  std::lock_guard guard(m.lock);
  std::vector<MenuView> open;
  for (const auto& [window, entry] : m.tracked) {
    // A snapshot taken under the lock; a menu destroyed during tracking shows no items.
    MenuView view{window, entry.second->owner, entry.second->rect, {}, entry.second->highlighted};
    if (const auto* items = Find(m, entry.first)) {
      for (const Item& item : *items) {
        // Enabled means neither greyed nor disabled.
        view.items.push_back({item.id, item.text, (item.flags & (MF_GRAYED | MF_DISABLED)) == 0,
                              (item.flags & MF_CHECKED) != 0, (item.flags & MF_SEPARATOR) != 0,
                              (item.flags & MFS_DEFAULT) != 0});
      }
    }
    open.push_back(std::move(view));
  }
  return open;
}

namespace driver {

void SetScreenSize(std::optional<ScreenSize> size) {
  const ScreenSize shown = size.value_or(ScreenSize{kModelScreenWidth, kModelScreenHeight});
  // The height goes through uint32, so a negative value cannot spread sign bits into the width
  // half.
  screenSize.store(static_cast<std::uint64_t>(shown.width) << 32 | static_cast<std::uint32_t>(shown.height));
}

bool ChooseMenuItem(HWND menuWindow, UINT_PTR id) {
  const auto open = OpenMenus();
  const auto menu = std::find_if(open.begin(), open.end(), [&](const MenuView& v) { return v.window == menuWindow; });
  if (menu == open.end()) return false;
  const auto item = std::find_if(menu->items.begin(), menu->items.end(),
                                 [&](const MenuItemView& i) { return i.id == id && !i.separator; });
  // Checked here, so the driver answers false at once instead of posting a choice the procedure
  // would ignore.
  if (item == menu->items.end() || !item->enabled) return false;
  // Posted to the menu window; AwaitIdle then waits on the owner.
  PostMessageW(menuWindow, controls::kUserSelect, id, 0);
  AwaitIdle(menu->owner);
  return true;
}

// Escape ends tracking with nothing chosen.
bool DismissMenu(HWND menuWindow) { return PressMenuKey(menuWindow, VK_ESCAPE); }

bool PressMenuKey(HWND menuWindow, WPARAM key) {
  const auto open = OpenMenus();
  const auto menu = std::find_if(open.begin(), open.end(), [&](const MenuView& v) { return v.window == menuWindow; });
  // Answers false for a window that is not tracked or a post that fails.
  if (menu == open.end() || !PostMessageW(menuWindow, controls::kUserKey, key, 0)) return false;
  AwaitIdle(menu->owner);
  return true;
}

bool HighlightMenuItem(HWND menuWindow, int index) {
  const auto open = OpenMenus();
  const auto menu = std::find_if(open.begin(), open.end(), [&](const MenuView& v) { return v.window == menuWindow; });
  // Out-of-range indexes are still posted; the procedure turns them into no highlight.
  if (menu == open.end() || !PostMessageW(menuWindow, kUserHighlight, static_cast<WPARAM>(index), 0)) return false;
  AwaitIdle(menu->owner);
  return true;
}

}  // namespace driver
}  // namespace zk::windows
