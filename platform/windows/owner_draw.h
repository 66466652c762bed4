// Owner-drawn buttons (BS_OWNERDRAW) and list boxes (LBS_OWNERDRAWFIXED):
// the control draws nothing itself; its parent gets WM_DRAWITEM with a device
// context of the GDI stand-in and the rectangle of the button or of each
// item, and draws into it. Whoever paints the window (the renderer) makes
// the context and shows what was drawn. Every paint is of the whole window,
// so each draw is ODA_DRAWENTIRE with the item's state in itemState.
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
  RECT rcItem;  // in the context: a button's 0, 0, width, height; a list's item row
  ULONG_PTR itemData;
};

struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;  // the owner sets it
  ULONG_PTR itemData;
};

inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODS_SELECTED = 0x1;  // a pushed button, a selected item
inline constexpr UINT ODS_DISABLED = 0x4;
inline constexpr UINT ODS_FOCUS = 0x10;

namespace zk::windows {

// Asks the owner of an owner-drawn button to draw it whole into `dc`, a
// `width` by `height` picture of the button; from any thread (the owner
// draws on its own). False, asking nothing, for any other control.
bool DrawOwnerDrawnButton(HWND button, HDC dc, int width, int height);
// Asks the owner of an owner-drawn list box to draw its items, one row each
// from the top of `dc`, a `width` by `height` picture of the list's inside,
// while rows fit. False, asking nothing, for any other control.
bool DrawOwnerDrawnList(HWND list, HDC dc, int width, int height);

}  // namespace zk::windows
