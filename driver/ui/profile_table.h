// The printer profile file's keys: one table, in the order the keys are
// written, saying for each where its value lives in the device-mode record,
// how it is written and loaded, its default and the values a load accepts.
// Numbered rows (area rectangles, UV overlay entries, look-up-table entries)
// are rows of their own small tables, expanded in place.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zk::ui::profile {

enum class Section : std::uint8_t { kDevice, kSetup, kPrint, kEncode, kLaminate, kArea, kColor, kLut, kDither, kUv, kPrinter };

inline constexpr std::array<std::u16string_view, 11> kSectionNames = {
    u"Device", u"Setup", u"Print", u"Encode", u"Laminate", u"Area", u"Color", u"LUT", u"Dither", u"UV", u"Printer"};

constexpr std::u16string_view SectionName(Section section) { return kSectionNames[static_cast<std::size_t>(section)]; }

enum class Rule : std::uint8_t {
  kPlain,        // written and stored as it is
  kPlus100,      // written plus 100, stored minus 100 (no negative numbers in the file)
  kLutIndex,     // none (−1) is written as 100, and 100 loads as none
  kThreeWords,   // written from the first word, stored into all three
  kEnergy,       // SP-Ink2 energies: stored together, only in falling order
  kUvText,       // text colour: black and white only for a side without text extraction
  kBackFirst,    // bit 4 of cardFlags, kept only when both sides print
  kTurnOver,     // Setup: bit 1 of cardFlags
  kSetupCard,    // Setup: written from the card table
  kSetupPortrait,
  kSetupCopies,
  kDeviceText,   // Device: written, never read
  kDeviceVersion,
  kAreaRows,     // the eight area rectangles
  kLutEntries,   // the sixteen look-up-table names and paths
  kUvEntries,    // the eight overlay-file entries
};

using Accept = bool (*)(std::int64_t value);

struct KeyRow {
  Section section;
  std::u16string_view key;
  std::size_t offset;  // record byte offset of the field (0: none)
  std::uint8_t width;  // 1 or 4 bytes
  Rule rule;
  std::int32_t defaultValue;
  Accept accept;
  std::size_t alsoOffset = 0;  // a second u32 that takes the same value; kUvText: its side's mode
};

std::span<const KeyRow> ProfileKeys();

// Keys of one numbered row or entry, written with its number appended.
struct RowKey {
  std::u16string_view prefix;  // "rc_", "left_", ...
  std::size_t offset;          // of row 0's field, from the group's base
  std::size_t stride;          // from one row's field to the next
  std::uint8_t width;          // 4, or 0 for text
  std::size_t textUnits;       // text fields: size of the field in UTF-16 units
  std::int32_t defaultValue;
};

struct RowGroup {
  std::size_t base;
  std::size_t count;
  std::span<const RowKey> keys;
  bool usedFlag;  // the first key says whether the row is used; the others are read only then
};

const RowGroup& AreaRows();
const RowGroup& UvEntries();
const RowGroup& LutEntries();

// Printer-setting bytes that no key names; a load sets them to 0.
std::span<const std::size_t> KeylessSettingBytes();

}  // namespace zk::ui::profile
