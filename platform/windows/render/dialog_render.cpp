#include "platform/windows/render/dialog_render.h"

#include "platform/windows/access_keys.h"
#include "platform/windows/content_rows.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/field_scroll.h"
#include "platform/windows/images.h"
#include "platform/windows/picture.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/render/canvas.h"
#include "platform/windows/render/look_gdi.h"
#include "platform/windows/render/marks.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/tab_strip.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "platform/image/png_writer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace zk::windows {
namespace {

// Every program that draws its windows has the controls' looks asked for.
[[maybe_unused]] const bool kLooksAsked = GiveLookGdi();

// A line of the 9-point face at 96 dpi (pixel_layout.h turns dialog units
// into pixels).
constexpr int kBaseY = kLineHeight;
constexpr int kBorder = kFrameBorder;
constexpr int kTitle = kTitleHeight;
constexpr int kOriginX = kBorder;
constexpr int kOriginY = kBorder + kTitle;
constexpr int kTabHeight = kBaseY + 6;
// A list view's rows (the header's too) and their check boxes.
constexpr int kViewRow = kBaseY + 4;
constexpr int kViewCheck = kBaseY - 4;
// A trackbar's channel ends this far inside the control; its thumb is
// twice this wide.
constexpr int kTrackInset = 4;
// Where a text starts in its control: a check box's or radio button's
// label right of its box, a group box's caption in its frame's top edge, a
// list's row and a combo box's field inside the frame.
constexpr int kCheckBox = kBaseY - 2;
constexpr int kLabelLeft = kCheckBox + 4;
constexpr int kCaptionLeft = 8;
constexpr int kItemInset = 3;

using namespace palette;

// The tabs of a tab control whose box spans left..right from top, in order,
// each at its full extent; they show only left of `shownRight`, where the
// scroll arrows start while they overflow the strip.
struct ShownTabs {
  std::vector<PixelRect> tabs;
  int shownRight = 0;
  std::optional<PixelRect> arrows;  // both of them, the left one first
};
ShownTabs TabRects(Canvas& canvas, const ControlState& state, int left, int top, int right) {
  std::vector<int> widths;
  for (const auto& tab : state.items) widths.push_back(canvas.Width(tab));
  const auto layout = LayOutTabs(widths, right - left, state.top);
  ShownTabs shown;
  for (const auto& [from, to] : layout.tabs) shown.tabs.push_back({left + from, top, left + to, top + kTabHeight});
  shown.shownRight = left + layout.shownRight;
  if (layout.arrows) {
    shown.arrows = PixelRect{shown.shownRight, top, shown.shownRight + 2 * kTabArrowWidth, top + kTabHeight - 1};
  }
  return shown;
}

// What a check box of `size` pixels square from (left, top) shows inside
// its frame: a tick when checked; the third state (BST_INDETERMINATE) is a
// filled square, which must not be taken for a check.
void CheckMark(Canvas& canvas, int left, int top, int size, Colour ink) {
  // Inside the frame, a pixel clear of it.
  DrawTick(canvas, left + 2, top + 2, size - 4, size - 4, ink);
}
void IndeterminateMark(Canvas& canvas, int left, int top, int size, Colour ink) {
  canvas.Fill(left + 3, top + 3, left + size - 3, top + size - 3, ink);
}

// A static's text as drawn: its access mark hidden unless it asks for
// every "&" (SS_NOPREFIX).
std::u16string StaticText(const driver::ControlView& control) {
  return (control.style & SS_NOPREFIX) != 0 ? control.text : WithoutAccessMark(control.text);
}

// A sunken static's edge: shadow above and left, light below and right,
// as though the box were pressed into the face.
void SunkenEdge(Canvas& canvas, int left, int top, int right, int bottom) {
  canvas.Fill(left, top, right, top + 1, kShadow);
  canvas.Fill(left, top, left + 1, bottom, kShadow);
  canvas.Fill(left, bottom - 1, right, bottom, kWhite);
  canvas.Fill(right - 1, top, right, bottom, kWhite);
}

// Where a text static's text lies: its box, inside the edge for a sunken one.
constexpr int kSunkenInset = 2;
PixelRect StaticTextBox(const driver::ControlView& control, PixelRect box) {
  if ((control.style & SS_SUNKEN) == 0) return box;
  return {box.left + kSunkenInset, box.top + 1, std::max(box.left + kSunkenInset, box.right - kSunkenInset),
          std::max(box.top + 1, box.bottom - 1)};
}

void DrawBitmap(Canvas& canvas, HBITMAP bitmap, int left, int top, int right, int bottom);
void FocusFrame(Canvas& canvas, int left, int top, int right, int bottom, Colour colour);

// A button's image (BM_SETIMAGE) centred in `box`, cut to it.
void DrawButtonImage(Canvas& canvas, const std::pair<WPARAM, void*>& image, const PixelRect& box) {
  const auto [type, handle] = image;
  const auto centred = [&](int width, int height) {
    const int left = box.left + (box.right - box.left - width) / 2, top = box.top + (box.bottom - box.top - height) / 2;
    return PixelRect{std::max(box.left, left), std::max(box.top, top), std::min(box.right, left + width),
                     std::min(box.bottom, top + height)};
  };
  if (type == IMAGE_ICON) {
    const auto icon = IconPicture(static_cast<HICON>(handle));
    if (!icon) return;
    const auto at = centred(static_cast<int>(icon->width), static_cast<int>(icon->height));
    canvas.Picture(*icon, at.left, at.top, at.right, at.bottom, Rgb(225, 225, 225));
    return;
  }
  BITMAP size{};
  if (GetObjectW(static_cast<HBITMAP>(handle), sizeof size, &size) == 0) return;
  const auto at = centred(size.bmWidth, size.bmHeight);
  DrawBitmap(canvas, static_cast<HBITMAP>(handle), at.left, at.top, at.right, at.bottom);
}

// The focus of a check box or radio button: dots round its label, which
// starts at `left`.
void FocusLabel(Canvas& canvas, const std::u16string& label, int left, int top, int right, int bottom) {
  FocusFrame(canvas, left, top, std::min(right, left + canvas.Width(label) + 4), std::min(bottom, top + kBaseY + 1),
             kText);
}

void DrawButton(Canvas& canvas, const driver::ControlView& control, int left, int top, int right, int bottom,
                Colour ink) {
  const DWORD kind = control.style & BS_TYPEMASK;
  const std::u16string label = WithoutAccessMark(control.text);
  const int box = kCheckBox;
  switch (kind) {
    case BS_GROUPBOX:
      canvas.Box(left, top + canvas.LineStep() / 2, right, bottom, kFrame);
      // The caption breaks the top edge; without one the edge is whole.
      if (label.empty()) return;
      canvas.Fill(left + kCaptionLeft - 2, top, left + kCaptionLeft + 2 + canvas.Width(label), top + canvas.LineStep(),
                  kFace);
      canvas.Text(label, left + kCaptionLeft, top, right, bottom, ink);
      return;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      canvas.Fill(left, top + 1, left + box, top + 1 + box, kWhite);
      canvas.Box(left, top + 1, left + box, top + 1 + box, kFrame);
      if (control.state.checked) CheckMark(canvas, left, top + 1, box, ink);
      if (control.state.indeterminate) IndeterminateMark(canvas, left, top + 1, box, kGreyText);
      canvas.Text(label, left + kLabelLeft, top, right, bottom, ink);
      if (control.focused) FocusLabel(canvas, label, left + box + 2, top, right, bottom);
      return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      canvas.Disc(left, top + 1, left + box, top + 1 + box, kFrame);
      canvas.Disc(left + 1, top + 2, left + box - 1, top + box, kWhite);
      if (control.state.checked) canvas.Disc(left + 4, top + 5, left + box - 4, top + box - 3, ink);
      canvas.Text(label, left + kLabelLeft, top, right, bottom, ink);
      if (control.focused) FocusLabel(canvas, label, left + box + 2, top, right, bottom);
      return;
    case BS_OWNERDRAW:
      canvas.Offer(left, top, right, bottom, kFace, [&](HDC dc, int width, int height) {
        DrawOwnerDrawnButton(control.handle, dc, width, height);
      });
      return;
    default:
      canvas.Fill(left, top, right, bottom, Rgb(225, 225, 225));
      canvas.Box(left, top, right, bottom, control.isDefault ? kHighlight : kFrame, control.isDefault ? 2 : 1);
      const auto image = (control.style & (BS_BITMAP | BS_ICON)) != 0 ? controls::ButtonImageOf(control.handle)
                                                                      : std::nullopt;
      if (image) {
        DrawButtonImage(canvas, *image, {left + 2, top + 2, right - 2, bottom - 2});
      } else {
        canvas.Text(label, left, top + (bottom - top - canvas.LineStep()) / 2, right, bottom, ink, true);
      }
      if (control.focused) FocusFrame(canvas, left + 3, top + 3, right - 3, bottom - 3, kText);
  }
}

// A trackbar's ticks lie along its edges, this long; its thumb leaves them
// room.
constexpr int kTickLength = 3;

// Whether a trackbar shows ticks before its channel (above it, left of it)
// and after it.
std::pair<bool, bool> TickSides(DWORD style) {
  if ((style & TBS_NOTICKS) != 0) return {false, false};
  if ((style & TBS_BOTH) != 0) return {true, true};
  return (style & TBS_TOP) != 0 ? std::pair(true, false) : std::pair(false, true);
}

// Where `position` of a trackbar's range lies along the control, from `low`
// (its left or top) to `high`: the thumb's centre, a tick.
int PositionAlong(const ControlState& state, int position, int low, int high) {
  const int span = std::max(1, state.rangeMax - state.rangeMin);
  return low + kTrackInset + (high - low - 2 * kTrackInset) * (position - state.rangeMin) / span;
}

int ThumbCentre(const ControlState& state, int low, int high) { return PositionAlong(state, state.position, low, high); }

// A scroll bar's parts along it, in pixels from its left or top: an arrow
// button as long as the bar is wide at each end, the thumb as long as the
// page (none when the bar has no room or no range).
struct ScrollParts {
  int across = 0;  // the bar's width, and each arrow's length
  int length = 0;  // the track's length between the arrows
  int start = 0;   // the thumb's start
  int thumb = 0;   // the thumb's length
};

ScrollParts ScrollBarLayout(const controls::BarView& st, const PixelRect& box, bool vertical) {
  ScrollParts bar;
  bar.across = vertical ? box.right - box.left : box.bottom - box.top;
  bar.length = (vertical ? box.bottom - box.top : box.right - box.left) - 2 * bar.across;
  const long long span = static_cast<long long>(st.high) - st.low + 1;
  if (bar.length <= 0 || span <= 0) return bar;
  bar.thumb = std::max<int>(
      8, st.page > 0 ? static_cast<int>(bar.length * std::min<long long>(st.page, span) / span) : bar.across);
  const long long travel = std::max<long long>(1, span - std::max(st.page, 1));
  // Rounded to the nearest pixel, as BarPositionAt rounds back: a thumb let
  // go where it is keeps its position.
  const int offset =
      static_cast<int>((2LL * (bar.length - bar.thumb) * (st.position - st.low) + travel) / (2 * travel));
  bar.start = bar.across + std::clamp(offset, 0, std::max(0, bar.length - bar.thumb));
  return bar;
}

// Whether the control is a combo box with a field of its own (CBS_DROPDOWN,
// CBS_SIMPLE), which shows a caret and a selection as an edit field does.
bool HasOwnField(const driver::ControlView& control) {
  return control.controlClass == ControlClass::kComboBox && ComboHasField(control.style);
}

controls::BarView BarOf(const ControlState& st) { return {st.rangeMin, st.rangeMax, st.page, st.position}; }

// The text an edit field shows: its own, or as many password characters.
std::u16string ShownEditText(const driver::ControlView& control) {
  const auto hidden = controls::PasswordCharOf(control.handle);
  return hidden ? std::u16string(control.text.size(), *hidden) : control.text;
}

// A line of a multi-line edit field as drawn, and the index in the shown
// text of its first character.
struct FieldLine {
  std::size_t start = 0;
  std::u16string text;
};

// Where an edit field's text starts in the picture, and how wide it may run
// before it wraps.
constexpr int kFieldInsetLeft = 3;
constexpr int kFieldInsetRight = 2;

// The lines a multi-line field's text shows as, as Text wraps it in the
// field's box (at least one).
std::vector<FieldLine> FieldLines(Canvas& canvas, const std::u16string& shown, const PixelRect& box) {
  std::vector<FieldLine> lines;
  std::size_t at = 0;
  for (auto& line : canvas.Wrap(shown, box.right - kFieldInsetRight - (box.left + kFieldInsetLeft))) {
    // Each line is the next piece of the text; a break drops spaces, a
    // paragraph's end its "\r\n".
    const std::size_t found = line.empty() ? at : shown.find(line, at);
    const std::size_t start = found == std::u16string::npos ? at : found;
    at = std::min(start + line.size(), shown.size());
    while (at < shown.size() && shown[at] == u' ') ++at;
    if (at < shown.size() && shown[at] == u'\r') ++at;
    if (at < shown.size() && shown[at] == u'\n') ++at;
    lines.push_back({start, std::move(line)});
  }
  if (lines.empty()) lines.push_back({});
  return lines;
}

// The line of `lines` that index `at` of the text lies on: the last one
// starting at or before it.
std::size_t LineOf(const std::vector<FieldLine>& lines, std::size_t at) {
  std::size_t row = 0;
  while (row + 1 < lines.size() && lines[row + 1].start <= at) ++row;
  return row;
}

// The part of `line` (drawn from `left` at `y`) that selection [from, to) of
// the field's text covers: highlighted behind, its characters white over it.
void DrawSelection(Canvas& canvas, const FieldLine& line, std::size_t from, std::size_t to, int left, int y, int right,
                   int bottom) {
  const std::size_t a = std::max(from, line.start), b = std::min(to, line.start + line.text.size());
  if (a >= b) return;
  const std::u16string_view text(line.text);
  const int x0 = std::min(left + canvas.Width(text.substr(0, a - line.start)), right);
  const int x1 = std::min(left + canvas.Width(text.substr(0, b - line.start)), right);
  canvas.Fill(x0, y, x1, std::min(bottom - 1, y + kBaseY), kHighlight);
  canvas.Line(std::u16string_view(line.text).substr(a - line.start, b - a), x0, y, right, bottom, kWhite);
}

void UseControlFont(Canvas& canvas, const std::optional<LOGFONTW>& font) {
  if (!font) return;
  const std::u16string face(font->lfFaceName);
  canvas.UseFont(FaceOrDefault(face), font->lfHeight, font->lfWeight);
}

// A canvas only to measure text in the face of top-level `dialog`, in the
// font `control` is drawn in.
std::unique_ptr<Canvas> Measurer(HWND dialog, HWND control) {
  const auto layout = LayoutOf(dialog);
  if (!layout) return nullptr;
  auto canvas = std::make_unique<Canvas>(1, 1, FaceOrDefault(layout->fontFace),
                                         layout->pointSize);
  if (!canvas->Ready()) return nullptr;
  UseControlFont(*canvas, DrawnFontOf(control));
  return canvas;
}

// The model's measure of a tab control's labels, in its dialog's face.
std::optional<TabMeasure> MeasureTabLabels(HWND tab, const std::vector<std::u16string>& labels) {
  const auto item = ItemOf(tab);
  const auto canvas = Measurer(GetParent(tab), tab);
  if (!item || !canvas) return std::nullopt;
  TabMeasure measure{{}, PixelBoxOf(*item).cx};
  for (const auto& label : labels) measure.labelWidths.push_back(canvas->Width(label));
  return measure;
}
[[maybe_unused]] const bool kTabsMeasured = (UseTabMeasure(&MeasureTabLabels), true);

// Where a one-line field's text runs across a box from `left` to `right`:
// an edit field's between its insets, a combo box's own from where its
// items' text starts to its arrow.
std::pair<int, int> OneLineSpan(bool combo, int left, int right) {
  return combo ? std::pair(left + kItemInset, right - kComboHeight)
               : std::pair(left + kFieldInsetLeft, right - kFieldInsetRight);
}

// The model's measure of a one-line field it scrolls, in its face.
std::optional<FieldMeasure> MeasureOneLineField(HWND field) {
  const auto item = ItemOf(field);
  std::shared_ptr<Canvas> canvas = Measurer(GetParent(field), field);
  if (!item || !canvas) return std::nullopt;
  const auto [from, to] = OneLineSpan(ControlClassOf(field) == ControlClass::kComboBox, 0, PixelBoxOf(*item).cx);
  return FieldMeasure{to - from, [canvas](std::u16string_view piece) { return canvas->Width(piece); }};
}
[[maybe_unused]] const bool kFieldsMeasured = (UseFieldMeasure(&MeasureOneLineField), true);
// The model makes a dialog in the units of its font as drawn here.
[[maybe_unused]] const bool kFontsMeasured = (UseFontMeasure(&MeasureFace), true);

// The box a multi-line field's text wraps in: its own, less its own
// vertical bar where that shows.
PixelRect TextBox(const driver::ControlView& control, PixelRect box) {
  const auto bar = controls::WindowBarOf(control.handle, SB_VERT);
  if (bar && bar->set) box.right = std::max(box.left, box.right - kScrollBarThickness);
  return box;
}

// A multi-line field's lines as drawn in its box, and the first one shown:
// the first of the field's first line shown.
struct ShownFieldLines {
  std::vector<FieldLine> lines;
  std::size_t first = 0;
};

ShownFieldLines LinesShown(Canvas& canvas, const driver::ControlView& control, const std::u16string& shown,
                           const PixelRect& box) {
  ShownFieldLines result{FieldLines(canvas, shown, TextBox(control, box)), 0};
  const auto starts = controls::EditLineStarts(shown);
  const auto top = static_cast<std::size_t>(std::clamp<int>(control.state.top, 0, static_cast<int>(starts.size()) - 1));
  result.first = LineOf(result.lines, starts[top]);
  return result;
}

// A dotted frame, as the focus is shown: every other pixel of its edges.
void FocusFrame(Canvas& canvas, int left, int top, int right, int bottom, Colour colour) {
  for (int x = left; x < right; x += 2) {
    canvas.Fill(x, top, x + 1, top + 1, colour);
    canvas.Fill(x, bottom - 1, x + 1, bottom, colour);
  }
  for (int y = top; y < bottom; y += 2) {
    canvas.Fill(left, y, left + 1, y + 1, colour);
    canvas.Fill(right - 1, y, right, y + 1, colour);
  }
}

// A list's rows from its first one shown. The selected row is a bar of the
// highlight across the rows' width (to `rowsRight`, before the list's own
// bar); while the list has the focus its focused row (the selected one, or
// the first) is framed by dots.
void DrawList(Canvas& canvas, const ControlState& state, int left, int top, int right, int bottom, Colour ink,
              int rowsRight) {
  canvas.Fill(left, top, right, bottom, kWhite);
  canvas.Box(left, top, right, bottom, kFrame);
  const int first = std::max(0, state.top);
  const int focusRow = state.selection >= 0 ? state.selection : 0;
  int y = top + kListTop;
  for (std::size_t i = static_cast<std::size_t>(first); i < state.items.size() && y < bottom; ++i, y += kListRow) {
    const bool selected = static_cast<int>(i) == state.selection;
    const int rowBottom = std::min(bottom - 1, y + kListRow);
    if (selected) canvas.Fill(left + 1, y, rowsRight - 1, rowBottom, kHighlight);
    // A row is one line, cut at its box.
    canvas.Line(state.items[i], left + kItemInset, y, rowsRight - 2, rowBottom, selected ? kWhite : ink);
    if (state.focused && static_cast<int>(i) == focusRow) {
      FocusFrame(canvas, left + 1, y, rowsRight - 1, rowBottom, selected ? kWhite : kText);
    }
  }
}

void DrawList(Canvas& canvas, const ControlState& state, int left, int top, int right, int bottom, Colour ink) {
  DrawList(canvas, state, left, top, right, bottom, ink, right);
}

// The owner draws the items inside the list's frame.
void DrawOwnerDrawnListBox(Canvas& canvas, HWND list, int left, int top, int right, int bottom) {
  canvas.Fill(left, top, right, bottom, kWhite);
  canvas.Box(left, top, right, bottom, kFrame);
  if (right - left <= 2 || bottom - top <= 2) return;
  canvas.Offer(left + 1, top + 1, right - 1, bottom - 1, kWhite,
               [&](HDC dc, int width, int height) { DrawOwnerDrawnList(list, dc, width, height); });
}

// A GDI bitmap at its own size from the control's corner, cut to it.
void DrawBitmap(Canvas& canvas, HBITMAP bitmap, int left, int top, int right, int bottom) {
  BITMAP size{};
  if (GetObjectW(bitmap, sizeof size, &size) == 0) return;
  canvas.Offer(left, top, right, bottom, kFace, [&](HDC dc, int width, int height) {
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    // A bitmap selected into another memory context (its owner's) cannot be
    // shown until that one lets it go.
    if (HGDIOBJ former = SelectObject(memory, bitmap); former != nullptr && former != HGDI_ERROR) {
      BitBlt(dc, 0, 0, std::min<int>(width, size.bmWidth), std::min<int>(height, size.bmHeight), memory, 0, 0,
             SRCCOPY);
      SelectObject(memory, former);
    }
    DeleteDC(memory);
  });
}

// A scroll bar, a control or a window's own: the track between two arrow
// buttons, the thumb as long as the page.
void DrawScrollBar(Canvas& canvas, const controls::BarView& values, bool vertical, bool enabled, int left, int top,
                   int right, int bottom) {
  canvas.Fill(left, top, right, bottom, Rgb(230, 230, 230));
  canvas.Box(left, top, right, bottom, kFrame);
  const auto bar = ScrollBarLayout(values, {left, top, right, bottom}, vertical);
  // Each arrow button carries its arrow, grey while the arrows are off.
  const Colour arrowInk = enabled ? kText : kGreyText;
  if (vertical) {
    canvas.Box(left, top, right, top + bar.across, kFrame);
    canvas.Box(left, bottom - bar.across, right, bottom, kFrame);
    const int x = (left + right) / 2;
    DrawArrow(canvas, x, top + bar.across / 2, ArrowPointing::kUp, arrowInk);
    DrawArrow(canvas, x, bottom - bar.across + bar.across / 2, ArrowPointing::kDown, arrowInk);
  } else {
    canvas.Box(left, top, left + bar.across, bottom, kFrame);
    canvas.Box(right - bar.across, top, right, bottom, kFrame);
    const int y = (top + bottom) / 2;
    DrawArrow(canvas, left + bar.across / 2, y, ArrowPointing::kLeft, arrowInk);
    DrawArrow(canvas, right - bar.across + bar.across / 2, y, ArrowPointing::kRight, arrowInk);
  }
  if (bar.thumb == 0) return;
  const Colour thumbInk = enabled ? Rgb(160, 160, 160) : Rgb(210, 210, 210);
  if (vertical) {
    canvas.Fill(left + 1, top + bar.start, right - 1, top + bar.start + bar.thumb, thumbInk);
  } else {
    canvas.Fill(left + bar.start, top + 1, left + bar.start + bar.thumb, bottom - 1, thumbInk);
  }
}

// The own scroll bars of a window whose box is `box`: down its right side,
// along its bottom. Only bars the program has set show: a style alone (a
// combo box's, which stands for its list's) shows none.
struct OwnBar {
  controls::BarView values;
  PixelRect place;
};

std::optional<OwnBar> OwnBarOf(HWND window, int which, const PixelRect& box) {
  auto vertical = controls::WindowBarOf(window, SB_VERT);
  auto horizontal = controls::WindowBarOf(window, SB_HORZ);
  if (vertical && !vertical->set) vertical.reset();
  if (horizontal && !horizontal->set) horizontal.reset();
  const int across = kScrollBarThickness;
  if (which == SB_VERT && vertical) {
    return OwnBar{*vertical, {std::max(box.left, box.right - across), box.top, box.right,
                              horizontal ? box.bottom - across : box.bottom}};
  }
  if (which == SB_HORZ && horizontal) {
    return OwnBar{*horizontal, {box.left, std::max(box.top, box.bottom - across),
                                vertical ? box.right - across : box.right, box.bottom}};
  }
  return std::nullopt;
}

void DrawOwnBars(Canvas& canvas, HWND window, bool enabled, const PixelRect& box) {
  for (const int which : {SB_VERT, SB_HORZ}) {
    const auto bar = OwnBarOf(window, which, box);
    if (!bar) continue;
    const auto& [left, top, right, bottom] = bar->place;
    DrawScrollBar(canvas, bar->values, which == SB_VERT, enabled && !bar->values.arrowsDisabled, left, top, right,
                  bottom);
  }
}

// What a click at (x, y) hits on a bar with these values shown at `box`.
std::optional<WORD> BarHitAt(const controls::BarView& values, const PixelRect& box, bool vertical, int x, int y) {
  if (!box.Contains(x, y)) return std::nullopt;
  const auto bar = ScrollBarLayout(values, box, vertical);
  const int along = vertical ? y - box.top : x - box.left;
  if (along < bar.across) return SB_LINEUP;
  if (along >= bar.across + bar.length) return SB_LINEDOWN;
  if (bar.thumb == 0) return std::nullopt;
  if (along < bar.start) return SB_PAGEUP;
  if (along >= bar.start + bar.thumb) return SB_PAGEDOWN;
  return SB_THUMBTRACK;
}

// The position whose thumb lies centred nearest to (x, y) on such a bar.
int BarPositionAt(const controls::BarView& values, const PixelRect& box, bool vertical, int x, int y) {
  const auto bar = ScrollBarLayout(values, box, vertical);
  const int last = std::max(values.low, values.high - std::max(values.page, 1) + 1);
  const int room = bar.length - bar.thumb;
  if (bar.thumb == 0 || room <= 0) return values.low;
  // The thumb centred on the pointer, kept in the track; the nearest position.
  const int along = std::clamp((vertical ? y - box.top : x - box.left) - bar.across - bar.thumb / 2, 0, room);
  const long long travel = static_cast<long long>(last) - values.low;
  return values.low + static_cast<int>((2 * along * travel + room) / (2 * room));
}

// The control's font (DrawnFontOf) while it is drawn.
class OwnFont {
 public:
  OwnFont(Canvas& canvas, HWND control) : canvas_(canvas) { UseControlFont(canvas_, DrawnFontOf(control)); }
  ~OwnFont() { canvas_.UseOwnFont(); }
  OwnFont(const OwnFont&) = delete;
  OwnFont& operator=(const OwnFont&) = delete;

