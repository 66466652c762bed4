#include "platform/windows/render/dialog_render.h"

#include "platform/windows/render/canvas.h"
#include "platform/windows/ui_driver.h"
#include "tools/zkplanes/png_writer.h"

#include <algorithm>

namespace zk::windows {
namespace {

// Dialog units to pixels for a 9-point face at 96 dpi: 4 units across a
// 6-pixel average character, 8 units down a 14-pixel line.
constexpr int kBaseX = kCharWidth;
constexpr int kBaseY = kLineHeight;
constexpr int kBorder = 3;
constexpr int kTitle = 22;

constexpr Colour kFace = Rgb(240, 240, 240);
constexpr Colour kFrame = Rgb(100, 100, 100);
constexpr Colour kTitleBar = Rgb(0, 84, 153);
constexpr Colour kText = Rgb(0, 0, 0);
constexpr Colour kGreyText = Rgb(160, 160, 160);
constexpr Colour kWhite = Rgb(255, 255, 255);

int X(int du) { return du * kBaseX / 4; }
int Y(int du) { return du * kBaseY / 8; }

void DrawControl(Canvas& canvas, const driver::ControlView& control, const DialogItem& item, int originX,
                 int originY) {
  if (!control.visible) return;
  const int left = originX + X(item.x), top = originY + Y(item.y);
  const int right = left + X(item.cx), bottom = top + Y(item.cy);
  const Colour ink = control.enabled ? kText : kGreyText;
  const DWORD kind = item.style & 0xF;
  switch (control.controlClass) {
    case ControlClass::kStatic:
      if (kind == SS_ICON) {
        canvas.Disc(left, top, right, bottom, Rgb(230, 160, 0));
        canvas.Text(u"!", left, top + (bottom - top - kBaseY) / 2, right, bottom, kWhite, true, true);
      } else {
        canvas.Text(control.text, left, top, right, bottom, ink);
      }
      break;
    case ControlClass::kButton:
      if (kind == BS_GROUPBOX) {
        canvas.Box(left, top + kBaseY / 2, right, bottom, kFrame);
        canvas.Fill(left + 6, top, left + 10 + canvas.Width(control.text), top + kBaseY, kFace);
        canvas.Text(control.text, left + 8, top, right, bottom, ink);
      } else if (kind == BS_AUTOCHECKBOX) {
        const int box = kBaseY - 2;
        canvas.Fill(left, top + 1, left + box, top + 1 + box, kWhite);
        canvas.Box(left, top + 1, left + box, top + 1 + box, kFrame);
        if (control.state.checked) canvas.Fill(left + 3, top + 4, left + box - 3, top + box - 2, ink);
        canvas.Text(control.text, left + box + 4, top, right, bottom, ink);
      } else {
        canvas.Fill(left, top, right, bottom, Rgb(225, 225, 225));
        canvas.Box(left, top, right, bottom, control.isDefault ? Rgb(0, 120, 215) : kFrame,
                   control.isDefault ? 2 : 1);
        canvas.Text(control.text, left, top + (bottom - top - kBaseY) / 2, right, bottom, ink, true);
      }
      break;
    case ControlClass::kEdit:
      canvas.Fill(left, top, right, bottom, control.enabled ? kWhite : kFace);
      canvas.Box(left, top, right, bottom, kFrame);
      canvas.Text(control.text, left + 3, top + 2, right - 2, bottom, ink);
      break;
    case ControlClass::kComboBox: {
      const int height = kBaseY + 6;
      canvas.Fill(left, top, right, top + height, kWhite);
      canvas.Box(left, top, right, top + height, kFrame);
      canvas.Fill(right - height, top + 1, right - 1, top + height - 1, Rgb(225, 225, 225));
      const auto& s = control.state;
      if (s.selection >= 0 && static_cast<std::size_t>(s.selection) < s.items.size()) {
        canvas.Text(s.items[static_cast<std::size_t>(s.selection)], left + 3, top + 3, right - height, top + height,
                    ink);
      }
      break;
    }
    case ControlClass::kListBox: {
      canvas.Fill(left, top, right, bottom, kWhite);
      canvas.Box(left, top, right, bottom, kFrame);
      int y = top + 2;
      for (std::size_t i = 0; i < control.state.items.size() && y < bottom; ++i, y += kBaseY + 1) {
        const bool selected = static_cast<int>(i) == control.state.selection;
        if (selected) canvas.Fill(left + 1, y, right - 1, std::min(bottom - 1, y + kBaseY + 1), Rgb(0, 120, 215));
        canvas.Text(control.state.items[i], left + 3, y, right - 2, bottom - 1, selected ? kWhite : ink);
      }
      break;
    }
  }
}

}  // namespace

std::optional<RenderedWindow> RenderDialog(HWND dialog) {
  const auto layout = LayoutOf(dialog);
  const auto view = driver::ViewOf(dialog);
  if (!layout || !view) return std::nullopt;
  const int width = X(layout->cx) + 2 * kBorder;
  const int height = Y(layout->cy) + 2 * kBorder + kTitle;
  Canvas canvas(width, height, layout->fontFace.empty() ? u"Arial" : layout->fontFace, layout->pointSize);
  if (!canvas.Ready()) return std::nullopt;
  canvas.Fill(0, 0, width, height, kFace);
  canvas.Box(0, 0, width, height, kFrame);
  canvas.Fill(kBorder, kBorder, width - kBorder, kBorder + kTitle, kTitleBar);
  canvas.Text(view->caption, kBorder + 6, kBorder + (kTitle - kBaseY) / 2, width - kBorder, kBorder + kTitle, kWhite,
              false, true);
  const int originX = kBorder, originY = kBorder + kTitle;
  for (const auto& control : view->controls) {
    const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                   [&](const DialogItem& i) { return i.id == control.id; });
    if (item != layout->items.end()) DrawControl(canvas, control, *item, originX, originY);
  }
  return RenderedWindow{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), canvas.Pixels()};
}

std::optional<bool> TextShowsInFull(HWND dialog, int id) {
  const auto layout = LayoutOf(dialog);
  const auto view = driver::ViewOf(dialog);
  if (!layout || !view) return std::nullopt;
  const auto* control = view->Control(id);
  const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                 [&](const DialogItem& i) { return i.id == id; });
  if (control == nullptr || item == layout->items.end() || control->controlClass != ControlClass::kStatic ||
      (item->style & 0xF) == SS_ICON) {
    return std::nullopt;
  }
  Canvas canvas(1, 1, layout->fontFace.empty() ? u"Arial" : layout->fontFace, layout->pointSize);
  if (!canvas.Ready()) return std::nullopt;
  const int width = X(item->cx), height = Y(item->cy);
  const auto lines = canvas.Wrap(control->text, width);
  if (static_cast<int>(lines.size()) * canvas.LineStep() - 1 > height) return false;
  return std::all_of(lines.begin(), lines.end(), [&](const std::u16string& line) { return canvas.Width(line) <= width; });
}

std::optional<std::string> RenderDialogToPng(HWND dialog, const std::filesystem::path& path) {
  const auto image = RenderDialog(dialog);
  if (!image) return "not a dialog of the model, or drawing failed";
  return png::WritePngFile(path, png::ImageView{image->width, image->height, png::PixelFormat::kRgb, image->rgb});
}

}  // namespace zk::windows
