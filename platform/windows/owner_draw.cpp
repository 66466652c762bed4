/*
 * Builds a DRAWITEMSTRUCT for an owner-drawn button, or one per visible row of an owner-drawn list
 * box, and sends it as WM_DRAWITEM to the control's parent, which paints into the given context.
 * Both functions check the control's kind and parent first, and return false without sending
 * anything when either is missing.
 */
#include "platform/windows/owner_draw.h"

#include "platform/windows/controls.h"
#include "platform/windows/controls/control_table.h"

#include <algorithm>

namespace zk::windows {

bool DrawOwnerDrawnButton(HWND button, HDC dc, int width, int height) {
  if (button == nullptr || dc == nullptr) return false;
  // The style's button-type bits must equal BS_OWNERDRAW exactly; other style bits such as
  // WS_TABSTOP do not matter.
  if ((static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK) != BS_OWNERDRAW) return false;
  HWND owner = GetParent(button);
  if (owner == nullptr) return false;
  // The button's own state gives the item state: pushed becomes ODS_SELECTED and focus becomes
  // ODS_FOCUS, with ODS_DISABLED added for a disabled window.
  const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  UINT itemState = IsWindowEnabled(button) ? 0u : ODS_DISABLED;
  if ((state & BST_PUSHED) != 0) itemState |= ODS_SELECTED;
  if ((state & BST_FOCUS) != 0) itemState |= ODS_FOCUS;
  DRAWITEMSTRUCT item{ODT_BUTTON,
                      static_cast<UINT>(GetDlgCtrlID(button)),
                      0,
                      ODA_DRAWENTIRE,
                      itemState,
                      button,
                      dc,
                      RECT{0, 0, width, height},
                      0};
  // A dialog procedure's TRUE says it handled the message, not the send's
  // answer; what it drew is in the picture.
  SendMessageW(owner, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  return true;
}

bool DrawOwnerDrawnList(HWND list, HDC dc, int width, int height) {
  if (list == nullptr || dc == nullptr) return false;
  const auto items = controls::OwnerDrawnListOf(list);
  HWND owner = GetParent(list);
  if (!items || owner == nullptr) return false;
  // A zero or negative item height is taken as 1, so the rows still advance.
  const int rowHeight = std::max(1, items->itemHeight);
  const UINT disabled = IsWindowEnabled(list) ? 0u : ODS_DISABLED;
  // From the first item shown.
  const auto first = static_cast<std::size_t>(std::max(0, items->top));
  // Rows are laid from `top` until one would start at or below `height`. For example, with
  // rowHeight 16 and height 50, rows start at 0, 16, 32 and 48, so at most four items are drawn
  // and the last is cut off.
  for (std::size_t i = first; i < items->data.size() && static_cast<int>(i - first) * rowHeight < height; ++i) {
    const int top = static_cast<int>(i - first) * rowHeight;
    const bool selected = static_cast<int>(i) == items->selection;
    UINT state = disabled | (selected ? ODS_SELECTED : 0u);
    // The focus rectangle sits on the selected item (the first with none).
    if (items->focused && (selected || (items->selection < 0 && i == 0))) state |= ODS_FOCUS;
    DRAWITEMSTRUCT item{ODT_LISTBOX,
                        static_cast<UINT>(GetDlgCtrlID(list)),
                        static_cast<UINT>(i),
                        ODA_DRAWENTIRE,
                        state,
                        list,
                        dc,
                        RECT{0, top, width, top + rowHeight},
                        static_cast<ULONG_PTR>(items->data[i])};
    SendMessageW(owner, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  }
  return true;
}

}  // namespace zk::windows