 private:
  Canvas& canvas_;
};

// A tab strip's scroll arrows side by side in `box`, the left one first.
void DrawTabArrows(Canvas& canvas, const PixelRect& box, Colour ink) {
  const int middle = (box.left + box.right) / 2;
  for (const auto& [from, to] : {std::pair(box.left, middle), std::pair(middle, box.right)}) {
    canvas.Fill(from, box.top, to, box.bottom, Rgb(225, 225, 225));
    canvas.Box(from, box.top, to, box.bottom, kFrame);
    DrawArrow(canvas, (from + to) / 2, (box.top + box.bottom) / 2,
              from == box.left ? ArrowPointing::kLeft : ArrowPointing::kRight, ink);
  }
}

void DrawControl(Canvas& canvas, const driver::ControlView& control, const DialogItem& item, ClientOrigin origin) {
  if (!control.visible) return;
  const auto [left, top, right, bottom] = ItemRect(item, origin);
  // What the parent answered WM_CTLCOLORSTATIC with; a disabled text stays grey.
  const ControlLook look = LookOf(control.handle);
  const OwnFont font(canvas, control.handle);
  const Colour ink = control.enabled ? look.textColour.value_or(kText) : kGreyText;
  switch (control.controlClass) {
    case ControlClass::kStatic:
      if ((control.style & SS_TYPEMASK) == SS_BITMAP) {
        if (void* bitmap = ShownBitmap(control.handle)) {
          DrawBitmap(canvas, static_cast<HBITMAP>(bitmap), left, top, right, bottom);
        } else if (const auto frame = ShownFrame(control.handle)) {
          canvas.Picture(*frame, left, top, right, bottom, kFace);
        }
      } else if ((control.style & SS_TYPEMASK) == SS_ICON) {
        // At the icon's own size, as the control takes it.
        if (const auto icon = IconPicture(ShownIcon(control.handle))) {
          canvas.Picture(*icon, left, top, left + icon->width, top + icon->height, kFace);
        }
      } else {
        if (look.background) canvas.Fill(left, top, right, bottom, *look.background);
        const PixelRect text = StaticTextBox(control, {left, top, right, bottom});
        if ((control.style & SS_SUNKEN) != 0) SunkenEdge(canvas, left, top, right, bottom);
        canvas.Text(StaticText(control), text.left, text.top, text.right, text.bottom, ink,
                    (control.style & SS_TYPEMASK) == SS_CENTER);
      }
      break;
    case ControlClass::kButton:
      DrawButton(canvas, control, left, top, right, bottom, ink);
      break;
    case ControlClass::kEdit: {
      canvas.Fill(left, top, right, bottom, control.enabled && !control.readOnly ? kWhite : kFace);
      canvas.Box(left, top, right, bottom, kFrame);
      const std::u16string shown = ShownEditText(control);
      const std::size_t from = std::min(control.selectionStart, shown.size());
      // Only the field with the focus shows its selection (kept for when it
      // has the focus again), so only one control looks focused.
      const std::size_t to = control.focused ? std::clamp(control.selectionEnd, from, shown.size()) : from;
      const int textLeft = left + kFieldInsetLeft, textTop = top + kFieldInsetTop;
      if ((control.style & ES_MULTILINE) != 0) {
        // From the first line shown; the selection highlighted on each line
        // it covers, its characters white over it.
        const auto [lines, first] = LinesShown(canvas, control, shown, {left, top, right, bottom});
        const int textRight = TextBox(control, {left, top, right, bottom}).right - kFieldInsetRight;
        for (std::size_t r = first; r < lines.size(); ++r) {
          const int y = textTop + static_cast<int>(r - first) * canvas.LineStep();
          if (y >= bottom) break;
          const FieldLine& line = lines[r];
          canvas.Text(line.text, textLeft, y, textRight, bottom, ink);
          DrawSelection(canvas, line, from, to, textLeft, y, textRight, bottom);
        }
        break;
      }
      // One line from its first character shown, cut at the field's box as
      // the caret's place is.
      const auto [lineLeft, lineRight] = OneLineSpan(false, left, right);
      const std::size_t first = std::min(control.firstShown, shown.size());
      const FieldLine line{first, shown.substr(first)};
      canvas.Line(line.text, lineLeft, textTop, lineRight, bottom, ink);
      DrawSelection(canvas, line, from, to, lineLeft, textTop, lineRight, bottom);
      break;
    }
    case ControlClass::kComboBox: {
      const int height = kComboHeight;
      canvas.Fill(left, top, right, top + height, kWhite);
      canvas.Box(left, top, right, top + height, kFrame);
      canvas.Fill(right - height, top + 1, right - 1, top + height - 1, Rgb(225, 225, 225));
      DrawArrow(canvas, right - (height + 1) / 2, top + height / 2, ArrowPointing::kDown, ink);
      // The field's text is one line, cut at the arrow; a field of its own
      // shows it from its first character shown. Such a field shows its
      // selection while it has the focus, as an edit field does; a list's
      // choice is framed then.
      const auto [lineLeft, lineRight] = OneLineSpan(true, left, right);
      const std::size_t first = HasOwnField(control) ? std::min(control.firstShown, control.text.size()) : 0;
      const FieldLine line{first, control.text.substr(first)};
      canvas.Line(line.text, lineLeft, top + kItemInset, lineRight, top + height, ink);
      if (HasOwnField(control)) {
        const std::size_t from = std::min(control.selectionStart, control.text.size());
        const std::size_t to = control.focused ? std::clamp(control.selectionEnd, from, control.text.size()) : from;
        DrawSelection(canvas, line, from, to, lineLeft, top + kItemInset, lineRight, top + height);
      } else if (control.focused) {
        FocusFrame(canvas, left + 2, top + 2, right - height - 1, top + height - 2, kText);
      }
      if (control.state.dropped) DrawList(canvas, control.state, left, top + height, right, bottom, ink);
      break;
    }
    case ControlClass::kListBox:
      if ((control.style & LBS_OWNERDRAWFIXED) != 0) {
        DrawOwnerDrawnListBox(canvas, control.handle, left, top, right, bottom);
      } else {
        // The rows stop at the list's own bar.
        const int rowsRight = TextBox(control, {left, top, right, bottom}).right;
        DrawList(canvas, control.state, left, top, right, bottom, ink, rowsRight);
        // An empty list shows the focus where its first row would be.
        if (control.focused && control.state.items.empty()) {
          FocusFrame(canvas, left + 1, top + kListTop, rowsRight - 1, std::min(bottom - 1, top + kListTop + kListRow),
                     kText);
        }
      }
      break;
    case ControlClass::kListView: {
      canvas.Fill(left, top, right, bottom, kWhite);
      canvas.Box(left, top, right, bottom, kFrame);
      const auto& st = control.state;
      const int row = kViewRow;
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
          canvas.Fill(x, y, st.fullRowSelect ? right - 1 : x + columnWidth, y + row, kHighlight);
        }
        if (st.checkBoxes) {
          const int box = kViewCheck;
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
      if (control.focused) FocusFrame(canvas, left + 1, top + row, right - 1, bottom - 1, kText);
      break;
    }
    case ControlClass::kTrackbar: {
      // The channel along the control (down it with TBS_VERT), the thumb
      // across it.
      const bool vertical = (item.style & TBS_VERT) != 0;
      const int middle = vertical ? (left + right) / 2 : (top + bottom) / 2;
      if (vertical) {
        canvas.Fill(middle - 2, top + kTrackInset, middle + 2, bottom - kTrackInset, Rgb(200, 200, 200));
        canvas.Box(middle - 2, top + kTrackInset, middle + 2, bottom - kTrackInset, kFrame);
      } else {
        canvas.Fill(left + kTrackInset, middle - 2, right - kTrackInset, middle + 2, Rgb(200, 200, 200));
        canvas.Box(left + kTrackInset, middle - 2, right - kTrackInset, middle + 2, kFrame);
      }
      const auto thumb = TrackbarThumb(control.state, item, origin);
      canvas.Fill(thumb.left, thumb.top, thumb.right, thumb.bottom, control.enabled ? kHighlight : kGreyText);
      // Each tick a short line across the control's edge, on the sides its
      // style asks for.
      const auto [before, after] = TickSides(item.style);
      const auto mark = [&](int centre, int from) {
        if (vertical) {
          canvas.Fill(from, centre, from + kTickLength, centre + 1, ink);
        } else {
          canvas.Fill(centre, from, centre + 1, from + kTickLength, ink);
        }
      };
      for (const int tick : control.state.ticks) {
        const int centre = vertical ? PositionAlong(control.state, tick, top, bottom)
                                    : PositionAlong(control.state, tick, left, right);
        if (before) mark(centre, vertical ? left : top);
        if (after) mark(centre, (vertical ? right : bottom) - kTickLength);
      }
      if (control.focused) FocusFrame(canvas, left, top, right, bottom, kText);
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
    case ControlClass::kUpDown: {
      // Two arrow buttons, the upper one for the up arrow.
      const int middle = (top + bottom) / 2;
      for (const auto& [from, to] : {std::pair(top, middle), std::pair(middle, bottom)}) {
        canvas.Fill(left, from, right, to, Rgb(225, 225, 225));
        canvas.Box(left, from, right, to, kFrame);
        DrawArrow(canvas, (left + right) / 2, (from + to) / 2, from == top ? ArrowPointing::kUp : ArrowPointing::kDown,
                  ink);
      }
      break;
    }
    case ControlClass::kScrollBar: {
      const auto& st = control.state;
      DrawScrollBar(canvas, BarOf(st),
                    (control.style & SBS_VERT) != 0, control.enabled, left, top, right, bottom);
      break;
    }
    case ControlClass::kTab: {
      const int height = kTabHeight;
      canvas.Box(left, top + height - 1, right, bottom, kFrame);
      const auto shown = TabRects(canvas, control.state, left, top, right);
      const auto& tabs = shown.tabs;
      for (std::size_t i = 0; i < tabs.size(); ++i) {
        const int x = tabs[i].left, width = tabs[i].right - tabs[i].left;
        if (tabs[i].right <= left || x >= shown.shownRight) continue;
        const bool selected = static_cast<int>(i) == control.state.selection;
        const auto draw = [&, top = top] {
          canvas.Fill(x, top + (selected ? 0 : 2), x + width, top + height, selected ? kFace : Rgb(225, 225, 225));
          canvas.Box(x, top + (selected ? 0 : 2), x + width, top + height, kFrame);
          if (selected) canvas.Fill(x + 1, top + height - 1, x + width - 1, top + height, kFace);
          const int inset = std::clamp((width - canvas.Width(control.state.items[i])) / 2, 1, 6);
          canvas.Text(control.state.items[i], x + inset, top + 3, x + width, top + height, ink);
          if (selected && control.focused) FocusFrame(canvas, x + 2, top + 2, x + width - 2, top + height - 2, kText);
        };
        // A tab partly scrolled off, or under the arrows, is cut there.
        if (x >= left && tabs[i].right <= shown.shownRight) draw();
        else canvas.Clipped(std::max(left, x), top, std::min(shown.shownRight, tabs[i].right), top + height, draw);
      }
      if (shown.arrows) DrawTabArrows(canvas, *shown.arrows, ink);
      break;
    }
  }
}

// A part of the picture: a dialog, where its client area starts and the
// box its controls show in.
struct Part {
  HWND dialog = nullptr;
  ClientOrigin origin;
  PixelRect clip;
};

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  return {left, top, std::max(left, std::min(a.right, b.right)), std::max(top, std::min(a.bottom, b.bottom))};
}

// The visible dialogs inside `dialog`, each followed by those inside it.
void AddPages(std::vector<Part>& parts, HWND dialog, ClientOrigin origin, const PixelRect& clip) {
  const auto view = driver::ViewOf(dialog);
  if (!view) return;
  for (HWND page : view->pages) {
    const auto inner = LayoutOf(page);
    if (!inner || !IsWindowVisible(page)) continue;
    const PlacedBox client = ClientBoxOf(*inner);
    const ClientOrigin at{origin.x + client.x, origin.y + client.y};
    const PixelRect shown = Intersection(clip, {at.x, at.y, at.x + client.cx, at.y + client.cy});
    parts.push_back({page, at, shown});
    AddPages(parts, page, at, shown);
  }
}

std::vector<Part> Parts(HWND dialog) {
  const PixelRect whole = ClientRect(dialog, TopOrigin());
  std::vector<Part> parts{{dialog, TopOrigin(), whole}};
  AddPages(parts, dialog, TopOrigin(), whole);
  return parts;
}

// The controls of a dialog, then the visible dialogs inside it.
void DrawContents(Canvas& canvas, HWND dialog) {
  for (const auto& [part, origin, clip] : Parts(dialog)) {
    const auto layout = LayoutOf(part);
    const auto view = driver::ViewOf(part);
    if (!layout || !view) continue;
    canvas.Clipped(clip.left, clip.top, clip.right, clip.bottom, [&, origin = origin, part = part] {
      // Controls come in template order; ids repeat (labels are all -1), so
      // the n-th control of an id is drawn at the n-th item of that id.
      std::map<int, int> seen;
      for (const auto& control : view->controls) {
        int nth = seen[control.id]++;
        const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                       [&](const DialogItem& i) { return i.id == control.id && nth-- == 0; });
        if (item == layout->items.end()) continue;
        DrawControl(canvas, control, *item, origin);
        if (control.visible) DrawOwnBars(canvas, control.handle, control.enabled, ItemRect(*item, origin));
      }
      DrawOwnBars(canvas, part, view->enabled, ClientRect(part, origin));
    });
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

ClientOrigin TopOrigin() { return {kOriginX, kOriginY}; }

std::vector<std::pair<HWND, ClientOrigin>> ShownParts(HWND dialog) {
  std::vector<std::pair<HWND, ClientOrigin>> parts;
  for (const Part& part : Parts(dialog)) parts.emplace_back(part.dialog, part.origin);
  return parts;
}

PixelRect PartClip(HWND dialog, HWND part) {
  for (const Part& shown : Parts(dialog)) {
    if (shown.dialog == part) return shown.clip;
  }
  return {};
}

PixelRect ItemRect(const DialogItem& item, ClientOrigin origin) {
  const PlacedBox box = PixelBoxOf(item);
  const int left = origin.x + box.x, top = origin.y + box.y;
  return {left, top, left + box.cx, top + box.cy};
}

PixelRect HitRect(const DialogItem& item, ClientOrigin origin) {
  PixelRect rect = ItemRect(item, origin);
  if (item.controlClass == ControlClass::kComboBox) rect.bottom = std::min(rect.bottom, rect.top + kComboHeight);
  return rect;
}

int ListRowAt(const DialogItem& item, int y, ClientOrigin origin, int top) {
  const int offset = y - (ItemRect(item, origin).top + kListTop);
  return offset < 0 ? -1 : top + offset / kListRow;
}

TabHit TabHitAt(HWND dialog, const driver::ControlView& control, const DialogItem& item, ClientOrigin origin, int x,
                int y) {
  const auto canvas = Measurer(dialog, control.handle);
  if (!canvas) return {};
  const auto box = ItemRect(item, origin);
  const auto shown = TabRects(*canvas, control.state, box.left, box.top, box.right);
  if (shown.arrows && shown.arrows->Contains(x, y)) {
    return {-1, x < (shown.arrows->left + shown.arrows->right) / 2 ? -1 : 1};
  }
  if (x < box.left || x >= shown.shownRight) return {};
  const auto it =
      std::find_if(shown.tabs.begin(), shown.tabs.end(), [&](const PixelRect& r) { return r.Contains(x, y); });
  return {it == shown.tabs.end() ? -1 : static_cast<int>(it - shown.tabs.begin()), 0};
}

bool DropButtonAt(const DialogItem& item, ClientOrigin origin, int x, int y) {
  const PixelRect box = HitRect(item, origin);
  return box.Contains(x, y) && x >= box.right - kComboHeight;
}

PixelRect DropListRect(const DialogItem& item, ClientOrigin origin) {
  const PixelRect box = ItemRect(item, origin);
  const int top = box.top + kComboHeight;
  return {box.left, top, box.right, std::max(box.bottom, top + 2 * kListTop + kListRow)};
}

int DropRowAt(int y, int top) { return y < kListTop ? -1 : top + (y - kListTop) / kListRow; }

std::optional<RenderedWindow> RenderDropList(HWND dialog, const ControlState& state, int highlighted, int width,
                                             int height) {
  const auto layout = LayoutOf(dialog);
  if (!layout || width <= 0 || height <= 0) return std::nullopt;
  Canvas canvas(width, height, FaceOrDefault(layout->fontFace), layout->pointSize);
  if (!canvas.Ready()) return std::nullopt;
  ControlState shown = state;
  shown.selection = highlighted;
  DrawList(canvas, shown, 0, 0, width, height, kText);
  return RenderedWindow{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), canvas.Pixels()};
}

std::optional<PixelRect> CaretRect(HWND dialog, const driver::ControlView& control, const DialogItem& item,
                                   ClientOrigin origin) {
  const auto canvas = Measurer(dialog, control.handle);
  if (!canvas) return std::nullopt;
  if (HasOwnField(control)) {
    // A combo box's own field, left of the arrow: the caret from the first
    // character shown.
    const auto box = HitRect(item, origin);
    const std::size_t end = std::min(control.caret, control.text.size());
    const std::size_t first = std::min(control.firstShown, end);
    const int x = box.left + kItemInset + canvas->Width(std::u16string_view(control.text).substr(first, end - first));
    const int at = std::clamp(x, box.left + 2, std::max(box.left + 2, box.right - kComboHeight - 1));
    return PixelRect{at, box.top + 3, at + 1, std::min(box.bottom - 2, box.top + 3 + kBaseY)};
  }
  if (control.controlClass != ControlClass::kEdit) return std::nullopt;
  const auto box = ItemRect(item, origin);
  const std::u16string shown = ShownEditText(control);
  const std::size_t end = std::min(control.caret, shown.size());
  // A multi-line field's caret is on the caret's line.
  int row = 0;
  int width = 0;
  if ((control.style & ES_MULTILINE) != 0) {
    // None while its line is scrolled out of the box.
    const auto [lines, first] = LinesShown(*canvas, control, shown, box);
    const std::size_t line = LineOf(lines, end);
    if (line < first) return std::nullopt;
    row = static_cast<int>(line - first);
    if (box.top + kFieldInsetTop + row * canvas->LineStep() >= box.bottom - 2) return std::nullopt;
    width = canvas->Width(std::u16string_view(lines[line].text).substr(0, end - lines[line].start));
  } else {
    const std::size_t first = std::min(control.firstShown, end);
    width = canvas->Width(std::u16string_view(shown).substr(first, end - first));
  }
  const int x = box.left + kFieldInsetLeft + width;
  const int at = std::clamp(x, box.left + 2, std::max(box.left + 2, box.right - 3));
  const int top = box.top + kFieldInsetTop + 1 + row * canvas->LineStep();
  return PixelRect{at, top, at + 1, std::min(box.bottom - 2, top + kBaseY)};
}

std::size_t CaretIndexAt(HWND dialog, const driver::ControlView& control, const DialogItem& item, ClientOrigin origin,
                         int x, int y) {
  const auto canvas = Measurer(dialog, control.handle);
  if (!canvas) return control.text.size();
  // A combo box's field is one line from where its items' text starts.
  const bool combo = HasOwnField(control);
  const std::u16string shown = combo ? control.text : ShownEditText(control);
  const auto box = ItemRect(item, origin);
  const int textLeft = OneLineSpan(combo, box.left, box.right).first;
  const std::size_t firstShown = std::min(control.firstShown, shown.size());
  FieldLine line{firstShown, shown.substr(firstShown)};
  if (!combo && (control.style & ES_MULTILINE) != 0) {
    // The line under the point; above the first is the first, below the
    // last the last.
    const auto [lines, first] = LinesShown(*canvas, control, shown, box);
    const int row = (y - (box.top + kFieldInsetTop)) / std::max(1, canvas->LineStep());
    line = lines[std::clamp<int>(static_cast<int>(first) + (y < box.top + kFieldInsetTop ? 0 : row), 0,
                                 static_cast<int>(lines.size()) - 1)];
  }
  const std::u16string_view text(line.text);
  const int offset = x - textLeft;
  if (offset < 0 && (combo || (control.style & ES_MULTILINE) == 0)) {
    // Left of a one-line field's first character shown (a drag going
    // on past its edge): the characters scrolled off, as far as it reaches.
    std::size_t at = firstShown;
    while (at > 0 && canvas->Width(std::u16string_view(shown).substr(at - 1, firstShown - (at - 1))) <= -offset) {
      --at;
    }
    return at;
  }
  // Before the first character whose middle lies right of the point.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int before = canvas->Width(text.substr(0, i));
    const int after = canvas->Width(text.substr(0, i + 1));
    if (offset < (before + after) / 2) return line.start + i;
  }
  return line.start + text.size();
}

int FieldSideAt(const driver::ControlView& control, const DialogItem& item, ClientOrigin origin, int x) {
  const bool combo = HasOwnField(control);
  if (!combo && (control.style & ES_MULTILINE) != 0) return 0;
  const auto box = ItemRect(item, origin);
  const auto [left, right] = OneLineSpan(combo, box.left, box.right);
  return x < left ? -1 : x >= right ? 1 : 0;
}

ListViewHit ListViewHitAt(const ControlState& state, const DialogItem& item, ClientOrigin origin, int x, int y) {
  const auto box = ItemRect(item, origin);
  const int first = box.top + kViewRow + 1;
  if (!box.Contains(x, y) || y < first) return {};
  const int row = (y - first) / kViewRow;
  if (row >= static_cast<int>(state.cells.size()) || first + (row + 1) * kViewRow > box.bottom) return {};
  const int columns = std::max<int>(1, static_cast<int>(state.columns.size()));
  const int firstColumnEnd = box.left + 1 + (box.right - box.left - 2) / columns;
  const int rowTop = first + row * kViewRow;
  const int checkLeft = box.left + 3;
  if (state.checkBoxes && x >= checkLeft && x < checkLeft + kViewCheck && y >= rowTop + 3 &&
      y < rowTop + 3 + kViewCheck) {
    return {row, true};
  }
  if (!state.fullRowSelect && x >= firstColumnEnd) return {};
  return {row, false};
}

PixelRect TrackbarThumb(const ControlState& state, const DialogItem& item, ClientOrigin origin) {
  const auto box = ItemRect(item, origin);
  // Clear of the ticks.
  const auto [before, after] = TickSides(item.style);
  const int low = (before ? kTickLength + 1 : 2), high = (after ? kTickLength + 1 : 2);
  if ((item.style & TBS_VERT) != 0) {
    const int y = ThumbCentre(state, box.top, box.bottom);
    return {box.left + low, y - kTrackInset, box.right - high, y + kTrackInset};
  }
  const int x = ThumbCentre(state, box.left, box.right);
  return {x - kTrackInset, box.top + low, x + kTrackInset, box.bottom - high};
}

int TrackbarPositionAt(const ControlState& state, const DialogItem& item, ClientOrigin origin, int x, int y) {
  const auto box = ItemRect(item, origin);
  const bool vertical = (item.style & TBS_VERT) != 0;
  const int low = vertical ? box.top : box.left, high = vertical ? box.bottom : box.right;
  const int length = std::max(1, high - low - 2 * kTrackInset);
  const int span = state.rangeMax - state.rangeMin;
  const int along = std::clamp((vertical ? y : x) - (low + kTrackInset), 0, length);
  // The nearest position: rounded, not cut.
  return state.rangeMin + (2 * along * span + length) / (2 * length);
}

std::optional<WORD> ScrollBarHitAt(const driver::ControlView& control, const DialogItem& item, ClientOrigin origin,
                                   int x, int y) {
  return BarHitAt(BarOf(control.state), ItemRect(item, origin), (control.style & SBS_VERT) != 0, x, y);
}

int ScrollBarPositionAt(const driver::ControlView& control, const DialogItem& item, ClientOrigin origin, int x, int y) {
  return BarPositionAt(BarOf(control.state), ItemRect(item, origin), (control.style & SBS_VERT) != 0, x, y);
}

PixelRect ClientRect(HWND dialog, ClientOrigin origin) {
  const auto layout = LayoutOf(dialog);
  if (!layout) return {origin.x, origin.y, origin.x, origin.y};
  const PlacedBox client = ClientBoxOf(*layout);
  return {origin.x, origin.y, origin.x + client.cx, origin.y + client.cy};
}

std::optional<WORD> OwnBarHitAt(HWND window, int bar, const PixelRect& box, int x, int y) {
  const auto shown = OwnBarOf(window, bar, box);
  if (!shown) return std::nullopt;
  return BarHitAt(shown->values, shown->place, bar == SB_VERT, x, y);
}

int OwnBarPositionAt(HWND window, int bar, const PixelRect& box, int x, int y) {
  const auto shown = OwnBarOf(window, bar, box);
  if (!shown) return 0;
  return BarPositionAt(shown->values, shown->place, bar == SB_VERT, x, y);
}

bool UpDownUpAt(const DialogItem& item, ClientOrigin origin, int y) {
  const auto box = ItemRect(item, origin);
  return y < (box.top + box.bottom) / 2;
}

namespace {

// The close box at the right end of the title bar of a picture `width`
// pixels wide.
PixelRect CloseBoxIn(int width) {
  const int right = width - kBorder - 2, top = kBorder + 2;
  return {right - (kTitle - 4), top, right, top + kTitle - 4};
}

// The picture's width for a client area as wide as `client`.
int PictureWidth(const PlacedBox& client) { return client.cx + 2 * kBorder; }

}  // namespace

std::optional<PixelRect> CloseBoxRect(HWND dialog) {
  const auto layout = LayoutOf(dialog);
  if (!layout || !HasCloseBox(dialog)) return std::nullopt;
  return CloseBoxIn(PictureWidth(ClientBoxOf(*layout)));
}

std::optional<RenderedWindow> RenderDialog(HWND dialog) {
  const auto layout = LayoutOf(dialog);
  const auto view = driver::ViewOf(dialog);
  if (!layout || !view) return std::nullopt;
  const PlacedBox client = ClientBoxOf(*layout);
  const int width = PictureWidth(client);
  const int height = client.cy + 2 * kBorder + kTitle;
  Canvas& canvas =
      CanvasFor(width, height, FaceOrDefault(layout->fontFace), layout->pointSize);
  if (!canvas.Ready()) return std::nullopt;
  canvas.Fill(0, 0, width, height, kFace);
  canvas.Box(0, 0, width, height, kFrame);
  canvas.Fill(kBorder, kBorder, width - kBorder, kBorder + kTitle, kTitleBar);
  // A window with a system menu closes from its caption's box.
  int captionRight = width - kBorder - 4;
  if (HasCloseBox(dialog)) {
    const PixelRect box = CloseBoxIn(width);
    const int cross = (box.bottom - box.top) / 2;
    DrawCross(canvas, box.left + (box.right - box.left - cross) / 2, box.top + (box.bottom - box.top - cross) / 2,
              cross, kWhite);
    captionRight = box.left - 2;
  }
  // The caption takes one line, cut with an ellipsis where it is too long.
  const int captionLeft = kBorder + 6;
  canvas.Line(canvas.Fitted(view->caption, captionRight - captionLeft, true), captionLeft,
              kBorder + (kTitle - kBaseY) / 2, captionRight, kBorder + kTitle, kWhite, true);
  DrawContents(canvas, dialog);
  return RenderedWindow{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), canvas.Pixels()};
}

namespace {

// The lines `text` is drawn in from (left, top) of a box `width` wide, one
// line step apart, each centred in that width when asked.
std::vector<ShownLine> TextLines(Canvas& canvas, const std::u16string& text, int left, int top, int width,
                                 bool centred = false) {
  std::vector<ShownLine> lines;
  int y = top;
  for (std::u16string& line : canvas.Wrap(text, width)) {
    const int needed = canvas.Width(line);
    const int x = centred ? left + std::max(0, (width - needed) / 2) : left;
    lines.push_back({std::move(line), {x, y, x + needed, y + canvas.LineStep()}});
    y += canvas.LineStep();
  }
  return lines;
}

// One line, never wrapped: a field's, a list's row.
ShownLine OneLine(Canvas& canvas, const std::u16string& text, int left, int top) {
  return {text, {left, top, left + canvas.Width(text), top + canvas.LineStep()}};
}

// What of the lines shows as ink: each from its first character that is not
// a blank (blanks draw nothing; a picture may stand over them).
std::vector<PixelRect> InkOf(Canvas& canvas, const std::vector<ShownLine>& lines) {
  std::vector<PixelRect> ink;
  for (const ShownLine& line : lines) {
    const std::size_t first = line.text.find_first_not_of(u' ');
    if (first == std::u16string::npos) continue;
    PixelRect drawn = line.drawn;
    drawn.left += canvas.Width(std::u16string_view(line.text).substr(0, first));
    ink.push_back(drawn);
  }
  return ink;
}

// What the owner of an owner-drawn button or list draws, drawn with room
// beyond the box it is given (`inside`): its ink's extent as one line, which
// shows in full only inside that box (a list's rows scroll through it from
// top to bottom, so only across).
void OwnerDrawn(Canvas& canvas, ShownControl& shown, const PixelRect& inside, bool list) {
  constexpr int kRoom = 400;
  const int width = inside.right - inside.left, height = inside.bottom - inside.top;
  if (width <= 0 || height <= 0) return;
  const HWND handle = shown.control.handle;
  const auto extent = canvas.InkExtent(width + kRoom, height + kRoom, list ? kWhite : kFace, [&](HDC dc, int, int) {
    if (list) {
      DrawOwnerDrawnList(handle, dc, width, height);
    } else {
      DrawOwnerDrawnButton(handle, dc, width, height);
    }
  });
  shown.textBox = inside;
  if (!extent) return;
  const auto [left, top, right, bottom] = *extent;
  shown.lines.push_back({u"(drawn by its owner)",
                         {inside.left + left, inside.top + top, inside.left + right,
                          list ? std::min(inside.bottom, inside.top + bottom) : inside.top + bottom}});
}

// What the picture shows of one control at `box`, measured in the font it
// is drawn in.
ShownControl Shown(Canvas& canvas, HWND part, const driver::ControlView& control, const DialogItem& item,
                   ClientOrigin origin) {
  using Cover = ShownControl::Cover;
  ShownControl shown{part, control, ItemRect(item, origin), Cover::kBox, {}, {}, {}};
  const auto [left, top, right, bottom] = shown.box;
  shown.textBox = shown.box;
  switch (control.controlClass) {
    case ControlClass::kStatic: {
      const DWORD type = control.style & SS_TYPEMASK;
      if (type == SS_ICON) {
        // At the icon's own size.
        const auto icon = IconPicture(ShownIcon(control.handle));
        shown.box = {left, top, left + (icon ? static_cast<int>(icon->width) : 0),
                     top + (icon ? static_cast<int>(icon->height) : 0)};
        break;
      }
      if (type == SS_BITMAP) break;
      shown.textBox = StaticTextBox(control, shown.box);
      shown.lines = TextLines(canvas, StaticText(control), shown.textBox.left, shown.textBox.top,
                              shown.textBox.right - shown.textBox.left, type == SS_CENTER);
      if (!LookOf(control.handle).background) {
        shown.cover = Cover::kInk;
        shown.ink = InkOf(canvas, shown.lines);
      }
      break;
    }
    case ControlClass::kButton: {
      const std::u16string label = WithoutAccessMark(control.text);
      switch (control.style & BS_TYPEMASK) {
        case BS_GROUPBOX:
          // One line of caption, inside the frame's right edge.
          shown.cover = Cover::kFrame;
          shown.lines = TextLines(canvas, label, left + kCaptionLeft, top, right - (left + kCaptionLeft));
          shown.textBox = {left + kCaptionLeft, top, right - 1, top + canvas.LineStep()};
          shown.ink = InkOf(canvas, shown.lines);
          break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          shown.cover = Cover::kInk;
          shown.lines = TextLines(canvas, label, left + kLabelLeft, top, right - (left + kLabelLeft));
          shown.textBox = {left + kLabelLeft, top, right, bottom};
          shown.ink = InkOf(canvas, shown.lines);
          shown.ink.push_back({left, top + 1, left + kCheckBox, top + 1 + kCheckBox});
          break;
        case BS_OWNERDRAW:
          OwnerDrawn(canvas, shown, shown.box, false);
          break;
        default:
          if ((control.style & (BS_BITMAP | BS_ICON)) == 0) {
            shown.lines = TextLines(canvas, label, left, top + (bottom - top - canvas.LineStep()) / 2, right - left, true);
          }
      }
      break;
    }
    case ControlClass::kEdit: {
      const std::u16string text = ShownEditText(control);
      shown.textBox = {left + kFieldInsetLeft, top, right - kFieldInsetRight, bottom};
      if ((control.style & ES_MULTILINE) == 0) {
        if ((control.style & ES_AUTOHSCROLL) == 0) {
          shown.lines.push_back(OneLine(canvas, text, left + kFieldInsetLeft, top + kFieldInsetTop));
        }
        break;
      }
      // A field with a vertical bar scrolls its lines.
      const auto bar = controls::WindowBarOf(control.handle, SB_VERT);
      if ((control.style & WS_VSCROLL) != 0 || (bar && bar->set)) break;
      int y = top + kFieldInsetTop;
      for (const FieldLine& line : FieldLines(canvas, text, shown.box)) {
        shown.lines.push_back(OneLine(canvas, line.text, left + kFieldInsetLeft, y));
        y += canvas.LineStep();
      }
      break;
    }
    case ControlClass::kComboBox:
      // Any of its items may show in its field, left of the arrow.
      shown.box = HitRect(item, origin);
      shown.textBox = {left + kItemInset, top, right - kComboHeight, top + kComboHeight};
      for (const std::u16string& entry : control.state.items) {
        shown.lines.push_back(OneLine(canvas, entry, left + kItemInset, top + kItemInset));
      }
      break;
    case ControlClass::kListBox: {
      if ((control.style & LBS_OWNERDRAWFIXED) != 0) {
        OwnerDrawn(canvas, shown, {left + 1, top + 1, right - 1, bottom - 1}, true);
        break;
      }
      // Each item on a row, the rows scrolled through the box; all are
      // measured at the first row.
      const int rowsRight = TextBox(control, shown.box).right;
      shown.textBox = {left + kItemInset, top, rowsRight - 2, top + kListTop + kListRow};
      for (const std::u16string& entry : control.state.items) {
        shown.lines.push_back(OneLine(canvas, entry, left + kItemInset, top + kListTop));
      }
      break;
    }
    case ControlClass::kTab:
      shown.cover = Cover::kFrame;
      shown.ink.push_back({left, top, right, top + kTabHeight});
      break;
    default:
      break;
  }
  return shown;
}

}  // namespace

std::vector<ShownControl> ShownControls(HWND dialog) {
  std::vector<ShownControl> shown;
  const auto layout = LayoutOf(dialog);
  if (!layout) return shown;
  Canvas canvas(1, 1, FaceOrDefault(layout->fontFace), layout->pointSize);
  if (!canvas.Ready()) return shown;
  for (const auto& [part, origin, clip] : Parts(dialog)) {
    const auto partLayout = LayoutOf(part);
    const auto view = driver::ViewOf(part);
    if (!partLayout || !view) continue;
    // The n-th control of an id stands at the n-th item of that id.
    std::map<int, int> seen;
    for (const auto& control : view->controls) {
      int nth = seen[control.id]++;
      const auto item = std::find_if(partLayout->items.begin(), partLayout->items.end(),
                                     [&](const DialogItem& i) { return i.id == control.id && nth-- == 0; });
      if (item == partLayout->items.end() || !control.visible) continue;
      const OwnFont font(canvas, control.handle);
      shown.push_back(Shown(canvas, part, control, *item, origin));
    }
  }
  return shown;
}

std::optional<bool> TextShowsInFull(HWND dialog, int id) {
  for (const ShownControl& shown : ShownControls(dialog)) {
    if (shown.part != dialog || shown.control.id != id) continue;
    if (shown.control.controlClass != ControlClass::kStatic || (shown.control.style & SS_TYPEMASK) == SS_ICON) break;
    const auto& box = shown.textBox;
    return std::all_of(shown.lines.begin(), shown.lines.end(), [&](const ShownLine& line) {
      return line.drawn.left >= box.left && line.drawn.right <= box.right && line.drawn.bottom <= box.bottom;
    });
  }
  return std::nullopt;
}

std::optional<std::string> RenderDialogToPng(HWND dialog, const std::filesystem::path& path) {
  const auto image = RenderDialog(dialog);
  if (!image) return "not a dialog of the model, or drawing failed";
  return png::WritePngFile(path, png::ImageView{image->width, image->height, png::PixelFormat::kRgb, image->rgb});
}

}  // namespace zk::windows
