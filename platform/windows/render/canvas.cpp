/*
 * Draws into a 24-bit, top-down DIB section that each Canvas owns through its own memory context.
 * Solid boxes are written straight into the section's bytes, while text, discs and callers' own
 * drawing go through GDI. Fonts come from a per-thread cache that stretches each face across so
 * its mean letter width matches LetterWidthAt at its em. Width selects the current regular or bold
 * font before measuring, so Wrap, Fitted, Text and the callers all measure in the font that draws.
 * MeasureFace keeps one answer per face and height for the whole process.
 */
#include "platform/windows/render/canvas.h"

#include "platform/gdi/dc.h"
#include "platform/windows/render/line_breaks.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>

namespace zk::windows {
namespace {

// The letters whose mean width makes the dialog's base unit across.
constexpr std::u16string_view kBaseLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

LOGFONTW LogFont(const std::u16string& face, int pixels, int weight) {
  LOGFONTW font{};
  font.lfHeight = pixels;
  font.lfWeight = weight;
  // At most LF_FACESIZE - 1 units are copied; a longer face is cut, and the zeroed struct supplies
  // the terminator.
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return font;
}

// The extent of `text` in the face at `pixels` as the font file draws it.
std::optional<SIZE> NaturalExtent(const std::u16string& face, int pixels, std::u16string_view text) {
  // A fresh, unstretched font, so the measure is the face's own and not the cache's fitted one.
  const LOGFONTW request = LogFont(face, pixels, FW_NORMAL);
  HFONT natural = CreateFontIndirectW(&request);
  HDC dc = CreateCompatibleDC(nullptr);
  std::optional<SIZE> size;
  if (dc != nullptr && natural != nullptr) {
    SelectObject(dc, natural);
    SIZE measured{};
    // An empty or zero-width run gives nullopt, as do a failed context or font; both objects are
    // freed whichever way it goes.
    if (GetTextExtentPoint32W(dc, text.data(), static_cast<INT>(text.size()), &measured) && measured.cx > 0) {
      size = measured;
    }
  }
  if (dc != nullptr) DeleteDC(dc);
  if (natural != nullptr) DeleteObject(natural);
  return size;
}

// How much the face is stretched across at `pixels` (a LOGFONT height) so
// that its letters average what the system's face would there
// (LetterWidthAt its em): the installed faces are wider than the ones the
// dialogs were laid out for, and their labels would wrap in boxes made to
// hold them.
double FittedScale(const std::u16string& face, int pixels) {
  // A negative LOGFONT height is already the em, so -12 gives em 12.
  int em = -pixels;
  if (pixels > 0) {
    // A cell height: the em it stands for in this face.
    constexpr int kProbe = 100;
    const auto cell = NaturalExtent(face, -kProbe, u"M");
    if (!cell || cell->cy <= 0) return 1.0;
    // The cell's height scaled from a 100-pixel em, rounded: if "M" at em 100 is 120 high, a cell
    // of 15 gives (1500 + 60) / 120 = 13.
    em = (pixels * kProbe + cell->cy / 2) / cell->cy;
  }
  const auto letters = NaturalExtent(face, pixels, kBaseLetters);
  // Height 0 leaves em at 0, and any failed measure falls back to no stretch.
  if (em <= 0 || !letters) return 1.0;
  // Wanted width of the letters over their natural width: with LetterWidthAt(12) = 5 and the 52
  // letters measuring 312, the scale is 5 * 52 / 312, about 0.83.
  return static_cast<double>(LetterWidthAt(em)) * static_cast<double>(kBaseLetters.size()) / letters->cx;
}

// Fonts stay realised between pictures, so their faces and glyphs are
// loaded once; one cache a thread, as a font's glyph cache is not shared.
class FontCache {
 public:
  // The fonts are the cache's alone; canvases only borrow them, so none may be used after its
  // thread ends.
  ~FontCache() {
    for (const auto& [key, font] : fonts_) DeleteObject(font);
  }
  // The face fitted to the system's; bold keeps the regular's scale.
  HFONT Get(const std::u16string& face, int pixels, int weight) {
    // operator[] leaves a null entry when creation fails, so the next Get with that key tries
    // again, reusing the cached scale.
    auto& font = fonts_[{face, pixels, weight}];
    if (font != nullptr) return font;
    auto scale = scales_.find({face, pixels});
    // The scale is keyed without the weight, so bold and regular at one height are stretched
    // alike.
    if (scale == scales_.end()) scale = scales_.emplace(std::pair{face, pixels}, FittedScale(face, pixels)).first;
    font = zk::gdi::CreateStretchedFont(LogFont(face, pixels, weight), scale->second);
    return font;
  }

 private:
  std::map<std::tuple<std::u16string, int, int>, HFONT> fonts_;
  std::map<std::pair<std::u16string, int>, double> scales_;
};

// Each thread has its own cache, so a font is created and used on one thread only.
thread_local FontCache fontCache;

// One run of text from (x, y), nothing of it outside `clip`.
void TextAt(HDC dc, HFONT font, int x, int y, const RECT& clip, Colour colour, std::u16string_view text) {
  SelectObject(dc, font);
  SetTextColor(dc, colour);
  // ETO_CLIPPED cuts the glyphs at `clip`; with the transparent background mode only the glyphs
  // are painted.
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace

struct Canvas::State {
  // The canvas's own memory context; the DIB section stays selected into it for the canvas's life.
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The font regular text draws in now; UseFont changes it, UseOwnFont sets it back to ownFont.
  HFONT font = nullptr;
  // Never changed by UseFont: bold text always uses the canvas's own face.
  HFONT boldFont = nullptr;
  HFONT ownFont = nullptr;
  int ownLineStep = kLineHeight;
  // The section's pixels, rows padded to four bytes, written by Fill, Clipped and read by Pixels.
  void* bits = nullptr;
  int width = 0;
  int height = 0;
  int lineStep = kLineHeight;
};

namespace {

// A font's line height, as the system steps lines of text: its cell.
int LineHeight(HDC dc, HFONT font, int fallback) {
  SIZE cell{};
  if (dc == nullptr || font == nullptr) return fallback;
  SelectObject(dc, font);
  // The cell height of "M"; a missing context or font, or a failed measure, gives `fallback`.
  return GetTextExtentPoint32W(dc, u"M", 1, &cell) ? cell.cy : fallback;
}

}  // namespace

std::optional<DialogUnits> MeasureFace(const std::u16string& face, int height) {
  // Measured once a process: every dialog made asks its font's.
  static std::mutex lock;
  // Allocated and never destroyed, so it stays usable while other statics are torn down at exit.
  static auto& measured = *new std::map<std::pair<std::u16string, int>, std::optional<DialogUnits>>;
  const std::pair key{FaceOrDefault(face), height};
  {
    // The lock is held only for the lookup and the insert; two threads may measure one key at
    // once, and emplace keeps the first answer.
    std::lock_guard guard(lock);
    if (const auto it = measured.find(key); it != measured.end()) return it->second;
  }
  std::optional<DialogUnits> units;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = fontCache.Get(key.first, height, FW_NORMAL);
  SIZE letters{};
  if (dc != nullptr && font != nullptr) {
    SelectObject(dc, font);
    if (GetTextExtentPoint32W(dc, kBaseLetters.data(), static_cast<INT>(kBaseLetters.size()), &letters) &&
        letters.cx > 0) {
      // Mean width per letter and the cell height: a 312-pixel run of the 52 letters gives 6.0
      // across.
      units = DialogUnits{static_cast<double>(letters.cx) / static_cast<double>(kBaseLetters.size()), letters.cy};
    }
  }
  if (dc != nullptr) DeleteDC(dc);
  std::lock_guard guard(lock);
  // A failed measure is stored too, as nullopt, and is not tried again.
  measured.emplace(key, units);
  return units;
}

Canvas::Canvas(int width, int height, const std::u16string& face, int pointSize) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.width = width;
  s.height = height;
  s.dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  // The negative height makes the rows run top-down, which Fill, Clipped and Pixels rely on.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  s.bitmap = s.dc ? CreateDIBSection(s.dc, &info, DIB_RGB_COLORS, &s.bits, nullptr, 0) : nullptr;
  if (s.bitmap != nullptr) SelectObject(s.dc, s.bitmap);
  // A negative height asks for the em in pixels, not the cell.
  const int pixels = -PointsToPixels(pointSize);
  s.font = fontCache.Get(face, pixels, 400);
  s.boldFont = fontCache.Get(face, pixels, 700);
  // Text draws only its glyphs, never a box of background behind them.
  if (s.dc != nullptr) SetBkMode(s.dc, TRANSPARENT);
  // Stays kLineHeight when the context or font could not be made.
  s.lineStep = LineHeight(s.dc, s.font, s.lineStep);
  s.ownFont = s.font;
  s.ownLineStep = s.lineStep;
}

void Canvas::UseFont(const std::u16string& face, int height, int weight) {
  State& s = *state_;
  HFONT font = fontCache.Get(face, height, weight);
  // A font that cannot be made leaves the current one in use; the font is selected on each draw or
  // measure, not here.
  if (font == nullptr || s.dc == nullptr) return;
  s.font = font;
  // The new font's line step, or the canvas's own when it cannot be measured.
  s.lineStep = LineHeight(s.dc, font, s.ownLineStep);
}

void Canvas::UseOwnFont() {
  State& s = *state_;
  s.font = s.ownFont;
  s.lineStep = s.ownLineStep;
  if (s.dc != nullptr && s.font != nullptr) SelectObject(s.dc, s.font);
}

Canvas::~Canvas() {
  State& s = *state_;
  if (s.dc != nullptr) DeleteDC(s.dc);
  // Fonts are not freed here: they belong to the thread's cache.
  if (s.bitmap != nullptr) DeleteObject(s.bitmap);
}

bool Canvas::Ready() const {
  const State& s = *state_;
  // Every part must exist; a canvas that is not ready may be drawn on, but Fill and Clipped do
  // nothing then.
  return s.dc != nullptr && s.bitmap != nullptr && s.bits != nullptr && s.font != nullptr && s.boldFont != nullptr;
}

void Canvas::Fill(int left, int top, int right, int bottom, Colour colour) {
  // A solid box goes straight into the section's bits: the surface is this
  // canvas's own memory, rows top-down, blue, green, red.
  State& s = *state_;
  // The box is clamped to the surface, and an empty or inverted box draws nothing.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, s.width);
  bottom = std::min(bottom, s.height);
  if (left >= right || top >= bottom || s.bits == nullptr) return;
  // Colour is 0x00BBGGRR, so the bytes in memory order are blue (>> 16), green (>> 8), red.
  const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                               static_cast<std::uint8_t>(colour)};
  // Rows are padded to four bytes: a width of 5 takes 15 bytes and a stride of 16.
  const std::size_t stride = (static_cast<std::size_t>(s.width) * 3 + 3) & ~std::size_t{3};
  auto* bits = static_cast<std::uint8_t*>(s.bits);
  std::uint8_t* first = bits + static_cast<std::size_t>(top) * stride + static_cast<std::size_t>(left) * 3;
  // The first row is filled pixel by pixel; each further row is a copy of it.
  for (int x = left; x < right; ++x) std::copy_n(bgr, 3, first + static_cast<std::size_t>(x - left) * 3);
  const std::size_t rowBytes = static_cast<std::size_t>(right - left) * 3;
  for (int y = top + 1; y < bottom; ++y) std::copy_n(first, rowBytes, first + static_cast<std::size_t>(y - top) * stride);
}

void Canvas::Box(int left, int top, int right, int bottom, Colour colour, int thickness) {
  // Each pass draws a one-pixel ring one step further in, so thickness 2 gives two nested rings.
  for (int i = 0; i < thickness; ++i) {
    Fill(left + i, top + i, right - i, top + i + 1, colour);
    Fill(left + i, bottom - i - 1, right - i, bottom - i, colour);
    Fill(left + i, top + i, left + i + 1, bottom - i, colour);
    Fill(right - i - 1, top + i, right - i, bottom - i, colour);
  }
}

int Canvas::Width(std::u16string_view text, bool bold) {
  HDC dc = state_->dc;
  SelectObject(dc, bold ? state_->boldFont : state_->font);
  SIZE size{};
  // A failed measure counts as 0 wide.
  if (!GetTextExtentPoint32W(dc, text.data(), static_cast<INT>(text.size()), &size)) return 0;
  return size.cx;
}

int Canvas::LineStep() const { return state_->lineStep; }

std::u16string Canvas::Fitted(std::u16string_view text, int width, bool bold) {
  if (Width(text, bold) <= width) return std::u16string(text);
  constexpr std::u16string_view kEllipsis = u"\u2026";
  // The longest start that fits with the ellipsis, kept whole at a
  // surrogate pair.
  std::size_t kept = 0;
  for (std::size_t next = 0; next < text.size();) {
    // A high surrogate with its low half following moves as one step, so a pair is never split; a
    // lone one at the end counts as one unit.
    next += (text[next] >= 0xD800 && text[next] < 0xDC00 && next + 1 < text.size()) ? 2 : 1;
    // Each candidate head is measured with the ellipsis, as the drawn string will be.
    if (Width(std::u16string(text.substr(0, next)) + std::u16string(kEllipsis), bold) > width) break;
    kept = next;
  }
  // When not even the first character fits beside the ellipsis, kept stays 0 and only the ellipsis
  // is returned.
  return std::u16string(text.substr(0, kept)) + std::u16string(kEllipsis);
}

std::vector<std::u16string> Canvas::Wrap(const std::u16string& text, int width, bool bold) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (;;) {
    // "\r", "\n" and "\r\n" each end a paragraph; the last paragraph runs to the text's end.
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view paragraph(text.data() + start, end - start);
    // Most texts fit their box whole: one measure.
    if (Width(paragraph, bold) <= width) {
      // Empty paragraphs are kept, so a blank line between two breaks still takes a row.
      lines.emplace_back(paragraph);
      paragraph = {};
    }
    while (!paragraph.empty()) {
      // The longest head that fits; at least one character, so a box
      // narrower than a glyph still ends.
      std::size_t fits = 0;
      // Grows the head one code point at a time; the first step always goes in, so every line
      // takes at least one character.
      while (fits < paragraph.size()) {
        std::size_t units = 1;
        if (fits + 1 < paragraph.size() && paragraph[fits] >= 0xD800 && paragraph[fits] < 0xDC00) units = 2;
        // The whole head is measured, as it will be drawn: advances add up
        // in fractions of a pixel.
        if (fits > 0 && Width(paragraph.substr(0, fits + units), bold) > width) break;
        fits += units;
      }
      // A paragraph longer than the head breaks at the length LineLength gives for it; a tail that
      // fits is taken whole.
      const std::size_t take = fits < paragraph.size() ? LineLength(paragraph, fits) : fits;
      std::u16string_view line = paragraph.substr(0, take);
      // The spaces at the break stay at the end of this line and are trimmed there, not from the
      // next line's start.
      paragraph.remove_prefix(take);
      while (!line.empty() && line.back() == u' ') line.remove_suffix(1);
      lines.emplace_back(line);
    }
    if (end == text.size()) break;
    // "\r\n" is stepped over as one break: with "ab\r\ncd", end is 2 and the next paragraph starts
    // at 4.
    start = end + (text.compare(end, 2, u"\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

void Canvas::Text(const std::u16string& text, int left, int top, int right, int bottom, Colour colour, bool centred,
                  bool bold) {
  const RECT clip{left, top, right, bottom};
  int y = top;
  for (const std::u16string& line : Wrap(text, right - left, bold)) {
    // Lines that would start at or below the bottom are dropped; a line that starts inside is cut
    // by the clip.
    if (y >= bottom) break;
    int x = left;
    // A line wider than the box starts at its left edge instead of spilling left.
    if (centred) x = left + std::max(0, ((right - left) - Width(line, bold)) / 2);
    TextAt(state_->dc, bold ? state_->boldFont : state_->font, x, y, clip, colour, line);
    y += state_->lineStep;
  }
}

void Canvas::Line(std::u16string_view text, int left, int top, int right, int bottom, Colour colour, bool bold) {
  TextAt(state_->dc, bold ? state_->boldFont : state_->font, left, top, {left, top, right, bottom}, colour, text);
}

void Canvas::Disc(int left, int top, int right, int bottom, Colour colour) {
  HDC dc = state_->dc;
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ former = SelectObject(dc, brush);
  // The null pen leaves the disc without an outline, only the brush's fill.
  HGDIOBJ formerPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, left, top, right, bottom);
  SelectObject(dc, formerPen);
  // Both former objects go back before the brush is deleted, as GDI will not delete an object
  // still selected.
  SelectObject(dc, former);
  DeleteObject(brush);
}

void Canvas::Picture(const PictureFrame& picture, int left, int top, int right, int bottom, Colour background) {
  // The picture is cut to the box's size; Fill then clamps each run to the surface.
  const int width = std::min(picture.width, right - left), height = std::min(picture.height, bottom - top);
  auto over = [background](std::uint8_t ink, std::uint8_t alpha, int shift) {
    const int back = static_cast<int>((background >> shift) & 0xFF);
    // Alpha blending rounded: ink 255 at alpha 128 over 0 gives (32640 + 127) / 255 = 128.
    return static_cast<std::uint8_t>((ink * alpha + back * (255 - alpha) + 127) / 255);
  };
  for (int y = 0; y < height; ++y) {
    const auto* row = &picture.rgba[static_cast<std::size_t>(y) * picture.width * 4];
    auto colourAt = [&](int x) {
      const auto* p = row + static_cast<std::size_t>(x) * 4;
      if (p[3] == 0) return background;
      if (p[3] == 255) return Rgb(p[0], p[1], p[2]);
      // The shifts take the background's red, green and blue bytes in Colour's layout.
      return Rgb(over(p[0], p[3], 0), over(p[1], p[3], 8), over(p[2], p[3], 16));
    };
    // Runs of one colour are filled at once.
    for (int x = 0; x < width;) {
      const Colour colour = colourAt(x);
      int end = x + 1;
      while (end < width && colourAt(end) == colour) ++end;
      // Each run of one colour along a row becomes one Fill, one row high.
      Fill(left + x, top + y, left + end, top + y + 1, colour);
      x = end;
    }
  }
}

void Canvas::Offer(int left, int top, int right, int bottom, Colour background,
                   const std::function<void(HDC__* dc, int width, int height)>& draw) {
  State& s = *state_;
  const int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0 || s.dc == nullptr) return;
  // A context and section of the box's own, so `draw` paints from (0, 0) and cannot reach outside
  // the box.
  HDC dc = CreateCompatibleDC(s.dc);
  if (dc == nullptr) return;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // If the section cannot be made, `draw` is not called and the canvas is left as it was.
  if (bitmap != nullptr) {
    HGDIOBJ former = SelectObject(dc, bitmap);
    if (HBRUSH brush = CreateSolidBrush(background)) {
      const RECT whole{0, 0, width, height};
      FillRect(dc, &whole, brush);
      DeleteObject(brush);
    }
    SetBkMode(dc, TRANSPARENT);
    // The font text is drawn in now, as a control hands its owner a context
    // with its own font chosen.
    if (s.font != nullptr) SelectObject(dc, s.font);
    draw(dc, width, height);
    // Copies the box's pixels to (left, top); the canvas's surface clips the copy at its edges.
    BitBlt(s.dc, left, top, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, former);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
}

std::optional<std::array<int, 4>> Canvas::InkExtent(int width, int height, Colour background,
                                                    const std::function<void(HDC__* dc, int width, int height)>& draw) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // A new canvas each call; its own face is never drawn in, as this canvas's current font is
  // chosen before `draw` runs.
  Canvas drawn(width, height, std::u16string(kDefaultFace), 9);
  State& s = *drawn.state_;
  if (s.dc == nullptr || s.bits == nullptr) return std::nullopt;
  drawn.Fill(0, 0, width, height, background);
  // In the font text is drawn in now, as Offer hands it.
  if (state_->font != nullptr) SelectObject(s.dc, state_->font);
  draw(s.dc, width, height);
  const std::vector<std::uint8_t> rgb = drawn.Pixels();
  std::optional<std::array<int, 4>> extent;
  // Pixels answers red, green, blue, so the background is compared in that order.
  const std::uint8_t want[3] = {static_cast<std::uint8_t>(background), static_cast<std::uint8_t>(background >> 8),
                                static_cast<std::uint8_t>(background >> 16)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      if (std::equal(p, p + 3, want)) continue;
      // The extent is half-open: ink only at (3, 4) gives {3, 4, 4, 5}.
      if (!extent) extent = std::array<int, 4>{x, y, x + 1, y + 1};
      auto& [left, top, right, bottom] = *extent;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  return extent;
}

void Canvas::Clipped(int left, int top, int right, int bottom, const std::function<void()>& draw) {
  State& s = *state_;
  if (s.bits == nullptr) return;
  const std::size_t stride = (static_cast<std::size_t>(s.width) * 3 + 3) & ~std::size_t{3};
  auto* bits = static_cast<std::uint8_t*>(s.bits);
  // The whole surface before `draw`, padding included, is kept to put back what fell outside the
  // box.
  const std::vector<std::uint8_t> before(bits, bits + stride * static_cast<std::size_t>(s.height));
  draw();
  // What was drawn outside the box is undone.
  left = std::clamp(left, 0, s.width);
  // Right is held at or after left, so an inverted box restores every row in full.
  right = std::clamp(right, left, s.width);
  const std::size_t inside = static_cast<std::size_t>(left) * 3, after = static_cast<std::size_t>(right) * 3;
  const std::size_t rowBytes = static_cast<std::size_t>(s.width) * 3;
  for (int y = 0; y < s.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * stride;
    // Top and bottom are only compared with y, so values off the surface still work.
    if (y < top || y >= bottom) {
      std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(row), rowBytes, bits + row);
      continue;
    }
    std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(row), inside, bits + row);
    // Inside the box's rows only the bytes left of `left` and right of `right` go back, leaving
    // what `draw` put inside.
    std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(row + after), rowBytes - after, bits + row + after);
  }
}

std::vector<std::uint8_t> Canvas::Pixels() const {
  const State& s = *state_;
  // Packed rows of width * 3 bytes, without the section's padding.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(s.width) * s.height * 3);
  const std::size_t stride = (static_cast<std::size_t>(s.width) * 3 + 3) & ~std::size_t{3};
  const auto* source = static_cast<const std::uint8_t*>(s.bits);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const std::uint8_t* p = source + y * stride + x * 3;
      std::uint8_t* q = rgb.data() + (static_cast<std::size_t>(y) * s.width + x) * 3;
      // Each pixel's blue, green, red bytes are swapped into red, green, blue.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
  return rgb;
}

}  // namespace zk::windows
