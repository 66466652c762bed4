/*
 * Turns the record's raw values into what the status tab shows. Level bars get a fill edge and a
 * percentage, both rounded half to even. Card level and film kind become captions from small
 * tables, and counters, ribbon types and states become picture file names. A value outside a table
 * gives nullopt, so the caption is left as it was, or it falls back to a picture.
 */
#include "statusmonitor/status_values.h"

#include <array>
#include <string>

#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

// Indexed directly by card level 0 to 3.
constexpr std::array<std::u16string_view, 4> kCardLevels{u"充分です", u"少なくなっています", u"ありません",
                                                          u"横側給紙モード"};

struct FilmKind {
  std::int16_t kind;
  std::u16string_view text;
};
// Looked up by value rather than by position, so kind 1 and any other kind not listed give
// nullopt.
constexpr std::array<FilmKind, 2> kFilmKinds{{{0, u"標準1000画面"}, {2, u"標準750画面"}}};

// Ribbon types 0 and 2 to 5; any other one is unknown.
constexpr std::array<std::u16string_view, 6> kRibbonPictures{u"YMCK.gif",  u"",      u"YMCKPO.gif",
                                                             u"K.gif",     u"YMCKK.gif", u"YMCKUV.gif"};
// Used both for ribbon types out of range and for the empty slot at type 1.
constexpr std::u16string_view kUnknownRibbonPicture = u"INKUNK.gif";

}  // namespace

// Precondition: the denominator must not be 0. First the sign is moved so the denominator is
// positive. Then truncation toward zero is corrected to a floor, and the result is rounded up past
// the half, or at exactly half when the floor is odd. Examples: 5/2 gives 2, 7/2 gives 4, -5/2
// floors to -3 and then rounds back to -2.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  if (remainder < 0) {
    remainder += denominator;
    --quotient;
  }
  if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

std::optional<LevelBar> LevelBarOf(int widthTwips, int level, int range) {
  if (level < 0 || level > range) return std::nullopt;
  // Example: width 1060, level 25 of 50 gives fill (1000×25)/50 = 500 and percent "50". With width
  // 1061 the fill is 500.5, which rounds to the even 500.
  return LevelBar{static_cast<int>(RoundHalfEven(std::int64_t{widthTwips - kBarRightTwips} * level, range)),
                  DecimalText(RoundHalfEven(std::int64_t{level} * 100, range))};
}

std::optional<std::u16string_view> CardLevelText(std::int16_t cardLevel) {
  // Negative levels and levels of 4 or more give nullopt, so the caption keeps its old text.
  if (cardLevel < 0 || cardLevel >= static_cast<int>(kCardLevels.size())) return std::nullopt;
  return kCardLevels[static_cast<std::size_t>(cardLevel)];
}

std::optional<std::u16string_view> FilmKindText(std::int16_t filmKind) {
  for (const FilmKind& row : kFilmKinds) {
    if (row.kind == filmKind) return row.text;
  }
  return std::nullopt;
}

std::u16string_view LogoPicture(std::int32_t cleaningCount) {
  // The reminder appears from exactly 1000 cleanings on.
  return cleaningCount >= kCleaningDue ? u"CLEANING.gif" : u"LOGO.gif";
}

std::u16string_view RibbonPicture(std::int16_t ribbonType) {
  if (ribbonType < 0 || ribbonType >= static_cast<int>(kRibbonPictures.size())) return kUnknownRibbonPicture;
  const std::u16string_view name = kRibbonPictures[static_cast<std::size_t>(ribbonType)];
  // Type 1 has an empty name, so it also shows the unknown-ribbon picture.
  return name.empty() ? kUnknownRibbonPicture : name;
}

std::u16string_view StatePictureFile(StatePicture picture) {
  switch (picture) {
    case StatePicture::kReady: return u"READY.gif";
    case StatePicture::kRun: return u"RUN.gif";
    // kError, and any value outside the listed cases, ends at ERROR.gif.
    case StatePicture::kError: break;
  }
  return u"ERROR.gif";
}

}  // namespace zk::statmon
