// List boxes: items with data, kept sorted with LBS_SORT, one selection.
// Only the user's choice tells the parent (LBN_SELCHANGE, with LBS_NOTIFY);
// LB_SETCURSEL and LB_SELECTSTRING change the selection silently.
#include "platform/windows/controls/control_table.h"
#include "platform/windows/controls/item_list.h"

#include <optional>

namespace zk::windows::controls {
namespace {

StateTable<ItemList>& Lists() {
  static auto& table = *new StateTable<ItemList>;
  return table;
}

std::optional<ListOp> OpOf(UINT message) {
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
void Pick(HWND window, int index) {
  const bool changed = Lists().With(window, [&](ItemList& list) {
    if (!list.Valid(static_cast<WPARAM>(index)) || list.selection == index) return false;
    list.selection = index;
    return true;
  });
  if (changed && (StyleOf(window) & LBS_NOTIFY) != 0) NotifyParent(window, LBN_SELCHANGE);
}

}  // namespace

std::optional<ControlState> ListBoxStateOf(HWND window) {
  const auto list = Lists().Copy(window);
  if (!list) return std::nullopt;
  ControlState view;
  view.items = list->Texts();
  view.selection = list->selection;
  return view;
}

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto op = OpOf(message)) {
    return Lists().With(
        window, [&](ItemList& list) { return ListMessage(list, *op, wParam, lParam); }, ChangesList(*op));
  }
  switch (message) {
    case WM_CREATE:
      Lists().With(window, [&](ItemList& list) { list.sorted = (StyleOf(window) & LBS_SORT) != 0; });
      return 0;
    case WM_DESTROY:
      Lists().Erase(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      NotifyParent(window, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case kUserSelect:
      SetFocus(window);
      Pick(window, static_cast<int>(wParam));
      return 0;
    case kUserKey: {
      const int selection = Lists().Read(window, [](const ItemList& list) { return list.selection; });
      if (wParam == VK_DOWN) Pick(window, selection + 1);
      if (wParam == VK_UP && selection > 0) Pick(window, selection - 1);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls
