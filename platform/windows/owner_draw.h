// Owner-drawn buttons (BS_OWNERDRAW): the button draws nothing itself; its
// parent gets WM_DRAWITEM with a device context of the GDI stand-in and the
// button's rectangle, and draws into it. Whoever paints the window (the
// renderer) makes the context and shows what was drawn.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/windows/messages.h"

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;  // the button's own coordinates: 0, 0, width, height
  ULONG_PTR itemData;
};

inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODS_DISABLED = 0x4;

namespace zk::windows {

// Asks the owner of an owner-drawn button to draw it whole into `dc`, a
// `width` by `height` picture of the button; from any thread (the owner
// draws on its own). False, asking nothing, for any other control.
bool DrawOwnerDrawnButton(HWND button, HDC dc, int width, int height);

}  // namespace zk::windows
