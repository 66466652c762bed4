// Picture statics: the frames of a picture file, the one shown advanced by
// the control's own timer.
#include "platform/windows/picture.h"

#include "platform/windows/bmp_frame.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/images.h"

#include <utility>
#include <vector>

namespace zk::windows {
namespace controls {
namespace {

// One timer per picture, set again with each frame's own delay.
constexpr UINT_PTR kFrameTimer = 1;

// shown indexes frames. A bitmap and an icon are kept apart from the frames.
struct Picture {
  std::vector<PictureFrame> frames;
  std::size_t shown = 0;
  void* bitmap = nullptr;  // given with STM_SETIMAGE, shown before any frames
  HICON icon = nullptr;    // an icon static's
};

StateTable<Picture>& Pictures() {
  static auto& table = *new StateTable<Picture>;
  return table;
}

// Shows the next frame and keeps it for its delay.
void Advance(HWND window) {
  // With fewer than two frames nothing moves and no timer is set. The index wraps: with three
  // frames, frame 2 goes on to 0.
  const auto delay = Pictures().With(window, [](Picture& p) -> std::optional<std::uint32_t> {
    if (p.frames.size() < 2) return std::nullopt;
    p.shown = (p.shown + 1) % p.frames.size();
    return p.frames[p.shown].delayMs;
  });
  // The timer was killed before this, so it fires once per frame with that frame's delay.
  if (delay) SetTimer(window, kFrameTimer, *delay, nullptr);
}

// Only an icon static takes an icon; the former one is answered.
LRESULT SetIcon(HWND window, HICON icon) {
  // Other statics answer 0 and keep what they had.
  if ((StyleOf(window) & SS_TYPEMASK) != SS_ICON) return 0;
  // Answers the former icon.
  return reinterpret_cast<LRESULT>(Pictures().With(window, [&](Picture& p) { return std::exchange(p.icon, icon); }));
}

}  // namespace

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kFrameTimer) break;
      // Killed first so the next frame's delay, not the last one's, decides when it fires.
      KillTimer(window, kFrameTimer);
      Advance(window);
      return 0;
    case WM_DESTROY:
      // The timer stops as the picture's state is erased.
      KillTimer(window, kFrameTimer);
      Pictures().Erase(window);
      break;
    case STM_SETICON:
      return SetIcon(window, reinterpret_cast<HICON>(wParam));
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(ShownIcon(window));
    case STM_SETIMAGE: {
      if (wParam == IMAGE_ICON) return SetIcon(window, reinterpret_cast<HICON>(lParam));
      // Only a bitmap static takes a bitmap; other cases answer 0.
      if (wParam != IMAGE_BITMAP || (StyleOf(window) & SS_TYPEMASK) != SS_BITMAP) return 0;
      // A bitmap given here replaces a file's frames, so their timer stops.
      KillTimer(window, kFrameTimer);
      void* const former = Pictures().With(window, [&](Picture& p) {
        p.frames.clear();
        p.shown = 0;
        return std::exchange(p.bitmap, reinterpret_cast<void*>(lParam));
      });
      // Answers the former bitmap.
      return reinterpret_cast<LRESULT>(former);
    }
    case STM_GETIMAGE:
      if (wParam == IMAGE_ICON) return reinterpret_cast<LRESULT>(ShownIcon(window));
      if (wParam != IMAGE_BITMAP) return 0;
      return reinterpret_cast<LRESULT>(Pictures().Read(window, [](const Picture& p) { return p.bitmap; }));
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace controls

bool ShowPictureFile(HWND picture, const std::filesystem::path& file) {
  if (ControlClassOf(picture) != ControlClass::kStatic) return false;
  // A GIF is tried first, then a BMP as a single still frame.
  auto frames = DecodeGifFile(file);
  if (!frames) {
    if (auto still = DecodeBmpFile(file)) frames = std::vector<PictureFrame>{std::move(*still)};
  }
  KillTimer(picture, controls::kFrameTimer);
  const auto delay = controls::Pictures().With(picture, [&](controls::Picture& p) -> std::optional<std::uint32_t> {
    // The whole state is replaced, so any bitmap or icon set before is dropped.
    p = controls::Picture{frames ? std::move(*frames) : std::vector<PictureFrame>{}, 0, nullptr};
    if (p.frames.size() < 2) return std::nullopt;
    return p.frames.front().delayMs;
  });
  // The first frame's delay starts the animation.
  if (delay) SetTimer(picture, controls::kFrameTimer, *delay, nullptr);
  // False when neither decoder read the file; the state is reset to no frames even then.
  return frames.has_value();
}

std::optional<PictureFrame> ShownFrame(HWND picture) {
  const auto state = controls::Pictures().Copy(picture);
  if (!state || state->frames.empty()) return std::nullopt;
  // shown stays below the frame count, since it is 0 with new frames and advanced modulo their
  // count.
  return state->frames[state->shown];
}

void* ShownBitmap(HWND picture) {
  const auto state = controls::Pictures().Copy(picture);
  return state ? state->bitmap : nullptr;
}

HICON ShownIcon(HWND control) {
  const auto state = controls::Pictures().Copy(control);
  return state ? state->icon : nullptr;
}

int ShownFrameIndex(HWND picture) {
  const auto state = controls::Pictures().Copy(picture);
  // 0 for a window without a picture state.
  return state ? static_cast<int>(state->shown) : 0;
}

}  // namespace zk::windows
