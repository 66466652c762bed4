// A picture drawn with the GDI stand-in: filled boxes, frames, discs and
// clipped, word-wrapped text. Kept apart from the window model's headers,
// whose Win32 names would clash with the GDI stand-in's.
#pragma once

#include "platform/windows/dialog_units.h"
#include "platform/windows/gif_frames.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HDC__;

namespace zk::windows {

using Colour = std::uint32_t;  // 0x00BBGGRR
constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// What the canvas's fonts make of `face` at a LOGFONT height (below 0 the
// em, above 0 the cell, in pixels): the average width of its letters and
// its line height; the units of a dialog in that font.
std::optional<DialogUnits> MeasureFace(const std::u16string& face, int height);

class Canvas {
 public:
  Canvas(int width, int height, const std::u16string& face, int pointSize);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Ready() const;
  // Text is drawn and measured in this font (a LOGFONT's face, height and
  // weight) until UseOwnFont goes back to the canvas's own.
  void UseFont(const std::u16string& face, int height, int weight);
  void UseOwnFont();
  void Fill(int left, int top, int right, int bottom, Colour colour);
  void Box(int left, int top, int right, int bottom, Colour colour, int thickness = 1);
  // Text clipped to the box, its lines as Wrap makes them, one LineStep apart.
  void Text(const std::u16string& text, int left, int top, int right, int bottom, Colour colour, bool centred = false,
            bool bold = false);
  // The text on one line from the box's top-left corner, cut at the box: a
  // list's row, which never wraps onto the rows below.
  void Line(std::u16string_view text, int left, int top, int right, int bottom, Colour colour, bool bold = false);
  // The text cut to fit `width` pixels on one line, "…" standing for what
  // was cut; the whole text when it fits.
  std::u16string Fitted(std::u16string_view text, int width, bool bold = false);
  // The lines the text takes in a box `width` pixels wide: "\r\n", "\r" and
  // "\n" each end a line, and a line that would grow wider than the box
  // breaks where LineLength says. Measuring and drawing both wrap here.
  std::vector<std::u16string> Wrap(const std::u16string& text, int width, bool bold = false);
  // The pixels the text advances over in the face.
  int Width(std::u16string_view text, bool bold = false);
  // From one line's top to the next one's: the font's line height.
  int LineStep() const;
  void Disc(int left, int top, int right, int bottom, Colour colour);
  // A picture from the box's corner, cut to it; where the picture draws
  // nothing `background` shows, and through its partly covered pixels in
  // part.
  void Picture(const PictureFrame& picture, int left, int top, int right, int bottom, Colour background);
  // Lets `draw` paint the box through a device context of its own, the
  // box's size with its origin at the box's top-left corner, starting
  // filled with `background` and with the font text is drawn in chosen;
  // what it drew is copied into the box.
  void Offer(int left, int top, int right, int bottom, Colour background,
             const std::function<void(HDC__* dc, int width, int height)>& draw);
  // Lets `draw` paint as Offer does, into a context of `width` by `height`
  // of its own, and answers the box (left, top, right, bottom) of what it
  // drew that differs from `background`; nullopt for nothing drawn.
  std::optional<std::array<int, 4>> InkExtent(int width, int height, Colour background,
                                              const std::function<void(HDC__* dc, int width, int height)>& draw);
  // Runs `draw`, keeping what it draws inside the box only: a window's
  // children show in its client area alone.
  void Clipped(int left, int top, int right, int bottom, const std::function<void()>& draw);
  // Rows top to bottom, red, green, blue.
  std::vector<std::uint8_t> Pixels() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zk::windows
