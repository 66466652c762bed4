// Up-down controls and scroll bars of the UI model: their class names,
// styles, messages and notifications.
#pragma once

#include "platform/windows/messages.h"

inline constexpr const WCHAR* UPDOWN_CLASSW = u"msctls_updown32";
inline constexpr const WCHAR* WC_SCROLLBAR = u"ScrollBar";

// Up-down controls: a position in a range, stepped by the user's clicks on
// the arrows. Each step asks the parent first (UDN_DELTAPOS: nonzero keeps
// the position, the parent may change iDelta) and then tells it with
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ): SB_THUMBPOSITION with the position
// in the high word, then SB_ENDSCROLL. With UDS_SETBUDDYINT the buddy shows
// the position and the position is read back from the buddy's text.
inline constexpr DWORD UDS_WRAP = 0x1;
inline constexpr DWORD UDS_SETBUDDYINT = 0x2;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x4;
inline constexpr DWORD UDS_ALIGNLEFT = 0x8;
inline constexpr DWORD UDS_AUTOBUDDY = 0x10;
inline constexpr DWORD UDS_ARROWKEYS = 0x20;
inline constexpr DWORD UDS_HORZ = 0x40;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x80;
inline constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam: upper in the low word, lower in the high word
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;  // the position; a nonzero high word when the buddy's text is none
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETBASE = WM_USER + 109;  // 10, or 16 shown as "0x" and four digits; the former base, 0 for another
inline constexpr UINT UDM_GETBASE = WM_USER + 110;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam lower, lParam upper
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // into the ints wParam and lParam point to
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};

// Scroll bar controls (SB_CTL): a range, a page and a position kept in
// [nMin, nMax - nPage + 1]. The user's moves only tell the parent, with
// WM_HSCROLL (WM_VSCROLL with SBS_VERT): the request in the low word, the
// thumb's position in the high word for SB_THUMBTRACK and SB_THUMBPOSITION,
// the scroll bar in lParam, SB_ENDSCROLL at the end. The parent moves the
// thumb itself (SetScrollInfo, SetScrollPos); while the user drags it the
// whole position is SIF_TRACKPOS.
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr UINT SIF_RANGE = 0x1;
inline constexpr UINT SIF_PAGE = 0x2;
inline constexpr UINT SIF_POS = 0x4;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x8;
inline constexpr UINT SIF_TRACKPOS = 0x10;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;  // into the ints wParam and lParam point to
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;  // lParam: the SCROLLINFO; the new position
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_PAGERIGHT = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_ENDSCROLL = 8;

// A window's own scroll bars (SB_HORZ, SB_VERT) are kept for any window,
// shown while it has WS_HSCROLL or WS_VSCROLL (ShowScrollBar sets them).
// The user's moves reach the window itself as WM_HSCROLL or WM_VSCROLL with
// a null lParam, then SB_ENDSCROLL; the window moves the thumb itself.
// EnableScrollBar disables both arrows of a bar (or of a scroll bar
// control): the user's clicks on them are refused.
inline constexpr int SB_BOTH = 3;
inline constexpr UINT ESB_ENABLE_BOTH = 0x0;
inline constexpr UINT ESB_DISABLE_BOTH = 0x3;
// Across a vertical bar and down a horizontal one, in pixels.
inline constexpr int kScrollBarThickness = 17;

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int low, int high, BOOL redraw);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// ESB_ENABLE_BOTH or ESB_DISABLE_BOTH; FALSE when nothing changes.
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);
