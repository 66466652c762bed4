// Tab controls: the tabs' texts and data, and the selected tab.
#include "platform/windows/controls/control_table.h"
#include "platform/windows/scroll_controls.h"
#include "platform/windows/tab_strip.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zk::windows::controls {
namespace {

struct Tab {
  std::u16string text;
  LPARAM data = 0;
};

// `selection` is -1 while no tab is selected. `first` is the index of the leftmost tab drawn.
struct TabState {
  std::vector<Tab> tabs;
  int selection = -1;
  int first = 0;  // the first tab shown while they overflow the strip
};

StateTable<TabState>& Tabs() {
  static auto& table = *new StateTable<TabState>;
  return table;
}

// The tabs with their widths and the strip's as drawn now; nullopt with no
// renderer to measure them.
struct Strip {
  TabState state;
  TabMeasure measure;
};
// Copies the tab state, then measures the tab labels with MeasureTabStrip. Both the state and the
// widths are taken at this moment, and changes made later are not reflected in them.
std::optional<Strip> StripNow(HWND window) {
  auto state = Tabs().Copy(window);
  if (!state) return std::nullopt;
  std::vector<std::u16string> labels;
  for (const Tab& tab : state->tabs) labels.push_back(tab.text);
  auto measure = MeasureTabStrip(window, labels);
  if (!measure) return std::nullopt;
  return Strip{std::move(*state), std::move(*measure)};
}

// Scrolls the strip so that the selected tab shows whole.
void ShowSelection(HWND window) {
  const auto strip = StripNow(window);
  if (!strip || strip->state.selection < 0) return;
  const auto& [state, measure] = *strip;
  // The new first tab comes from the widths, the room and the current first tab. It is written
  // back only when it differs from the current one.
  const int first = FirstShowing(measure.labelWidths, measure.room, state.first, state.selection);
  if (first != state.first) Tabs().With(window, [&](TabState& s) { s.first = first; });
}

// The scroll arrows move the first tab shown by `step`, the selection kept.
void ScrollTabs(HWND window, int step) {
  const auto strip = StripNow(window);
  if (!strip) return;
  // When the layout shows no arrows, every tab fits and the arrows change nothing.
  const auto layout = LayOutTabs(strip->measure.labelWidths, strip->measure.room, strip->state.first);
  if (!layout.arrows) return;
  // Kept within 0..lastFirst: with lastFirst 3 and first 3, a step of +1 stays at 3.
  const int first = std::clamp(layout.first + step, 0, layout.lastFirst);
  Tabs().With(window, [&](TabState& s) { s.first = first; });
}

// The user picks tab `index`; the parent may keep the current one.
void PickTab(HWND window, int index) {
  // Valid only for an index in range that is not the current selection. Picking the selected tab,
  // or stepping past either end, sends no notification.
  const bool valid = Tabs().Read(window, [&](const TabState& s) {
    return index >= 0 && index < static_cast<int>(s.tabs.size()) && index != s.selection;
  });
  if (!valid) return;
  NMHDR header{};
  // A nonzero reply to TCN_SELCHANGING from the parent vetoes the change, and the selection stays
  // as it was.
  if (NotifyParent(window, TCN_SELCHANGING, header) != 0) return;
  // The selection is stored and the strip scrolled before TCN_SELCHANGE, so the parent sees the
  // new selection when it handles the notification.
  Tabs().With(window, [&](TabState& s) { s.selection = index; });
  ShowSelection(window);
  NotifyParent(window, TCN_SELCHANGE, header);
}

}  // namespace

std::optional<ControlState> TabStateOf(HWND window) {
  const auto state = Tabs().Copy(window);
  if (!state) return std::nullopt;
  ControlState view;
  for (const Tab& tab : state->tabs) view.items.push_back(tab.text);
  view.selection = state->selection;
  // `top` reports the first tab drawn, not the selection.
  view.top = state->first;
  return view;
}

