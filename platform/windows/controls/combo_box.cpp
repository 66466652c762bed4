// Combo boxes: a drop-down list (CBS_DROPDOWNLIST) or a list with an edit
// field (CBS_DROPDOWN, CBS_SIMPLE); items with data, sorted with CBS_SORT.
// The window's text is the field's, or the selected item's. Only the user's
// choice tells the parent (CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, and
// CBN_EDITCHANGE for typing in the field, within CB_LIMITTEXT's limit);
// CB_SETCURSEL and CB_SELECTSTRING change the selection silently. The field
// is edited as an edit field is, by the same code (field_editing.h): a click
// puts the caret, the caret keys with Shift select, typing replaces the
// selection; an item shown in it comes selected whole. The open list shows
// its items from a first one: the selection comes into sight as it moves,
// and typing into the field moves it, silently, to the first item that
// begins with the field's text, the field's text staying as typed.
#include "platform/windows/clipboard.h"
#include "platform/windows/content_rows.h"
#include "platform/windows/controls/content_scroll.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/controls/field_editing.h"
#include "platform/windows/controls/item_list.h"
#include "platform/windows/pixel_layout.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zk::windows::controls {
namespace {

// What the field takes with no CB_LIMITTEXT, and for a limit of 0.
inline constexpr std::size_t kNoLimit = 0x7FFFFFFE;

struct ComboState {
  ItemList list;
  bool dropped = false;
  int top = 0;  // the open list's first item shown
};

StateTable<ComboState>& Combos() {
  static auto& table = *new StateTable<ComboState>;
  return table;
}

std::optional<ListOp> ComboOp(UINT message) {
  switch (message) {
    case CB_ADDSTRING: return ListOp::kAdd;
    case CB_INSERTSTRING: return ListOp::kInsert;
    case CB_DELETESTRING: return ListOp::kDelete;
    case CB_RESETCONTENT: return ListOp::kReset;
    case CB_GETCOUNT: return ListOp::kCount;
    case CB_GETCURSEL: return ListOp::kGetSel;
    case CB_SETCURSEL: return ListOp::kSetSel;
    case CB_GETLBTEXT: return ListOp::kText;
    case CB_GETLBTEXTLEN: return ListOp::kTextLength;
    case CB_FINDSTRING: return ListOp::kFind;
    case CB_FINDSTRINGEXACT: return ListOp::kFindExact;
    case CB_SELECTSTRING: return ListOp::kSelectString;
    case CB_GETITEMDATA: return ListOp::kGetData;
    case CB_SETITEMDATA: return ListOp::kSetData;
    default: return std::nullopt;
  }
}

bool HasField(HWND window) { return ComboHasField(StyleOf(window)); }

// The shown text follows the selection; an edit field keeps its own text
// when nothing is selected.
void ShowComboSelection(HWND window) {
  const auto shown = Combos().Read(window, [](const ComboState& s) -> std::optional<std::u16string> {
    if (!s.list.Valid(static_cast<WPARAM>(s.list.selection))) return std::nullopt;
    return s.list.items[static_cast<std::size_t>(s.list.selection)].text;
  });
  if (shown || !HasField(window)) {
    const std::u16string text = shown.value_or(u"");
    DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (HasField(window)) SelectInField(window, 0, -1);
  }
}

// The whole rows the open list holds under the closed box; at least one.
int DroppedRows(HWND window) {
  const auto item = ItemOf(window);
  if (!item) return 1;
  return std::max(1, (PixelBoxOf(*item).cy - kComboHeight - 2 * kListTop) / kListRow);
}

int ItemCount(const ComboState& s) { return static_cast<int>(s.list.items.size()); }

// Opens the list (showing the selection first, as far as the list lets
// it) or closes it.
void Open(ComboState& s, bool open, int rows) {
  if (open && !s.dropped) s.top = ClampTop(std::max(s.list.selection, 0), ItemCount(s), rows);
  s.dropped = open;
}

void Drop(HWND window, bool open) {
  const int rows = DroppedRows(window);
  const bool changed = Combos().With(window, [&](ComboState& s) {
    const bool was = s.dropped;
    Open(s, open, rows);
    return was != open;
  });
  if (changed) NotifyParent(window, open ? CBN_DROPDOWN : CBN_CLOSEUP);
}

// The user picks item `index` from the list; the open list shows it.
void PickComboItem(HWND window, int index) {
  const int rows = DroppedRows(window);
  const bool changed = Combos().With(window, [&](ComboState& s) {
    if (!s.list.Valid(static_cast<WPARAM>(index)) || s.list.selection == index) return false;
    s.list.selection = index;
    if (s.dropped) s.top = TopShowing(index, s.top, ItemCount(s), rows);
    return true;
  });
  if (!changed) return;
  ShowComboSelection(window);
  NotifyParent(window, CBN_SELCHANGE);
}

}  // namespace

void FollowComboField(HWND combo) {
  const std::u16string text = TextOf(combo);
  const int rows = DroppedRows(combo);
  Combos().With(combo, [&](ComboState& s) {
    if (!s.dropped) return;
    // As CB_FINDSTRING finds it; an empty field matches none.
    const int found = text.empty() ? -1 : s.list.Find(-1, text, false);
    s.list.selection = found;
    s.top = ClampTop(std::max(found, 0), ItemCount(s), rows);
  });
}

