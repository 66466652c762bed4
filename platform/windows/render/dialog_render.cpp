#include "platform/windows/render/dialog_render.h"

#include "platform/windows/controls/control_table.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/render/canvas.h"
#include "platform/windows/ui_driver.h"
#include "tools/zkplanes/png_writer.h"

#include <algorithm>
#include <memory>
#include <tuple>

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

void CheckMark(Canvas& canvas, int left, int top, int size, Colour ink) {
  canvas.Fill(left + 3, top + 3, left + size - 3, top + size - 3, ink);
}

void DrawButton(Canvas& canvas, const driver::ControlView& control, int left, int top, int right, int bottom,
                Colour ink) {
  const DWORD kind = control.style & BS_TYPEMASK;
  const int box = kBaseY - 2;
  switch (kind) {
    case BS_GROUPBOX:
      canvas.Box(left, top + kBaseY / 2, right, bottom, kFrame);
      canvas.Fill(left + 6, top, left + 10 + canvas.Width(control.text), top + kBaseY, kFace);
      canvas.Text(control.text, left + 8, top, right, bottom, ink);
      return;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      canvas.Fill(left, top + 1, left + box, top + 1 + box, kWhite);
      canvas.Box(left, top + 1, left + box, top + 1 + box, kFrame);
      if (control.state.checked) CheckMark(canvas, left, top + 1, box, ink);
      if (control.state.indeterminate) CheckMark(canvas, left, top + 1, box, kGreyText);
      canvas.Text(control.text, left + box + 4, top, right, bottom, ink);
      return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      canvas.Disc(left, top + 1, left + box, top + 1 + box, kFrame);
      canvas.Disc(left + 1, top + 2, left + box - 1, top + box, kWhite);
      if (control.state.checked) canvas.Disc(left + 4, top + 5, left + box - 4, top + box - 3, ink);
      canvas.Text(control.text, left + box + 4, top, right, bottom, ink);
      return;
    case BS_OWNERDRAW:
      canvas.Offer(left, top, right, bottom, kFace, [&](HDC dc, int width, int height) {
        DrawOwnerDrawnButton(control.handle, dc, width, height);
      });
      return;
    default:
      canvas.Fill(left, top, right, bottom, Rgb(225, 225, 225));
      canvas.Box(left, top, right, bottom, control.isDefault ? Rgb(0, 120, 215) : kFrame, control.isDefault ? 2 : 1);
      canvas.Text(control.text, left, top + (bottom - top - kBaseY) / 2, right, bottom, ink, true);
  }
}

void DrawList(Canvas& canvas, const ControlState& state, int left, int top, int right, int bottom, Colour ink) {
  canvas.Fill(left, top, right, bottom, kWhite);
  canvas.Box(left, top, right, bottom, kFrame);
  int y = top + 2;
  for (std::size_t i = 0; i < state.items.size() && y < bottom; ++i, y += kBaseY + 1) {
    const bool selected = static_cast<int>(i) == state.selection;
    if (selected) canvas.Fill(left + 1, y, right - 1, std::min(bottom - 1, y + kBaseY + 1), Rgb(0, 120, 215));
    canvas.Text(state.items[i], left + 3, y, right - 2, bottom - 1, selected ? kWhite : ink);
  }
}

void DrawControl(Canvas& canvas, const driver::ControlView& control, const DialogItem& item, int originX,
                 int originY) {
  if (!control.visible) return;
  const int left = originX + X(item.x), top = originY + Y(item.y);
  const int right = left + X(item.cx), bottom = top + Y(item.cy);
  const Colour ink = control.enabled ? kText : kGreyText;
  switch (control.controlClass) {
    case ControlClass::kStatic:
      if ((control.style & SS_TYPEMASK) == SS_ICON) {
        canvas.Disc(left, top, right, bottom, Rgb(230, 160, 0));
        canvas.Text(u"!", left, top + (bottom - top - kBaseY) / 2, right, bottom, kWhite, true, true);
      } else {
        canvas.Text(control.text, left, top, right, bottom, ink, (control.style & SS_TYPEMASK) == SS_CENTER);
      }
      break;
    case ControlClass::kButton:
      DrawButton(canvas, control, left, top, right, bottom, ink);
      break;
    case ControlClass::kEdit: {
      canvas.Fill(left, top, right, bottom, control.enabled && !control.readOnly ? kWhite : kFace);
      canvas.Box(left, top, right, bottom, kFrame);
      const auto hidden = controls::PasswordCharOf(control.handle);
      const std::u16string shown = hidden ? std::u16string(control.text.size(), *hidden) : control.text;
      canvas.Text(shown, left + 3, top + 2, right - 2, bottom, ink);
      break;
    }
    case ControlClass::kComboBox: {
      const int height = kBaseY + 6;
      canvas.Fill(left, top, right, top + height, kWhite);
      canvas.Box(left, top, right, top + height, kFrame);
      canvas.Fill(right - height, top + 1, right - 1, top + height - 1, Rgb(225, 225, 225));
      canvas.Text(control.text, left + 3, top + 3, right - height, top + height, ink);
      if (control.state.dropped) DrawList(canvas, control.state, left, top + height, right, bottom, ink);
      break;
    }
    case ControlClass::kListBox:
      DrawList(canvas, control.state, left, top, right, bottom, ink);
      break;
    case ControlClass::kListView: {
      canvas.Fill(left, top, right, bottom, kWhite);
      canvas.Box(left, top, right, bottom, kFrame);
      const auto& st = control.state;
      const int row = kBaseY + 4;
      const int columns = std::max<int>(1, static_cast<int>(st.columns.size()));
      const int columnWidth = (right - left - 2) / columns;
      canvas.Fill(left + 1, top + 1, right - 1, top + row, Rgb(240, 240, 240));
      for (int c = 0; c < static_cast<int>(st.columns.size()); ++c) {
        const int x = left + 1 + c * columnWidth;
        canvas.Text(st.columns[static_cast<std::size_t>(c)], x + 4, top + 3, x + columnWidth - 2, top + row, ink);
        canvas.Fill(x + columnWidth - 1, top + 1, x + columnWidth, top + row, kFrame);
      }
      int y = top + row + 1;
      for (std::size_t r = 0; r < st.cells.size() && y + row <= bottom; ++r, y += row) {
        const bool selected = st.rowSelected[r];
        int x = left + 1;
        if (selected) {
          canvas.Fill(x, y, st.fullRowSelect ? right - 1 : x + columnWidth, y + row, Rgb(0, 120, 215));
        }
        if (st.checkBoxes) {
          const int box = kBaseY - 4;
          canvas.Fill(x + 2, y + 3, x + 2 + box, y + 3 + box, kWhite);
          canvas.Box(x + 2, y + 3, x + 2 + box, y + 3 + box, kFrame);
          if (st.rowChecked[r]) CheckMark(canvas, x + 2, y + 3, box, kText);
          x += box + 4;
        }
        for (std::size_t c = 0; c < st.cells[r].size() && c < static_cast<std::size_t>(columns); ++c) {
          const int cellLeft = c == 0 ? x : left + 1 + static_cast<int>(c) * columnWidth;
          const bool white = selected && (c == 0 || st.fullRowSelect);
          canvas.Text(st.cells[r][c], cellLeft + 4, y + 2, left + 1 + static_cast<int>(c + 1) * columnWidth - 2,
                      y + row, white ? kWhite : ink);
        }
      }
      break;
    }
    case ControlClass::kTrackbar: {
      const auto& st = control.state;
      const int span = std::max(1, st.rangeMax - st.rangeMin);
      const int middle = (top + bottom) / 2;
      canvas.Fill(left + 4, middle - 2, right - 4, middle + 2, Rgb(200, 200, 200));
      canvas.Box(left + 4, middle - 2, right - 4, middle + 2, kFrame);
      const int x = left + 4 + (right - left - 8) * (st.position - st.rangeMin) / span;
      canvas.Fill(x - 4, top + 2, x + 4, bottom - 2, control.enabled ? Rgb(0, 120, 215) : kGreyText);
      break;
    }
    case ControlClass::kProgress: {
      const auto& st = control.state;
      const int span = std::max(1, st.rangeMax - st.rangeMin);
      canvas.Fill(left, top, right, bottom, Rgb(230, 230, 230));
      canvas.Box(left, top, right, bottom, kFrame);
      const int filled = (right - left - 2) * (st.position - st.rangeMin) / span;
      canvas.Fill(left + 1, top + 1, left + 1 + filled, bottom - 1, Rgb(6, 176, 37));
      break;
    }
    case ControlClass::kTab: {
      const int height = kBaseY + 6;
      canvas.Box(left, top + height - 1, right, bottom, kFrame);
      int x = left;
      for (std::size_t i = 0; i < control.state.items.size(); ++i) {
        const int width = canvas.Width(control.state.items[i]) + 12;
        const bool selected = static_cast<int>(i) == control.state.selection;
        canvas.Fill(x, top + (selected ? 0 : 2), x + width, top + height, selected ? kFace : Rgb(225, 225, 225));
        canvas.Box(x, top + (selected ? 0 : 2), x + width, top + height, kFrame);
        if (selected) canvas.Fill(x + 1, top + height - 1, x + width - 1, top + height, kFace);
        canvas.Text(control.state.items[i], x + 6, top + 3, x + width, top + height, ink);
        x += width;
      }
      break;
    }
  }
}

// The controls of a dialog, then the visible dialogs inside it.
void DrawContents(Canvas& canvas, HWND dialog, int originX, int originY) {
  const auto layout = LayoutOf(dialog);
  const auto view = driver::ViewOf(dialog);
  if (!layout || !view) return;
  for (const auto& control : view->controls) {
    const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                   [&](const DialogItem& i) { return i.id == control.id; });
    if (item != layout->items.end()) DrawControl(canvas, control, *item, originX, originY);
  }
  for (HWND page : view->pages) {
    const auto inner = LayoutOf(page);
    if (inner && IsWindowVisible(page)) DrawContents(canvas, page, originX + X(inner->x), originY + Y(inner->y));
  }
}

// The last canvas of this thread, kept while pictures of one size and face
// follow each other (a window repainted): its surface is not made again.
Canvas& CanvasFor(int width, int height, const std::u16string& face, int pointSize) {
  struct Kept {
    std::tuple<int, int, std::u16string, int> key;
    std::unique_ptr<Canvas> canvas;
  };
  thread_local Kept kept;
  auto key = std::tuple(width, height, face, pointSize);
  if (!kept.canvas || kept.key != key) {
    kept.canvas = std::make_unique<Canvas>(width, height, face, pointSize);
    kept.key = std::move(key);
  }
  return *kept.canvas;
}

}  // namespace

std::optional<RenderedWindow> RenderDialog(HWND dialog) {
  const auto layout = LayoutOf(dialog);
  const auto view = driver::ViewOf(dialog);
  if (!layout || !view) return std::nullopt;
  const int width = X(layout->cx) + 2 * kBorder;
  const int height = Y(layout->cy) + 2 * kBorder + kTitle;
  Canvas& canvas =
      CanvasFor(width, height, layout->fontFace.empty() ? u"Arial" : layout->fontFace, layout->pointSize);
  if (!canvas.Ready()) return std::nullopt;
  canvas.Fill(0, 0, width, height, kFace);
  canvas.Box(0, 0, width, height, kFrame);
  canvas.Fill(kBorder, kBorder, width - kBorder, kBorder + kTitle, kTitleBar);
  canvas.Text(view->caption, kBorder + 6, kBorder + (kTitle - kBaseY) / 2, width - kBorder, kBorder + kTitle, kWhite,
              false, true);
  DrawContents(canvas, dialog, kBorder, kBorder + kTitle);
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
