/*
 * Describes every profile key as constant data and hands the tables out through accessor
 * functions. Each KeyRow names a section and key, gives the byte offset and width of its field in
 * the device-mode record, a Rule for writing and loading it, a default and an acceptance
 * predicate, and sometimes gives a second offset. A row with an empty key and a group Rule marks
 * where one of the three RowGroups is expanded in place. Each key in a group is written once per
 * row, with the row number appended. The predicates take a 64-bit value, so a file value beyond
 * the 32-bit range is still compared exactly.
 */
#include "driver/ui/profile_table.h"

#include "driver/settings/devmode_layout.h"

#include <cstdint>

namespace zk::ui::profile {
namespace {

using S = Section;
using R = Rule;

// Folds over the listed constants and is true when the value equals one of them, so OneOf<1, 2>
// takes 2 and refuses 0 or 3.
template <std::int64_t... Values>
bool OneOf(std::int64_t value) {
  return ((value == Values) || ...);
}

// Both ends are inclusive: Within<1, 999> takes 1 and 999 and refuses 0 and 1000; the 64-bit type
// lets INT32_MAX or a negative value be compared without overflow.
template <std::int64_t Low, std::int64_t High>
bool Within(std::int64_t value) {
  return value >= Low && value <= High;
}

// 0..High, or 255 (the printer keeps its own value).
template <std::int64_t High>
bool LevelOr255(std::int64_t value) {
  // LevelOr255<14> takes 0 through 14 and 255, and refuses 15 and 254.
  return (value >= 0 && value <= High) || value == 255;
}

// Only the named bit is tested, so other bits may come with it: ZeroOrBit<2> takes 0, 2 and 3 but
// refuses 1.
template <std::int64_t Bit>
bool ZeroOrBit(std::int64_t value) {
  return value == 0 || (value & Bit) != 0;
}

// Used by rows with no checked value of their own: the Device keys and the group markers.
bool Any(std::int64_t) { return true; }

// Each A/B or F/B pair of keys uses the same displacement into its side's block, so the two sides
// mirror each other, e.g. k_modeA at kFront + 1 and k_modeB at kBack + 1.
constexpr std::size_t kFront = settings::block::kFrontSide;
constexpr std::size_t kBack = settings::block::kBackSide;

// The rows are in writing order. A row with offset 0 and width 0 has no field of its own. On the
// three Setup rows that have one, the trailing offset is a second 32-bit field that takes the same
// value. On textA and textB it is that side's UV mode byte. The lambdas join two predicates for
// sets a single template cannot express, such as a LUT index of 0..15 or 100, or cd_temp, which
// also takes 10.
constexpr KeyRow kKeys[] = {
    {S::kDevice, u"printer", 0, 0, R::kDeviceText, 0, Any},
    {S::kDevice, u"type", 0, 0, R::kDeviceVersion, 0, Any},

    {S::kSetup, u"card", 228, 4, R::kSetupCard, 256, OneOf<256>, 23156},
    {S::kSetup, u"orientation", 224, 4, R::kSetupPortrait, 1, OneOf<1, 2>, 23168},
    {S::kSetup, u"copies", 220, 4, R::kSetupCopies, 1, Within<1, 999>, 23172},
    {S::kSetup, u"load_r", 237, 1, R::kTurnOver, 0, ZeroOrBit<2>},

    {S::kPrint, u"side", 236, 1, R::kPlain, 16, OneOf<0, 16, 32>},
    {S::kPrint, u"b_first", 237, 1, R::kBackFirst, 0, ZeroOrBit<16>},
    {S::kPrint, u"modeA", kFront + 0, 1, R::kPlain, 3, OneOf<1, 2, 3, 17, 18, 19>},
    {S::kPrint, u"modeB", kBack + 0, 1, R::kPlain, 3, OneOf<1, 2, 3, 17, 18, 19>},
    {S::kPrint, u"k_modeA", kFront + 1, 1, R::kPlain, 17, OneOf<16, 17, 32, 33, 64>},
    {S::kPrint, u"k_modeB", kBack + 1, 1, R::kPlain, 17, OneOf<16, 17, 32, 33, 64>},
    {S::kPrint, u"rotateA", kFront + 4, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kPrint, u"rotateB", kBack + 4, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kPrint, u"ksecA", kFront + 8, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kPrint, u"ksecB", kBack + 8, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kPrint, u"ksec_valueA", kFront + 12, 4, R::kPlain, 20, Within<0, INT32_MAX>},
    {S::kPrint, u"ksec_valueB", kBack + 12, 4, R::kPlain, 20, Within<0, INT32_MAX>},

    {S::kEncode, u"magnetic", 238, 1, R::kPlain, 0, OneOf<0, 16, 17>},
    {S::kEncode, u"IC", 239, 1, R::kPlain, 0, OneOf<0, 16, 17, 32, 33, 48, 49>},
    {S::kEncode, u"inline", 23137, 1, R::kPlain, 1, Within<0, 3>},
    {S::kEncode, u"coercivity", 23133, 1, R::kPlain, 255, OneOf<1, 2, 255>},

    {S::kLaminate, u"mode", 23144, 1, R::kPlain, 255, OneOf<0, 1, 2, 3, 255>},
    {S::kLaminate, u"posiA", 23145, 1, R::kPlain, 255, LevelOr255<14>},
    {S::kLaminate, u"posiB", 23146, 1, R::kPlain, 255, LevelOr255<14>},
    {S::kLaminate, u"tempA", 23147, 1, R::kPlain, 255, LevelOr255<16>},
    {S::kLaminate, u"tempB", 23148, 1, R::kPlain, 255, LevelOr255<16>},
    {S::kLaminate, u"speedA", 23149, 1, R::kPlain, 255, LevelOr255<16>},
    {S::kLaminate, u"speedB", 23150, 1, R::kPlain, 255, LevelOr255<16>},
    {S::kLaminate, u"fanA", 23151, 1, R::kPlain, 255, LevelOr255<4>},
    {S::kLaminate, u"fanB", 23152, 1, R::kPlain, 255, LevelOr255<4>},
    {S::kLaminate, u"timeA", 23153, 1, R::kPlain, 255, LevelOr255<6>},
    {S::kLaminate, u"timeB", 23154, 1, R::kPlain, 255, LevelOr255<6>},

    {S::kArea, u"flag", 8628, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kArea, u"", 0, 0, R::kAreaRows, 0, Any},
    {S::kArea, u"a0_lv", 8856, 4, R::kPlain, 80, Within<1, 255>},
    {S::kArea, u"a1_lv1", 8860, 4, R::kEnergy, 225, Within<1, 255>},
    {S::kArea, u"a1_lv2", 8864, 4, R::kEnergy, 160, Within<1, 255>},
    {S::kArea, u"a1_lv3", 8868, 4, R::kEnergy, 160, Within<1, 255>},

    {S::kColor, u"flag", 8872, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kColor, u"brightness", 8876, 4, R::kPlus100, 0, Within<0, 200>},
    {S::kColor, u"contrast", 8880, 4, R::kPlus100, 0, Within<0, 200>},
    {S::kColor, u"gamma_r", 8884, 4, R::kPlain, 10, Within<10, 100>},
    {S::kColor, u"gamma_g", 8888, 4, R::kPlain, 10, Within<10, 100>},
    {S::kColor, u"gamma_b", 8892, 4, R::kPlain, 10, Within<10, 100>},
    {S::kColor, u"hue_r", 8896, 4, R::kPlus100, 0, Within<0, 200>},
    {S::kColor, u"hue_g", 8900, 4, R::kPlus100, 0, Within<0, 200>},
    {S::kColor, u"hue_b", 8904, 4, R::kPlus100, 0, Within<0, 200>},

    {S::kLut, u"flag", 8908, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kLut, u"index", 8912, 4, R::kLutIndex, -1, [](std::int64_t v) { return Within<0, 15>(v) || v == 100; }},
    {S::kLut, u"", 0, 0, R::kLutEntries, 0, Any},

    {S::kDither, u"adjust", 18272, 4, R::kThreeWords, 20, Within<10, 30>},

    {S::kUv, u"modeA", kFront + 16, 1, R::kPlain, 16, OneOf<16, 17, 18, 19, 64>},
    {S::kUv, u"modeB", kBack + 16, 1, R::kPlain, 16, OneOf<16, 17, 18, 19, 64>},
    {S::kUv, u"textA", kFront + 20, 4, R::kUvText, 0x010101, Within<1, 0xFFFFFE>, kFront + 16},
    {S::kUv, u"textB", kBack + 20, 4, R::kUvText, 0x010101, Within<1, 0xFFFFFE>, kBack + 16},
    {S::kUv, u"positionF", kFront + 4184, 1, R::kPlain, 1, OneOf<1, 2>},
    {S::kUv, u"positionB", kBack + 4184, 1, R::kPlain, 1, OneOf<1, 2>},
    {S::kUv, u"backcolorF", kFront + 4188, 4, R::kPlain, 0, Within<0, 0xFFFFFF>},
    {S::kUv, u"backcolorB", kBack + 4188, 4, R::kPlain, 0, Within<0, 0xFFFFFF>},
    {S::kUv, u"print", 18296, 4, R::kPlain, 1, OneOf<1, 2, 3>},
    {S::kUv, u"", 0, 0, R::kUvEntries, 0, Any},

    {S::kPrinter, u"flag", 23104, 4, R::kPlain, 0, OneOf<0, 1>},
    {S::kPrinter, u"k_level", 23109, 1, R::kPlain, 255, LevelOr255<8>},
    {S::kPrinter, u"sp1_level", 23110, 1, R::kPlain, 255, LevelOr255<8>},
    {S::kPrinter, u"sp2_level", 23111, 1, R::kPlain, 255, LevelOr255<8>},
    {S::kPrinter, u"k_fine", 23113, 1, R::kPlain, 255, LevelOr255<1>},
    {S::kPrinter, u"cool_time", 23115, 1, R::kPlain, 255, LevelOr255<15>},
    {S::kPrinter, u"mg_print", 23116, 1, R::kPlain, 255, LevelOr255<1>},
    {S::kPrinter, u"rt_temp", 23118, 1, R::kPlain, 255, LevelOr255<5>},
    {S::kPrinter, u"rt_speedA", 23119, 1, R::kPlain, 255, LevelOr255<12>},
    {S::kPrinter, u"rt_speedB", 23120, 1, R::kPlain, 255, LevelOr255<12>},
    {S::kPrinter, u"cd_temp", 23121, 1, R::kPlain, 255, [](std::int64_t v) { return LevelOr255<5>(v) || v == 10; }},
    {S::kPrinter, u"cd_speed", 23122, 1, R::kPlain, 255, LevelOr255<4>},
};

// These are seven 32-bit fields per rectangle, with rectangles 28 bytes apart. Rectangle n's field
// lies at base + offset + n * 28, so left_ of rectangle 2 is at 8632 + 4 + 56 = 8692. rc_ comes
// first because usedFlag makes it decide whether the rest are read.
constexpr RowKey kAreaRowKeys[] = {
    {u"rc_", 0, 28, 4, 0, 0},      {u"left_", 4, 28, 4, 0, 0},     {u"top_", 8, 28, 4, 0, 0},
    {u"right_", 12, 28, 4, 0, 0},  {u"bottom_", 16, 28, 4, 0, 0},  {u"plane_", 20, 28, 4, 0, -1},
    {u"side_", 24, 28, 4, 0, -1},
};
// Entries are 600 bytes apart; name_ and file_ are text fields of the given UTF-16 length. top_ of
// entry 1 is at 18300 + 592 + 600 = 19492.
constexpr RowKey kUvEntryKeys[] = {
    {u"rc_", 0, 600, 4, 0, 0},
    {u"name_", 4, 600, 0, settings::kOverlayNameChars, 0},
    {u"file_", 68, 600, 0, settings::kPathChars, 0},
    {u"left_", 588, 600, 4, 0, 0},
    {u"top_", 592, 600, 4, 0, 0},
    {u"side_", 596, 600, 4, 0, -1},
};
// Names and paths form two arrays: names are 64 bytes apart, and paths are 520 bytes apart,
// starting 1024 bytes past the base, at record byte 9940. The path of entry 3 is at 8916 + 1024 +
// 3 * 520 = 11500.
constexpr RowKey kLutEntryKeys[] = {
    {u"name_", 0, 64, 0, settings::kLutNameChars, 0},
    {u"file_", 9940 - 8916, 520, 0, settings::kPathChars, 0},
};

// The LUT group has no used flag, so every entry's keys are read on load. The other two groups
// read a row's remaining keys only when its first key marks it used.
constexpr RowGroup kAreaRows{8632, settings::kPrintAreaRects, kAreaRowKeys, true};
constexpr RowGroup kUvEntries{18300, settings::kOverlayEntries, kUvEntryKeys, true};
constexpr RowGroup kLutEntries{8916, settings::kLutEntries, kLutEntryKeys, false};

// These are Printer-section bytes lying between keyed fields, e.g. 23108 between flag
// (23104..23107) and k_level (23109); no key supplies their value.
constexpr std::size_t kKeyless[] = {23108, 23112, 23114, 23117, 23123, 23124, 23125, 23132, 23134, 23135, 23136};

}  // namespace

// Each accessor returns a span or reference to a namespace-scope constexpr array, valid for the
// whole run.
std::span<const KeyRow> ProfileKeys() { return kKeys; }
const RowGroup& AreaRows() { return kAreaRows; }
const RowGroup& UvEntries() { return kUvEntries; }
const RowGroup& LutEntries() { return kLutEntries; }
std::span<const std::size_t> KeylessSettingBytes() { return kKeyless; }

}  // namespace zk::ui::profile
