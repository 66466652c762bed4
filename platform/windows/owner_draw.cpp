#include "platform/windows/owner_draw.h"

#include "platform/windows/controls.h"

namespace zk::windows {

bool DrawOwnerDrawnButton(HWND button, HDC dc, int width, int height) {
  if (button == nullptr || dc == nullptr) return false;
  if ((static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK) != BS_OWNERDRAW) return false;
  HWND owner = GetParent(button);
  if (owner == nullptr) return false;
  DRAWITEMSTRUCT item{ODT_BUTTON,
                      static_cast<UINT>(GetDlgCtrlID(button)),
                      0,
                      ODA_DRAWENTIRE,
                      IsWindowEnabled(button) ? 0u : ODS_DISABLED,
                      button,
                      dc,
                      RECT{0, 0, width, height},
                      0};
  // A dialog procedure's TRUE says it handled the message, not the send's
  // answer; what it drew is in the picture.
  SendMessageW(owner, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  return true;
}

}  // namespace zk::windows