std::optional<ControlState> ComboBoxStateOf(HWND window) {
  const auto state = Combos().Copy(window);
  if (!state) return std::nullopt;
  ControlState view;
  view.items = state->list.Texts();
  view.selection = state->list.selection;
  view.dropped = state->dropped;
  view.top = state->top;
  return view;
}

LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto op = ComboOp(message)) {
    const LRESULT result =
        Combos().With(
            window, [&](ComboState& s) { return ListMessage(s.list, *op, wParam, lParam); }, ChangesList(*op));
    if (op == ListOp::kReset || op == ListOp::kDelete) {
      // The open list shows no rows past its last item.
      const int rows = DroppedRows(window);
      Combos().With(window, [&](ComboState& s) { s.top = ClampTop(s.top, ItemCount(s), rows); });
    }
    if (op == ListOp::kSetSel || op == ListOp::kSelectString || op == ListOp::kReset || op == ListOp::kDelete) {
      ShowComboSelection(window);
    }
    return result;
  }
  switch (message) {
    case WM_CREATE:
      Combos().With(window, [&](ComboState& s) { s.list.sorted = (StyleOf(window) & CBS_SORT) != 0; });
      if (HasField(window)) LimitField(window, kNoLimit);
      return 0;
    case WM_DESTROY:
      Combos().Erase(window);
      ForgetField(window);
      return 0;
    case WM_KILLFOCUS:
      // The open list closes as the box loses the keyboard (a click
      // elsewhere, Ctrl+Tab to another page), never left open behind it.
      Drop(window, false);
      if (HasField(window)) EndFieldDrag(window);
      return 0;
    case WM_TIMER:
      if (HasField(window) && FieldTimer(window, wParam)) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case CB_SHOWDROPDOWN: {
      const int rows = DroppedRows(window);
      Combos().With(window, [&](ComboState& s) { Open(s, wParam != 0, rows); });
      return TRUE;
    }
    case CB_GETDROPPEDSTATE:
      return Combos().Read(window, [](const ComboState& s) { return s.dropped ? TRUE : FALSE; });
    case CB_LIMITTEXT:
      if (HasField(window)) LimitField(window, wParam == 0 ? kNoLimit : wParam);
      return TRUE;
    case CB_SETEDITSEL: {
      if (!HasField(window)) return CB_ERR;
      const auto word = [&](int shift) { return static_cast<LONG_PTR>(static_cast<short>((lParam >> shift) & 0xFFFF)); };
      SelectInField(window, word(0), word(16));
      return TRUE;
    }
    case CB_GETEDITSEL:
      return HasField(window) ? AnswerFieldSelection(window, wParam, lParam) : CB_ERR;
    case kUserPaste: {
      // The user replaces the field's whole text at once, cut to the limit.
      std::u16string text = Collect(lParam);
      if (!HasField(window)) return FALSE;
      return PasteIntoField(window, std::move(text)) ? TRUE : FALSE;
    }
    case kUserCaret:
      // A click into the field.
      if (HasField(window)) ClickInField(window, wParam, static_cast<FieldClick>(lParam));
      return 0;
    case kUserType: {
      const std::u16string keys = Collect(lParam);
      if (HasField(window)) {
        TypeKeysIntoField(window, keys);
        return 0;
      }
      // A drop-down list takes each character as WM_CHAR: it picks by it.
      if (GetFocus() != window) SetFocus(window);
      for (const char16_t c : keys) SendMessageW(window, WM_CHAR, c, 0);
      return 0;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      return HasField(window) ? FieldClipboard(window, message) : 0;
    case kUserSelect:
      // As picked with the keyboard, the list staying closed.
      SetFocus(window);
      PickComboItem(window, static_cast<int>(wParam));
      return 0;
    case kUserDrop:
      // A click that opens the list gives the box the keyboard, as on any
      // control; closing leaves the focus where the program may have moved
      // it on the choice.
      if (wParam != 0) SetFocus(window);
      Drop(window, wParam != 0);
      return 0;
    case kUserKey: {
      // lParam: the modifiers held, which the field's caret keys read; Up
      // and Down pick in the list, the list open or not, and the field
      // follows. F4, and Alt with Up or Down, open the list or close it.
      const bool alt = (lParam & kAltHeld) != 0;
      if ((wParam == VK_F4 && !alt) || (alt && (wParam == VK_UP || wParam == VK_DOWN))) {
        Drop(window, !Combos().Read(window, [](const ComboState& s) { return s.dropped; }));
        return 0;
      }
      if (alt) return 0;
      if (HasField(window) && KeyInField(window, wParam, lParam)) return 0;
      const auto [selection, count] = Combos().Read(window, [](const ComboState& s) {
        return std::pair(s.list.selection, static_cast<int>(s.list.items.size()));
      });
      if (wParam == VK_DOWN) PickComboItem(window, selection + 1);
      if (wParam == VK_UP && selection > 0) PickComboItem(window, selection - 1);
      // A list without a field: Home and End pick its first and last item.
      if (wParam == VK_HOME) PickComboItem(window, 0);
      if (wParam == VK_END) PickComboItem(window, count - 1);
      return 0;
    }
    case WM_CHAR: {
      if (HasField(window)) {
        TypeIntoField(window, static_cast<WCHAR>(wParam));
        return 0;
      }
      // A drop-down list jumps to the next item beginning with the letter.
      const int found = Combos().Read(window, [&](const ComboState& s) {
        return s.list.Find(s.list.selection, std::u16string(1, static_cast<WCHAR>(wParam)), false);
      });
      if (found >= 0) PickComboItem(window, found);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls
