// What the status tab shows for the record's values: the level bars with
// their percentages, the card supply and film kind texts, the numbers, and
// the picture files by counter, ribbon type and state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "statusmonitor/status_caption.h"
#include "statusmonitor/twips.h"

namespace zk::statmon {

// The bar leaves this much of its picture free at the right and the bottom.
inline constexpr int kBarRightTwips = 60;
inline constexpr int kBarBottomTwips = 75;
inline constexpr int kInkLevelRange = 50;   // one step is 2 %
inline constexpr int kFilmLevelRange = 10;  // one step is 10 %
// From this cleaning count on the logo gives way to the cleaning reminder.
inline constexpr std::int32_t kCleaningDue = 1000;

// numerator / denominator to the nearest integer, halves to the even one.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator);

struct LevelBar {
  int fillTwips = 0;       // the filled box's right edge
  std::u16string percent;  // no blanks
};
// The bar for `level` of 0..`range` in a picture `widthTwips` wide; nullopt
// (empty picture, empty percentage) for a level outside the range.
std::optional<LevelBar> LevelBarOf(int widthTwips, int level, int range);

// nullopt for values that leave the caption as it was.
std::optional<std::u16string_view> CardLevelText(std::int16_t cardLevel);
std::optional<std::u16string_view> FilmKindText(std::int16_t filmKind);

// Picture file names in the program's folder.
std::u16string_view LogoPicture(std::int32_t cleaningCount);
std::u16string_view RibbonPicture(std::int16_t ribbonType);
std::u16string_view StatePictureFile(StatePicture picture);

}  // namespace zk::statmon
