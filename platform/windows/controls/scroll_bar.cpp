// Scroll bar controls and a window's own scroll bars: a range, a page and a
// position. The user's moves only tell the parent (a window's own bars: the
// window), which places the thumb itself.
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/controls/control_table.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace zk::windows::controls {
namespace {

// State of one bar. The range runs from low to high, and a new bar starts at 0..100 with page 0
// and position 0. Each write keeps the position between low and Last().
struct Bar {
  int low = 0;
  int high = 100;
  UINT page = 0;
  int position = 0;
  // The place where the thumb was last held. GetScrollInfo and SBM_GETSCROLLINFO hand it out as
  // nTrackPos.
  int track = 0;
  // Set only by EnableScrollBar. While it is true, arrow or track clicks and arrow keys on a
  // control send nothing to the parent.
  bool arrowsDisabled = false;
  // The user holds the thumb at `track`.
  bool held = false;

  // The thumb's last place: a whole page before the end.
  int Last() const {
    // Computed in 64 bits so that a page near the UINT maximum or a high near INT_MAX cannot
    // overflow. For example, 0..100 with page 10 gives 91, page 0 or 1 gives 100, and a page wider
    // than the range falls to low through the max below.
    const std::int64_t last = static_cast<std::int64_t>(high) - std::max<std::int64_t>(static_cast<std::int64_t>(page) - 1, 0);
    return static_cast<int>(std::max<std::int64_t>(low, last));
  }
  // Last() is never below low, so std::clamp always gets an ordered range.
  int Clamp(int value) const { return std::clamp(value, low, Last()); }
  // The user holds the thumb at `to` (or lets it go there): the place kept
  // in range, and whether it was held there already.
  std::pair<int, bool> Hold(int to, bool stillHeld) {
    // Clamped first, so `same` compares places that are in range: asking for 500 on 0..100 with
    // page 10 holds the thumb at 91.
    to = Clamp(to);
    // True only when the thumb was still held and is held again at the very same place. A let-go
    // clears `held`, so the next drag counts as new.
    const bool same = held && track == to;
    track = to;
    held = stillHeld;
    return {to, same};
  }
};

// Control records keyed by window handle. The table is allocated once and never deleted, so it is
// never destroyed at exit.
StateTable<Bar>& Bars() {
  static auto& table = *new StateTable<Bar>;
  return table;
}

bool IsBar(HWND window) { return ControlClassOf(window) == ControlClass::kScrollBar; }

// A window's own bars, kept apart from the controls'.
struct WindowBars {
  Bar horizontal;
  Bar vertical;
  // Any value other than SB_VERT selects the horizontal bar, so callers check the bar number
  // before they get here.
  Bar& Of(int bar) { return bar == SB_VERT ? vertical : horizontal; }
};

// A window's own bars live in their own table, so a handle that has both kinds keeps two
// independent records.
StateTable<WindowBars>& OwnBars() {
  static auto& table = *new StateTable<WindowBars>;
  return table;
}

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// Takes what `info` sets; the position after it.
int ApplyTo(Bar& b, const SCROLLINFO& info) {
  // The range comes first so that the page and the position below are capped against the new
  // range.
  if ((info.fMask & SIF_RANGE) != 0) {
    b.low = info.nMin;
    // An inverted range collapses onto nMin: nMin 10 with nMax 5 stores 10..10.
    b.high = std::max(info.nMin, info.nMax);
  }
  if ((info.fMask & SIF_PAGE) != 0) {
    // The page is capped at the range's width, worked out in 64 bits. On 0..99 the width is 100,
    // so nPage 500 stores 100.
    const std::int64_t span = static_cast<std::int64_t>(b.high) - b.low + 1;
    b.page = static_cast<UINT>(std::min<std::int64_t>(info.nPage, span));
  }
  if ((info.fMask & SIF_POS) != 0) b.position = info.nPos;
  // Clamped even when only the range or the page changed, so shrinking the range also moves the
  // position. The result is what SetScrollInfo and SBM_SETSCROLLINFO return.
  b.position = b.Clamp(b.position);
  return b.position;
}

// Writes only the fields that fMask names and leaves the caller's other fields as they were.
void FillFrom(const Bar& b, SCROLLINFO& info) {
  if ((info.fMask & SIF_RANGE) != 0) std::tie(info.nMin, info.nMax) = std::pair(b.low, b.high);
  if ((info.fMask & SIF_PAGE) != 0) info.nPage = b.page;
  if ((info.fMask & SIF_POS) != 0) info.nPos = b.position;
  if ((info.fMask & SIF_TRACKPOS) != 0) info.nTrackPos = b.track;
}

int Apply(HWND window, const SCROLLINFO& info) {
  return Bars().With(window, [&](Bar& b) { return ApplyTo(b, info); });
}

void Fill(HWND window, SCROLLINFO& info) {
  Bars().With(window, [&](Bar& b) { FillFrom(b, info); });
}

// The control's own SBS_VERT style, not the caller, decides whether the parent gets WM_VSCROLL or
// WM_HSCROLL.
void Tell(HWND window, WORD request, int position) {
  ScrollParent(window, (StyleOf(window) & SBS_VERT) != 0, request, position);
}

// Whether `bar` of `window` is a scroll bar control's; the error when not.
bool IsControlBar(HWND window, int bar) {
  // Passes only when SB_CTL is paired with a window whose control class is a scroll bar.
  // Everything else fails with ERROR_INVALID_PARAMETER.
  if (bar == SB_CTL && IsBar(window)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Whether `bar` is one of the window's own; the error when not.
bool IsOwnBar(HWND window, int bar) {
  // SB_CTL returns false without setting an error, so the setters fall through to IsControlBar,
  // which either accepts or sets the error itself.
  if (bar == SB_CTL) return false;
  if ((bar == SB_HORZ || bar == SB_VERT) && IsWindow(window)) return true;
  // A handle that is not a window gets ERROR_INVALID_WINDOW_HANDLE, and a bad bar number on a real
  // window gets ERROR_INVALID_PARAMETER.
  SetLastError(IsWindow(window) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

// Runs `f` on the window's own bar.
// Whether the window shows its own `bar`, the one a read asks of; the error
// when not.
bool ShowsOwnBar(HWND window, int bar) {
  // Reads demand the WS_HSCROLL or WS_VSCROLL style bit, while the setters use IsOwnBar and do
  // not. A hidden bar can therefore be written but not read.
  if (!IsOwnBar(window, bar)) return false;
  if ((StyleOf(window) & StyleBit(bar)) != 0) return true;
  SetLastError(ERROR_NO_SCROLLBARS);
  return false;
}

// Runs `f` on the horizontal or vertical record of the window inside OwnBars().With, passes
// `shows` through, and returns what `f` returns.
template <class F>
auto WithOwnBar(HWND window, int bar, F&& f, bool shows = true) {
  return OwnBars().With(window, [&](WindowBars& bars) { return f(bars.Of(bar)); }, shows);
}

}  // namespace

std::optional<BarView> WindowBarOf(HWND window, int bar) {
  // All three tests must pass: the bar is horizontal or vertical, the style bit for it is set, and
  // the handle is a window.
  if ((bar != SB_HORZ && bar != SB_VERT) || (StyleOf(window) & StyleBit(bar)) == 0 || !IsWindow(window)) {
    return std::nullopt;
  }
  const auto kept = OwnBars().Copy(window);
  // A window with no record reads as a default Bar, 0..100 at 0. The last field of the view tells
  // whether a record existed.
  const Bar b = kept.value_or(WindowBars{}).Of(bar);
  return BarView{b.low, b.high, static_cast<int>(b.page), b.position, b.arrowsDisabled, kept.has_value()};
}

bool ArrowsEnabled(HWND window, int bar) {
  // A window with no record counts as having its arrows enabled.
  if (bar == SB_CTL) return !Bars().Copy(window).value_or(Bar{}).arrowsDisabled;
  return !OwnBars().Copy(window).value_or(WindowBars{}).Of(bar).arrowsDisabled;
}

void ForgetWindowBars(HWND window) { OwnBars().Erase(window); }

// Returns the clamped place and whether the thumb was already held there, from Bar::Hold on the
// window's own bar.
std::pair<int, bool> TrackWindowBar(HWND window, int bar, int position, bool held) {
  return WithOwnBar(window, bar, [&](Bar& b) { return b.Hold(position, held); }, false);
}

void ScrollParent(HWND control, bool vertical, WORD request, int position) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  // The high word carries the position cut to 16 bits, and the low word carries the request.
  // Position 70000, for example, arrives as 4464.
  const WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(position)) << 16) | request;
  // lParam is the control's handle. SendMessageW returns only after the parent has handled the
  // message.
  SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(control));
}

std::optional<ControlState> ScrollBarStateOf(HWND window) {
  const auto bar = Bars().Copy(window);
  if (!bar) return std::nullopt;
  ControlState view;
  view.position = bar->position;
  view.rangeMin = bar->low;
  view.rangeMax = bar->high;
  view.page = static_cast<int>(bar->page);
  return view;
}

LRESULT ScrollBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Bars().With(window, [](Bar&) {});
      return 0;
    case WM_DESTROY:
      Bars().Erase(window);
      return 0;
    case SBM_SETPOS:
      return Bars().With(window, [&](Bar& b) {
        // The signed wParam is clamped and stored, and the former position is returned. The redraw
        // flag in lParam is not used.
        return static_cast<LRESULT>(std::exchange(b.position, b.Clamp(static_cast<int>(static_cast<LONG_PTR>(wParam)))));
      });
    case SBM_GETPOS:
      return Bars().With(window, [](Bar& b) { return static_cast<LRESULT>(b.position); });
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      return Bars().With(window, [&](Bar& b) {
        const int former = b.position;
        // SBM_SETRANGE and SBM_SETRANGEREDRAW behave alike: the low bound is taken signed from
        // wParam and the high bound from lParam.
        b.low = static_cast<int>(static_cast<LONG_PTR>(wParam));
        // An inverted range collapses onto the low bound. The position is then clamped into the
        // new range, and the position from before the call is returned.
        b.high = std::max(b.low, static_cast<int>(lParam));
        b.position = b.Clamp(b.position);
        return static_cast<LRESULT>(former);
      });
    case SBM_GETRANGE:
      Bars().With(window, [&](Bar& b) {
        // Each bound is written only through a pointer that is not zero, so a caller can ask for
        // just one of them.
        if (wParam != 0) *reinterpret_cast<int*>(wParam) = b.low;
        if (lParam != 0) *reinterpret_cast<int*>(lParam) = b.high;
      });
      return 0;
    case SBM_SETSCROLLINFO:
      // A null SCROLLINFO changes nothing and returns position 0.
      if (lParam == 0) return 0;
      return Apply(window, *reinterpret_cast<const SCROLLINFO*>(lParam));
    case SBM_GETSCROLLINFO:
      if (lParam == 0) return FALSE;
      Fill(window, *reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    case kUserKey: {
      // An arrow or the track clicked (lParam 1, wParam the request), or an
      // arrow key on the focused bar.
      if (!IsWindowEnabled(window)) return 0;
      WORD request = static_cast<WORD>(wParam);
      // Outside a click, only the four arrow keys count: up or left becomes SB_LINEUP, and down or
      // right becomes SB_LINEDOWN.
      if (lParam != 1) {
        if (wParam != VK_UP && wParam != VK_LEFT && wParam != VK_DOWN && wParam != VK_RIGHT) return 0;
        request = wParam == VK_UP || wParam == VK_LEFT ? SB_LINEUP : SB_LINEDOWN;
      }
      // Only line and page requests pass, since thumb moves come through kUserSelect. Disabled
      // arrows block page clicks on the track as well.
      if (request > SB_PAGEDOWN || !ArrowsEnabled(window, SB_CTL)) return 0;
      // The position is sent as 0 because the parent places the thumb itself. Each click is
      // followed by SB_ENDSCROLL.
      Tell(window, request, 0);
      Tell(window, SB_ENDSCROLL, 0);
      return 0;
    }
    case kUserSelect: {
      // The thumb dragged to a place and let go there; still held there
      // (lParam 1): only tracked.
      if (!IsWindowEnabled(window)) return 0;
      // Let go where it was last tracked, it is not tracked there again.
      const auto [place, tracked] = Bars().With(
          window, [&](Bar& b) { return b.Hold(static_cast<int>(static_cast<LONG_PTR>(wParam)), lParam == 1); });
      // A repeated place is not reported twice. Dragged to 40 and then let go at 40, the parent
      // gets no second SB_THUMBTRACK, only SB_THUMBPOSITION and SB_ENDSCROLL.
      if (!tracked) Tell(window, SB_THUMBTRACK, place);
      // Still held, so only tracking is reported. Neither path writes `position`, which changes
      // only through the set calls.
      if (lParam == 1) return 0;
      Tell(window, SB_THUMBPOSITION, place);
      Tell(window, SB_ENDSCROLL, 0);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls

namespace controls = zk::windows::controls;

// A null info returns 0. For a window's own bar the clamped position is returned, and the redraw
// flag is not used.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL) {
  if (info == nullptr) return 0;
  // For SB_CTL this fails without setting an error, leaving the decision and the error to
  // IsControlBar.
  if (controls::IsOwnBar(window, bar)) {
    return controls::WithOwnBar(window, bar, [&](controls::Bar& b) { return controls::ApplyTo(b, *info); });
  }
  if (!controls::IsControlBar(window, bar)) return 0;
  return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(info)));
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  if (info == nullptr) return FALSE;
  // Unlike SetScrollInfo, reading a window's own bar needs its style bit. Without it the call
  // fails with ERROR_NO_SCROLLBARS and `info` is left untouched.
  if (bar == SB_HORZ || bar == SB_VERT) {
    if (!controls::ShowsOwnBar(window, bar)) return FALSE;
    controls::WithOwnBar(window, bar, [&](controls::Bar& b) { controls::FillFrom(b, *info); }, false);
    return TRUE;
  }
  if (!controls::IsControlBar(window, bar)) return FALSE;
  return static_cast<BOOL>(SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
  if (controls::IsOwnBar(window, bar)) {
    // Returns the former position and stores the clamped one. On 0..100 with page 10, setting 200
    // stores 91.
    return controls::WithOwnBar(window, bar, [&](controls::Bar& b) { return std::exchange(b.position, b.Clamp(position)); });
  }
  if (!controls::IsControlBar(window, bar)) return 0;
  // A negative position passes through WPARAM and comes back signed in SBM_SETPOS.
  return static_cast<int>(SendMessageW(window, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
}

int GetScrollPos(HWND window, int bar) {
  if (bar == SB_HORZ || bar == SB_VERT) {
    if (!controls::ShowsOwnBar(window, bar)) return 0;
    return controls::WithOwnBar(window, bar, [](controls::Bar& b) { return b.position; }, false);
  }
  if (!controls::IsControlBar(window, bar)) return 0;
  return static_cast<int>(SendMessageW(window, SBM_GETPOS, 0, 0));
}

BOOL SetScrollRange(HWND window, int bar, int low, int high, BOOL redraw) {
  if (controls::IsOwnBar(window, bar)) {
    controls::WithOwnBar(window, bar, [&](controls::Bar& b) {
      b.low = low;
      // An inverted range collapses onto `low`, and the redraw flag has no effect on a window's
      // own bars.
      b.high = std::max(low, high);
      b.position = b.Clamp(b.position);
    });
    return TRUE;
  }
  if (!controls::IsControlBar(window, bar)) return FALSE;
  // TRUE whatever the message returns.
  SendMessageW(window, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(low), high);
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  if (bar == SB_CTL) {
    if (!controls::IsControlBar(window, bar)) return FALSE;
    // For a control, showing or hiding the scroll bar means showing or hiding the control window
    // itself.
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  // SB_BOTH skips IsOwnBar, which is why the handle is checked again just below.
  if (bar != SB_BOTH && !controls::IsOwnBar(window, bar)) return FALSE;
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : controls::StyleBit(bar);
  const DWORD style = controls::StyleOf(window);
  // Only the style bits change, and the stored range, page and position stay. These bits are what
  // the reads and WindowBarOf test.
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(show ? (style | bits) : (style & ~bits)));
  return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  // Only "enable both" and "disable both" are accepted. Flags for a single arrow fail with
  // ERROR_INVALID_PARAMETER.
  if (arrows != ESB_ENABLE_BOTH && arrows != ESB_DISABLE_BOTH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool disable = arrows == ESB_DISABLE_BOTH;
  // True only when the flag actually flips, so disabling arrows that are already disabled returns
  // FALSE.
  const auto change = [&](controls::Bar& b) { return std::exchange(b.arrowsDisabled, disable) != disable; };
  if (bar == SB_CTL) {
    if (!controls::IsControlBar(window, SB_CTL)) return FALSE;
    return controls::Bars().With(window, change) ? TRUE : FALSE;
  }
  bool changed = false;
  for (const int one : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != one) continue;
    if (!controls::IsOwnBar(window, one)) return FALSE;
    // The call comes before `|| changed` so that the short circuit never skips the vertical bar
    // after the horizontal one has changed.
    changed = controls::WithOwnBar(window, one, change) || changed;
  }
  return changed ? TRUE : FALSE;
}
