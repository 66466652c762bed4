#include "platform/windows/render/look_gdi.h"

#include "platform/windows/control_look.h"
#include "platform/windows/render/canvas.h"

#include <algorithm>
#include <cstdint>

namespace zk::windows {
namespace {

std::optional<LOGFONTW> DescribeFont(HFONT font) {
  LOGFONTW logFont{};
  if (GetObjectW(font, sizeof logFont, &logFont) != sizeof logFont) return std::nullopt;
  return logFont;
}

// The colour a brush paints with, read back from one pixel it fills; nullopt
// for a hollow brush (it leaves the pixel as it was).
std::optional<COLORREF> BrushColour(HBRUSH brush) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return std::nullopt;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP pixel = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::optional<COLORREF> colour;
  if (pixel != nullptr && bits != nullptr) {
    HGDIOBJ former = SelectObject(dc, pixel);
    const RECT one{0, 0, 1, 1};
    const auto paintOver = [&](std::uint8_t under) {
      auto* bgr = static_cast<std::uint8_t*>(bits);
      bgr[0] = bgr[1] = bgr[2] = under;
      FillRect(dc, &one, brush);
      return RGB(bgr[2], bgr[1], bgr[0]);
    };
    const COLORREF overBlack = paintOver(0);
    if (overBlack == paintOver(255)) colour = overBlack;
    SelectObject(dc, former);
  }
  if (pixel != nullptr) DeleteObject(pixel);
  DeleteDC(dc);
  return colour;
}

ControlColours AskColours(HWND parent, UINT message, HWND control) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return {};
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, OPAQUE);
  const LRESULT answer = SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  // A brush means the parent drew the control its way; none leaves the
  // system's look.
  ControlColours asked;
  if (answer != 0) {
    asked.textColour = GetTextColor(dc);
    asked.backgroundMode = GetBkMode(dc);
    asked.background = BrushColour(reinterpret_cast<HBRUSH>(answer));
  }
  DeleteDC(dc);
  return asked;
}

SIZE MeasureText(const std::u16string& face, int pointSize, const std::u16string& text, int maxWidth) {
  // Measured on the canvas a static is drawn on: the same fitted font, the
  // same line breaks.
  Canvas canvas(1, 1, face, pointSize);
  if (!canvas.Ready()) return {};
  const auto lines = canvas.Wrap(text, maxWidth);
  int width = 0;
  for (const auto& line : lines) width = std::max(width, canvas.Width(line));
  return {width, static_cast<LONG>(lines.size()) * canvas.LineStep()};
}

constexpr LookGdi kLookGdi{&DescribeFont, &AskColours, &MeasureText};

}  // namespace

bool GiveLookGdi() {
  UseLookGdi(kLookGdi);
  return true;
}

}  // namespace zk::windows
