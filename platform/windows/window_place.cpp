#include "platform/windows/window_place.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/model_revision.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace {

// The places of windows that are neither dialogs nor their controls. Never
// destroyed, like the window tables; handles are never reused, so the place
// of a window that is gone is never met again.
struct Places {
  std::mutex lock;
  std::map<HWND, PlacedBox> boxes;
};
Places& places = *new Places;

bool IsChild(HWND window) {
  const auto info = zk::windows::Describe(window);
  return info && (info->style & WS_CHILD) != 0;
}

// A window's frame (in its parent's client area, or on the screen) and
// where its client area lies in that frame.
struct Frame {
  PlacedBox box;
  int clientX = 0, clientY = 0;
  int clientCx = 0, clientCy = 0;
};

std::optional<Frame> FrameOf(HWND window) {
  if (!IsWindow(window)) return std::nullopt;
  if (const auto layout = zk::windows::LayoutOf(window)) {
    const PlacedBox client = zk::windows::ClientBoxOf(*layout);
    // A page lies in its sheet without a frame of its own.
    if (IsChild(window)) return Frame{client, 0, 0, client.cx, client.cy};
    const int border = zk::windows::kFrameBorder, title = zk::windows::kTitleHeight;
    return Frame{{client.x, client.y, client.cx + 2 * border, client.cy + 2 * border + title},
                 border, border + title, client.cx, client.cy};
  }
  if (const auto item = zk::windows::ItemOf(window)) {
    const PlacedBox box = zk::windows::PixelBoxOf(*item);
    return Frame{box, 0, 0, box.cx, box.cy};
  }
  std::lock_guard guard(places.lock);
  const auto it = places.boxes.find(window);
  const PlacedBox box = it == places.boxes.end() ? PlacedBox{} : it->second;
  return Frame{box, 0, 0, box.cx, box.cy};
}

// Keeps the window's new frame.
void Keep(HWND window, const PlacedBox& frame) {
  PlacedBox kept = frame;
  if (zk::windows::LayoutOf(window) && !IsChild(window)) {
    // A dialog keeps its client area's size; its frame's place stays the
    // frame's.
    const int border = zk::windows::kFrameBorder, title = zk::windows::kTitleHeight;
    kept.cx = std::max(0, frame.cx - 2 * border);
    kept.cy = std::max(0, frame.cy - 2 * border - title);
  }
  if (!zk::windows::PlaceInLayout(window, kept)) {
    std::lock_guard guard(places.lock);
    places.boxes[window] = kept;
  }
  zk::windows::NoteModelChange();
}

POINT ClientOriginOnScreen(HWND window);

// A point of the window's frame, `at` in its own coordinates (a child's in
// its parent's client area), on the screen.
POINT OnScreen(HWND window, POINT at) {
  if (!IsChild(window)) return at;
  const POINT parent = ClientOriginOnScreen(GetParent(window));
  return {at.x + parent.x, at.y + parent.y};
}

// Where the window's client area starts on the screen.
POINT ClientOriginOnScreen(HWND window) {
  const auto frame = FrameOf(window);
  if (!frame) return {0, 0};
  return OnScreen(window, {frame->box.x + frame->clientX, frame->box.y + frame->clientY});
}

}  // namespace

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
  const auto before = FrameOf(window);
  if (!before) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The model keeps siblings in the order they were made.
  WINDOWPOS place{window, nullptr, x, y, std::max(0, cx), std::max(0, cy), flags | SWP_NOZORDER};
  if ((flags & SWP_NOMOVE) != 0) {
    place.x = before->box.x;
    place.y = before->box.y;
  }
  if ((flags & SWP_NOSIZE) != 0) {
    place.cx = before->box.cx;
    place.cy = before->box.cy;
  }
  SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&place));
  if (!IsWindow(window)) return FALSE;
  place.cx = std::max(0, place.cx);
  place.cy = std::max(0, place.cy);
  // What did not change is not told as a change.
  if (place.x == before->box.x && place.y == before->box.y) place.flags |= SWP_NOMOVE;
  if (place.cx == before->box.cx && place.cy == before->box.cy) place.flags |= SWP_NOSIZE;
  if ((place.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    Keep(window, {place.x, place.y, place.cx, place.cy});
  }
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
  SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&place));
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, cx, cy,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint != FALSE ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const auto frame = FrameOf(window);
  if (!frame || rect == nullptr) {
    SetLastError(frame ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const POINT at = OnScreen(window, {frame->box.x, frame->box.y});
  *rect = RECT{at.x, at.y, at.x + frame->box.cx, at.y + frame->box.cy};
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  const auto frame = FrameOf(window);
  if (!frame || rect == nullptr) {
    SetLastError(frame ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, frame->clientCx, frame->clientCy};
  return TRUE;
}

namespace zk::windows {

void TellPlaceChanged(HWND window, const WINDOWPOS& place) {
  const auto frame = FrameOf(window);
  if (!frame) return;
  if ((place.flags & SWP_NOMOVE) == 0) {
    // Where the client area now starts: in the parent's client area, or on
    // the screen.
    const int x = frame->box.x + frame->clientX, y = frame->box.y + frame->clientY;
    SendMessageW(window, WM_MOVE, 0,
                 static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | static_cast<DWORD>(x & 0xFFFF)));
  }
  if ((place.flags & SWP_NOSIZE) == 0) {
    SendMessageW(window, WM_SIZE, SIZE_RESTORED,
                 static_cast<LPARAM>((static_cast<DWORD>(frame->clientCy & 0xFFFF) << 16) |
                                     static_cast<DWORD>(frame->clientCx & 0xFFFF)));
  }
}

}  // namespace zk::windows