LRESULT TabProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Tabs().With(window, [](TabState&) {});
      return 0;
    case WM_DESTROY:
      Tabs().Erase(window);
      return 0;
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr) tab.text = item->pszText;
      if ((item->mask & TCIF_PARAM) != 0) tab.data = item->lParam;
      return Tabs().With(window, [&](TabState& s) -> LRESULT {
        // An index past the end appends the tab: with 3 tabs, wParam 10 inserts at 3, and 3 is
        // returned.
        const auto at = std::min(static_cast<std::size_t>(wParam), s.tabs.size());
        s.tabs.insert(s.tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
        // The first tab inserted becomes selected. An insert at or before the selected tab shifts
        // the selection: selected 1, insert at 0, now selected 2.
        if (s.selection < 0) s.selection = 0;
        else if (s.selection >= static_cast<int>(at) && s.tabs.size() > 1) ++s.selection;
        return static_cast<LRESULT>(at);
      });
    }
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      return Tabs().Read(window, [&](const TabState& s) -> LRESULT {
        // wParam is unsigned, so an index of -1 wraps to a huge value and also returns FALSE.
        if (item == nullptr || wParam >= s.tabs.size()) return FALSE;
        const Tab& tab = s.tabs[wParam];
        if ((item->mask & TCIF_PARAM) != 0) item->lParam = tab.data;
        if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
          // At most cchTextMax - 1 characters are copied, followed by a terminator. With
          // cchTextMax 4, "Settings" comes back as "Set".
          const auto n = std::min(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
          std::copy_n(tab.text.begin(), n, item->pszText);
          item->pszText[n] = 0;
        }
        return TRUE;
      });
    }
    case TCM_DELETEITEM:
      return Tabs().With(window, [&](TabState& s) -> LRESULT {
        if (wParam >= s.tabs.size()) return FALSE;
        s.tabs.erase(s.tabs.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Deleting the selected tab leaves no tab selected rather than picking a neighbour. Tabs
        // after the deleted one shift down by one.
        if (s.selection == static_cast<int>(wParam)) s.selection = -1;
        else if (s.selection > static_cast<int>(wParam)) --s.selection;
        return TRUE;
      });
    case TCM_DELETEALLITEMS:
      // Also resets the selection to -1 and the first tab drawn to 0.
      Tabs().With(window, [](TabState& s) { s = TabState{}; });
      return TRUE;
    case TCM_GETITEMCOUNT:
      return Tabs().Read(window, [](const TabState& s) { return static_cast<LRESULT>(s.tabs.size()); });
    case TCM_GETCURSEL:
      return Tabs().Read(window, [](const TabState& s) { return static_cast<LRESULT>(s.selection); });
    case TCM_SETCURSEL: {
      const LRESULT former = Tabs().With(window, [&](TabState& s) -> LRESULT {
        // An index out of range returns -1 and leaves the selection as it was. ShowSelection runs
        // either way.
        if (wParam >= s.tabs.size()) return -1;
        return std::exchange(s.selection, static_cast<int>(wParam));
      });
      ShowSelection(window);
      return former;
    }
    case kUserSelect:
      // Focus is taken before the pick, so the tab control gains focus even when the parent vetoes
      // the change.
      SetFocus(window);
      PickTab(window, static_cast<int>(wParam));
      return 0;
    case kUserKey: {
      // lParam 1: a click on a scroll arrow.
      if (lParam == 1) {
        if (wParam == SB_LINELEFT) ScrollTabs(window, -1);
        if (wParam == SB_LINERIGHT) ScrollTabs(window, 1);
        return 0;
      }
      // The arrow keys move the selection by one and go through PickTab, so the parent can veto
      // the move. With no selection (-1), the right arrow picks tab 0.
      const int selection = Tabs().Read(window, [](const TabState& s) { return s.selection; });
      if (wParam == VK_RIGHT) PickTab(window, selection + 1);
      if (wParam == VK_LEFT) PickTab(window, selection - 1);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls
