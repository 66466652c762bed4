// Dialog units as the system derives them from a dialog's font: across, a
// quarter of the font's average letter width; down, an eighth of its line
// height. So a box 8n units tall holds n lines of the dialog's font and a
// label 4n units wide n of its average letters. The window model turns a
// template's units into pixels with them when it makes the dialog; the
// renderer, which draws with the fonts, measures them. Plain values only:
// the renderer's GDI side includes this too.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace zk::windows {

// The default face's average letter width and line height at 9 points on
// a 96-dpi screen, as the renderer draws it: the model lays a dialog out in
// these units when no font is measured.
inline constexpr int kCharWidth = 6;
inline constexpr int kLineHeight = 15;
// The face of a dialog or font that names none.
inline constexpr std::u16string_view kDefaultFace = u"Arial";
// `face`, or the default face for none.
inline std::u16string FaceOrDefault(std::u16string_view face) {
  return std::u16string(face.empty() ? kDefaultFace : face);
}

struct DialogUnits {
  double letterWidth = kCharWidth;  // pixels
  int lineHeight = kLineHeight;     // pixels
  friend bool operator==(const DialogUnits&, const DialogUnits&) = default;
};

// A size in points as pixels of a 96-dpi screen, rounded as the system
// rounds a font's height.
constexpr int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

// The average letter width of the faces the dialogs were laid out for, at
// an em of `em` pixels, in whole pixels as a dialog's base unit has it: the
// renderer fits the installed faces to it.
constexpr int LetterWidthAt(int em) { return (em + 1) / 2; }
static_assert(LetterWidthAt(PointsToPixels(9)) == kCharWidth);

// Dialog units across and down to pixels, rounded to the nearest.
inline int PixelsAcross(int dialogUnits, const DialogUnits& units) {
  return static_cast<int>(std::lround(dialogUnits * units.letterWidth / 4));
}
inline int PixelsDown(int dialogUnits, const DialogUnits& units) {
  return static_cast<int>(std::lround(dialogUnits * units.lineHeight / 8.0));
}

// The fewest dialog units that hold `pixels`, across and down.
inline int UnitsAcross(int pixels, const DialogUnits& units) {
  int across = static_cast<int>(pixels * 4 / units.letterWidth);
  while (PixelsAcross(across, units) < pixels) ++across;
  return across;
}
inline int UnitsDown(int pixels, const DialogUnits& units) {
  int down = pixels * 8 / units.lineHeight;
  while (PixelsDown(down, units) < pixels) ++down;
  return down;
}

// What the renderer's fonts make of a face at a height (a LOGFONT's: below
// 0 the em in pixels, above 0 the cell): the average width of its letters
// and its line height. The renderer's library gives the measure at start;
// without it every font measures as the default units.
using MeasureFont = std::optional<DialogUnits> (*)(const std::u16string& face, int height);
void UseFontMeasure(MeasureFont measure);
DialogUnits MeasureFontOf(const std::u16string& face, int height);

// The units of a dialog whose template names `face` at `pointSize`.
inline DialogUnits DialogUnitsOf(const std::u16string& face, int pointSize) {
  return MeasureFontOf(face, -PointsToPixels(pointSize));
}

}  // namespace zk::windows
