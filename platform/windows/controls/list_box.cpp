// List boxes: items with data, kept sorted with LBS_SORT, one selection.
// Only the user's choice tells the parent (LBN_SELCHANGE, with LBS_NOTIFY);
// LB_SETCURSEL and LB_SELECTSTRING change the selection silently. The list
// shows its items from a first one (LB_SETTOPINDEX), scrolled by its own
// bar and the wheel; a selection made by the user or the program comes
// into sight. Its bar (WS_VSCROLL) shows only while the items overflow the
// box, or stays disabled with LBS_DISABLENOSCROLL.
#include "platform/windows/content_rows.h"
#include "platform/windows/controls/content_scroll.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/controls/item_list.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/window_place.h"

#include <optional>
#include <tuple>

namespace zk::windows::controls {
namespace {

// An owner-drawn item's height until the owner says otherwise: one line.
constexpr UINT kDefaultItemHeight = 15;

struct ListBox : ItemList {
  int itemHeight = 0;  // an owner-drawn list's, from WM_MEASUREITEM
  bool focused = false;
  int top = 0;         // the first item shown
  bool bar = false;    // made with WS_VSCROLL: its bar shows while the items overflow
};

StateTable<ListBox>& Lists() {
  static auto& table = *new StateTable<ListBox>;
  return table;
}

// An owner-drawn list without LBS_HASSTRINGS keeps only data.
bool DataOnly(HWND window) {
  const DWORD style = StyleOf(window);
  return (style & LBS_OWNERDRAWFIXED) != 0 && (style & LBS_HASSTRINGS) == 0;
}

// The messages that take an item's data for its text in a data-only list:
// adding stores it, searching compares it.
LRESULT DataMessage(ListBox& list, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto find = [&] {
    const int count = static_cast<int>(list.items.size());
    const int after = static_cast<int>(static_cast<LONG_PTR>(wParam));
    for (int n = 1; n <= count; ++n) {
      const int i = ((after < 0 || after >= count ? -1 : after) + n) % count;
      if (list.items[static_cast<std::size_t>(i)].data == lParam) return i;
    }
    return -1;
  };
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const int at = message == LB_ADDSTRING ? list.Add(u"") : list.Insert(static_cast<int>(wParam), u"");
      if (at >= 0) list.items[static_cast<std::size_t>(at)].data = lParam;
      return at;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return find();
    case LB_SELECTSTRING: {
      const int at = find();
      if (at >= 0) list.selection = at;
      return at;
    }
    default:
      return LB_ERR;
  }
}

std::optional<ListOp> ListBoxOp(UINT message) {
  switch (message) {
    case LB_ADDSTRING: return ListOp::kAdd;
    case LB_INSERTSTRING: return ListOp::kInsert;
    case LB_DELETESTRING: return ListOp::kDelete;
    case LB_RESETCONTENT: return ListOp::kReset;
    case LB_GETCOUNT: return ListOp::kCount;
    case LB_GETCURSEL: return ListOp::kGetSel;
    case LB_SETCURSEL: return ListOp::kSetSel;
    case LB_GETTEXT: return ListOp::kText;
    case LB_GETTEXTLEN: return ListOp::kTextLength;
    case LB_FINDSTRING: return ListOp::kFind;
    case LB_FINDSTRINGEXACT: return ListOp::kFindExact;
    case LB_SELECTSTRING: return ListOp::kSelectString;
    case LB_GETITEMDATA: return ListOp::kGetData;
    case LB_SETITEMDATA: return ListOp::kSetData;
    default: return std::nullopt;
  }
}

// The user picks item `index`: the parent hears of it when it changed.
void PickListItem(HWND window, int index) {
  const bool changed = Lists().With(window, [&](ListBox& list) {
    if (!list.Valid(static_cast<WPARAM>(index)) || list.selection == index) return false;
    list.selection = index;
    return true;
  });
  if (changed && (StyleOf(window) & LBS_NOTIFY) != 0) NotifyParent(window, LBN_SELCHANGE);
}

// The items the list's box holds.
int Shown(HWND window) {
  const int owned = Lists().Read(window, [](const ListBox& list) { return list.itemHeight; });
  const bool ownerDrawn = (StyleOf(window) & LBS_OWNERDRAWFIXED) != 0;
  return ShownRows(window, ownerDrawn ? owned : kListRow, ownerDrawn ? 1 : kListTop);
}

// Moves the first item shown by `move` (the first item, the count, the
// items shown: the new first item), kept in range, and shows it on the
// list's own bar.
template <class Move>
void ScrollList(HWND window, Move move) {
  const int shown = Shown(window);
  const auto [top, count, bar] = Lists().With(window, [&](ListBox& list) {
    const int items = static_cast<int>(list.items.size());
    list.top = ClampTop(move(list.top, items, list.selection, shown), items, shown);
    return std::tuple(list.top, items, list.bar);
  });
  if (!bar) return;
  const bool keep = (StyleOf(window) & LBS_DISABLENOSCROLL) != 0;
  ShowTopOnBar(window, top, count, shown, keep ? WhenRowsFit::kDisable : WhenRowsFit::kHide);
}

// The selection comes into sight.
void ShowListSelection(HWND window) {
  ScrollList(window, [](int top, int count, int selection, int shown) { return TopShowing(selection, top, count, shown); });
}

// After the items changed: the first item shown stays, kept in range; a
// selection the program made comes into sight.
void Settle(HWND window, bool selected) {
  if (selected) {
    ShowListSelection(window);
  } else {
    ScrollList(window, [](int top, int, int, int) { return top; });
  }
}

}  // namespace

std::optional<ControlState> ListBoxStateOf(HWND window) {
  const auto list = Lists().Copy(window);
  if (!list) return std::nullopt;
  ControlState view;
  view.items = list->Texts();
  view.selection = list->selection;
  view.top = list->top;
  view.focused = list->focused;
  return view;
}

std::optional<OwnerDrawnList> OwnerDrawnListOf(HWND window) {
  if ((StyleOf(window) & LBS_OWNERDRAWFIXED) == 0) return std::nullopt;
  const auto list = Lists().Copy(window);
  if (!list) return std::nullopt;
  OwnerDrawnList view{{}, list->selection, list->itemHeight, list->focused, list->top};
  for (const Item& item : list->items) view.data.push_back(item.data);
  return view;
}

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == LB_ADDSTRING || message == LB_INSERTSTRING || message == LB_FINDSTRING ||
       message == LB_FINDSTRINGEXACT || message == LB_SELECTSTRING) &&
      DataOnly(window)) {
    const bool changes = message != LB_FINDSTRING && message != LB_FINDSTRINGEXACT;
    const LRESULT result =
        Lists().With(window, [&](ListBox& list) { return DataMessage(list, message, wParam, lParam); }, changes);
    if (changes) Settle(window, message == LB_SELECTSTRING);
    return result;
  }
  if (const auto op = ListBoxOp(message)) {
    const LRESULT result = Lists().With(
        window, [&](ItemList& list) { return ListMessage(list, *op, wParam, lParam); }, ChangesList(*op));
    if (ChangesList(*op)) Settle(window, op == ListOp::kSetSel || op == ListOp::kSelectString);
    return result;
  }
  switch (message) {
    case WM_CREATE: {
      // Data alone has no order to sort by.
      Lists().With(window, [&](ListBox& list) {
        list.sorted = (StyleOf(window) & LBS_SORT) != 0 && !DataOnly(window);
        list.bar = (StyleOf(window) & WS_VSCROLL) != 0;
      });
      if ((StyleOf(window) & LBS_OWNERDRAWFIXED) != 0) {
        MEASUREITEMSTRUCT measure{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(window)), 0, 0, kDefaultItemHeight, 0};
        if (HWND parent = GetParent(window)) {
          SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
        }
        Lists().With(window, [&](ListBox& list) { list.itemHeight = static_cast<int>(measure.itemHeight); });
      }
      ShowListSelection(window);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      return Lists().Read(window, [](const ListBox& list) { return static_cast<LRESULT>(list.itemHeight); });
    case LB_SETITEMHEIGHT:
      if ((lParam & 0xFFFF) == 0 || (lParam & 0xFFFF) > 255) return LB_ERR;
      Lists().With(window, [&](ListBox& list) { list.itemHeight = static_cast<int>(lParam & 0xFFFF); });
      ShowListSelection(window);
      return 0;
    case WM_DESTROY:
      Lists().Erase(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Lists().With(window, [&](ListBox& list) { list.focused = message == WM_SETFOCUS; });
      NotifyParent(window, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case kUserSelect:
      SetFocus(window);
      PickListItem(window, static_cast<int>(wParam));
      ShowListSelection(window);
      return 0;
    case kUserKey: {
      const int selection = Lists().Read(window, [](const ListBox& list) { return list.selection; });
      if (wParam == VK_DOWN) PickListItem(window, selection + 1);
      if (wParam == VK_UP && selection > 0) PickListItem(window, selection - 1);
      ShowListSelection(window);
      return 0;
    }
    case LB_GETTOPINDEX:
      return Lists().Read(window, [](const ListBox& list) { return static_cast<LRESULT>(list.top); });
    case LB_SETTOPINDEX: {
      const auto count = Lists().Read(window, [](const ListBox& list) { return list.items.size(); });
      if (wParam >= count && count != 0) return LB_ERR;
      ScrollList(window, [&](int, int, int, int) { return static_cast<int>(wParam); });
      return 0;
    }
    case WM_VSCROLL:  // the list's own bar
    case WM_MOUSEWHEEL:
      ScrollList(window, [&](int top, int count, int, int shown) { return ScrolledTop(message, wParam, top, count, shown); });
      return 0;
    case WM_SIZE:
      // The box holds more or fewer items now.
      Settle(window, false);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls
