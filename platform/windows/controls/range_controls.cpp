// Trackbars and progress bars: a position kept inside a range. A trackbar
// tells its parent what the user did with it; a progress bar only shows.
#include "platform/windows/controls/control_table.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>
#include <utility>

namespace zk::windows::controls {
namespace {

struct Range {
  int low = 0;
  int high = 100;
  int position = 0;
  int line = 1;
  int page = 20;
  int step = 10;
  // The user holds the thumb where it was last tracked.
  bool held = false;
  // A trackbar's ticks set between its ends, and the frequency of its
  // automatic ones.
  std::vector<int> tics;
  int ticFrequency = 1;

  int Clamp(int value) const { return std::clamp(value, low, std::max(low, high)); }
};

StateTable<Range>& Ranges() {
  static auto& table = *new StateTable<Range>;
  return table;
}

// Sets the position within the range; the former one.
int Move(HWND window, int position) {
  return Ranges().With(window, [&](Range& r) { return std::exchange(r.position, r.Clamp(position)); });
}

int Position(HWND window) {
  return Ranges().Read(window, [](const Range& r) { return r.position; });
}

void ScrollRange(HWND window, WORD request, int position) {
  ScrollParent(window, (StyleOf(window) & TBS_VERT) != 0, request, position);
}

LRESULT Common(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Ranges().With(window, [](Range&) {});
      return 0;
    case WM_DESTROY:
      Ranges().Erase(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Every tick a trackbar shows, in order: its ends, those set, and the
// automatic ones.
std::vector<int> TicksOf(const Range& r, DWORD style) {
  if ((style & TBS_NOTICKS) != 0) return {};
  std::set<int> ticks{r.low, std::max(r.low, r.high)};
  for (const int tic : r.tics) {
    if (tic > r.low && tic < r.high) ticks.insert(tic);
  }
  if ((style & TBS_AUTOTICKS) != 0 && r.ticFrequency > 0) {
    for (long long at = static_cast<long long>(r.low) + r.ticFrequency; at < r.high; at += r.ticFrequency) {
      ticks.insert(static_cast<int>(at));
    }
  }
  return {ticks.begin(), ticks.end()};
}

}  // namespace

std::optional<ControlState> RangeStateOf(HWND window) {
  const auto range = Ranges().Copy(window);
  if (!range) return std::nullopt;
  ControlState view;
  view.position = range->position;
  view.rangeMin = range->low;
  view.rangeMax = range->high;
  if (ControlClassOf(window) == ControlClass::kTrackbar) view.ticks = TicksOf(*range, StyleOf(window));
  return view;
}

LRESULT TrackbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TBM_GETPOS:
      return Position(window);
    case TBM_GETRANGEMIN:
      return Ranges().Read(window, [](const Range& r) { return static_cast<LRESULT>(r.low); });
    case TBM_GETRANGEMAX:
      return Ranges().Read(window, [](const Range& r) { return static_cast<LRESULT>(r.high); });
    case TBM_SETPOS:
      Move(window, static_cast<int>(lParam));
      return 0;
    case TBM_SETRANGE:
      Ranges().With(window, [&](Range& r) {
        r.low = static_cast<std::int16_t>(lParam & 0xFFFF);
        r.high = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
        r.position = r.Clamp(r.position);
      });
      return 0;
    case TBM_SETPAGESIZE:
      return Ranges().With(window, [&](Range& r) { return static_cast<LRESULT>(std::exchange(r.page, static_cast<int>(lParam))); });
    case TBM_SETTIC: {
      const int at = static_cast<int>(lParam);
      if ((StyleOf(window) & TBS_NOTICKS) != 0) return FALSE;
      return Ranges().With(window, [&](Range& r) {
        if (at < r.low || at > r.high) return FALSE;
        if (std::find(r.tics.begin(), r.tics.end(), at) == r.tics.end()) r.tics.push_back(at);
        return TRUE;
      });
    }
    case TBM_CLEARTICS:
      Ranges().With(window, [](Range& r) { r.tics.clear(); });
      return 0;
    case TBM_SETTICFREQ:
      // Only automatic ticks have a frequency.
      if ((StyleOf(window) & TBS_AUTOTICKS) == 0) return 0;
      Ranges().With(window, [&](Range& r) { r.ticFrequency = std::max(1, static_cast<int>(wParam)); });
      return 0;
    case TBM_GETNUMTICS: {
      const DWORD style = StyleOf(window);
      return Ranges().Read(window, [&](const Range& r) { return static_cast<LRESULT>(TicksOf(r, style).size()); });
    }
    case TBM_GETTIC: {
      const DWORD style = StyleOf(window);
      return Ranges().Read(window, [&](const Range& r) {
        // The ticks between the ends, in order, the automatic ones too.
        auto ticks = TicksOf(r, style);
        std::erase_if(ticks, [&](int t) { return t == r.low || t == r.high; });
        return wParam < ticks.size() ? static_cast<LRESULT>(ticks[wParam]) : LRESULT{-1};
      });
    }
    case TBM_SETLINESIZE:
      return Ranges().With(window, [&](Range& r) { return static_cast<LRESULT>(std::exchange(r.line, static_cast<int>(lParam))); });
    case kUserSelect: {
      // The thumb dragged to a position: tracked, placed, ended; still held
      // there (lParam 1): only tracked.
      // Let go where it was last tracked, it is not tracked there again.
      SetFocus(window);
      const auto [position, tracked] = Ranges().With(window, [&](Range& r) {
        const int to = r.Clamp(static_cast<int>(static_cast<LONG_PTR>(wParam)));
        const bool same = r.held && r.position == to;
        r.position = to;
        r.held = lParam == 1;
        return std::pair(to, same);
      });
      if (!tracked) ScrollRange(window, TB_THUMBTRACK, position);
      if (lParam == 1) return 0;
      ScrollRange(window, TB_THUMBPOSITION, position);
      ScrollRange(window, TB_ENDTRACK, 0);
      return 0;
    }
    case kUserKey: {
      // An arrow key on the focused trackbar, or a click on its channel
      // (lParam 1, wParam TB_PAGEUP before the thumb or TB_PAGEDOWN after it).
      const auto [line, page] = Ranges().Read(window, [](const Range& r) { return std::pair(r.line, r.page); });
      int delta = 0;
      WORD request = TB_LINEDOWN;
      if (lParam == 1) {
        SetFocus(window);
        if (wParam == TB_PAGEUP) std::tie(delta, request) = std::pair(-page, TB_PAGEUP);
        if (wParam == TB_PAGEDOWN) std::tie(delta, request) = std::pair(page, TB_PAGEDOWN);
      } else if (wParam == VK_RIGHT || wParam == VK_DOWN) {
        delta = line;
      } else if (wParam == VK_LEFT || wParam == VK_UP) {
        std::tie(delta, request) = std::pair(-line, TB_LINEUP);
      }
      if (delta == 0) return 0;
      Move(window, Position(window) + delta);
      ScrollRange(window, request, 0);
      ScrollRange(window, TB_ENDTRACK, 0);
      return 0;
    }
    default:
      return Common(window, message, wParam, lParam);
  }
}

LRESULT ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32:
      return Ranges().With(window, [&](Range& r) {
        const LRESULT former = MakeRange(r.low, r.high);
        if (message == PBM_SETRANGE) {
          r.low = static_cast<std::uint16_t>(lParam & 0xFFFF);
          r.high = static_cast<std::uint16_t>((lParam >> 16) & 0xFFFF);
        } else {
          r.low = static_cast<int>(wParam);
          r.high = static_cast<int>(lParam);
        }
        r.position = r.Clamp(r.position);
        return former;
      });
    case PBM_SETPOS:
      return Move(window, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return Move(window, Position(window) + static_cast<int>(static_cast<LONG_PTR>(wParam)));
    case PBM_SETSTEP:
      return Ranges().With(window, [&](Range& r) { return static_cast<LRESULT>(std::exchange(r.step, static_cast<int>(wParam))); });
    case PBM_STEPIT: {
      // Stepping past the end starts again from the beginning.
      return Ranges().With(window, [](Range& r) {
        const int former = r.position;
        r.position = former + r.step > r.high ? r.low + (former + r.step - r.high) : former + r.step;
        r.position = r.Clamp(r.position);
        return static_cast<LRESULT>(former);
      });
    }
    case PBM_GETPOS:
      return Position(window);
    default:
      return Common(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls
