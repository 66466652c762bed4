// What a list box or a multi-line edit field shows of its content: rows
// (items, lines) from a first one, as many as its box holds. Its own
// vertical scroll bar (WS_VSCROLL) shows where that is, and the bar's
// requests, the wheel and the keyboard move it.
#pragma once

#include "platform/windows/window_types.h"

namespace zk::windows::controls {

// The whole rows of `rowHeight` pixels that the box of control `window`
// holds inside `inset` pixels at its top and bottom; at least one. A
// control made outside a dialog template shows one row.
int ShownRows(HWND window, int rowHeight, int inset);
// The first row kept in [0, count - shown].
int ClampTop(int top, int count, int shown);
// The first row after the user's WM_VSCROLL (a request of the control's
// own bar) or WM_MOUSEWHEEL (the wheel turned over it); `top` for another
// message.
int ScrolledTop(UINT message, WPARAM wParam, int top, int count, int shown);
// The first row that brings `row` into sight, moving as little as it can.
int TopShowing(int row, int top, int count, int shown);
// What a control's own vertical bar does while all its rows show.
enum class WhenRowsFit {
  kKeep,     // stays as it is: a multi-line edit field's
  kHide,     // hidden until they overflow again: a list box's
  kDisable,  // stays, disabled: a list box's with LBS_DISABLENOSCROLL
};
// The own vertical bar of a control made with one: rows 0 to count - 1, a
// page of `shown`, the thumb at `top`; while all rows show, as `fit` says.
void ShowTopOnBar(HWND window, int top, int count, int shown, WhenRowsFit fit);

}  // namespace zk::windows::controls
