/*
 * Holds the fixed option lists as compile-time arrays of (name, id) rows and answers for them by
 * row index or by id. Ink, side and print-mode lists have their own accessors. Lists 1-7 are
 * reached by number through OptionList, which every Option accessor calls first, so an unknown
 * number behaves as an empty list: count 0, empty names, id 0, index -1. Names come back as owned
 * strings, ids through IdAt, and a row is found by a linear search that returns the first match.
 */
#include "driver/settings/option_lists.h"

#include <array>

namespace zk::settings {

namespace {

constexpr std::array kInks{OptionListEntry{u"1. SP-Ink2", 1}, OptionListEntry{u"2. YMCK", 2}};
constexpr std::array kSides{OptionListEntry{u"1. Front", 1}, OptionListEntry{u"2. Back", 2}};
// Ids need not be consecutive: FindPrintModeIndex(18) walks rows 0-3 and returns 3.
constexpr std::array kPrintModes{OptionListEntry{u"1. YMC", 1}, OptionListEntry{u"2. K", 2},
                                 OptionListEntry{u"3. YMCK", 3}, OptionListEntry{u"5. K+UV", 18},
                                 OptionListEntry{u"6. YMCK+UV", 19}};
constexpr std::array kCoercivity{OptionListEntry{u"Lo-Co", 1}, OptionListEntry{u"Hi-Co", 2},
                                 OptionListEntry{u"Default", 255}};
// Rows are in display order, not id order, so row index and id differ:
// FindOptionIndex(kLaminateModeList, 3) is 2, and GetOptionId(kLaminateModeList, 1) is 0, the same
// value an out-of-range row gives; only IdAt tells the two apart.
constexpr std::array kLaminateModes{OptionListEntry{u"Pass through", 2}, OptionListEntry{u"A side", 0},
                                    OptionListEntry{u"B side", 3}, OptionListEntry{u"Both sides", 1},
                                    OptionListEntry{u"Default", 255}};
constexpr std::array kOverlaySides{OptionListEntry{u"1. Front", 1}, OptionListEntry{u"2. Back", 2}};
constexpr std::array kMacPositions{OptionListEntry{u"Upper Right", 1}, OptionListEntry{u"Lower Left", 2}};
constexpr std::array kFilmPanels{OptionListEntry{u"Auto", 1}, OptionListEntry{u"1 Panel", 2},
                                 OptionListEntry{u"2 Panels", 3}};
constexpr std::array kLevels{OptionListEntry{u"0", 0}, OptionListEntry{u"1", 1}, OptionListEntry{u"2", 2},
                             OptionListEntry{u"3", 3}, OptionListEntry{u"Default", 255}};
constexpr std::array kInlineTypes{OptionListEntry{u"None", 0}, OptionListEntry{u"Default", 1},
                                  OptionListEntry{u"Type B", 2}, OptionListEntry{u"Type C", 3}};

// Checked at compile time: each name must be non-empty and leave room for the terminator in a
// kOptionNameChars entry, so a longer name added to any list stops the build at the static_assert
// below.
constexpr bool NamesFit(std::span<const OptionListEntry> list) {
  for (const auto& row : list) {
    if (row.name.empty() || row.name.size() >= kOptionNameChars) return false;
  }
  return true;
}
static_assert(NamesFit(kInks) && NamesFit(kSides) && NamesFit(kPrintModes) && NamesFit(kCoercivity) &&
              NamesFit(kLaminateModes) && NamesFit(kOverlaySides) && NamesFit(kMacPositions) &&
              NamesFit(kFilmPanels) && NamesFit(kLevels) && NamesFit(kInlineTypes));

// A negative or too-large index gives an empty string; otherwise the name is cut to
// kOptionListNameChars - 1, that is 259 characters, so it fits a 260-character buffer with its
// terminator.
std::u16string NameAt(std::span<const OptionListEntry> list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  return std::u16string(list[index].name.substr(0, kOptionListNameChars - 1));
}

// Every accessor of an id answers 0 for a row outside the list, as the end
// row of the table does.
DWORD IdOrZero(std::span<const OptionListEntry> list, int index) {
  // Starts at 0 because IdAt leaves `id` untouched when the row is missing.
  DWORD id = 0;
  return IdAt(list, index, id) ? id : 0;
}

}  // namespace

std::span<const OptionListEntry> InkList() { return kInks; }
std::span<const OptionListEntry> SideList() { return kSides; }
std::span<const OptionListEntry> PrintModeList() { return kPrintModes; }

std::span<const OptionListEntry> OptionList(int list) {
  switch (list) {
    case kCoercivityList:
      return kCoercivity;
    case kLaminateModeList:
      return kLaminateModes;
    case kOverlaySideList:
      return kOverlaySides;
    case kMacAddressPositionList:
      return kMacPositions;
    case kUvFilmPanelList:
      return kFilmPanels;
    case kLevelList:
      return kLevels;
    case kInlineTypeList:
      return kInlineTypes;
    default:
      return {};
  }
}

int FindIdIndex(std::span<const OptionListEntry> list, DWORD id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

bool IdAt(std::span<const OptionListEntry> list, int index, DWORD& id) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
  id = list[index].id;
  return true;
}

int GetInkCount() { return static_cast<int>(kInks.size()); }
std::u16string GetInkName(int index) { return NameAt(kInks, index); }
DWORD GetInkId(int index) { return IdOrZero(kInks, index); }
// The default row is whichever row holds id 1, here row 0; with no such row the answer is -1.
int GetDefaultInkIndex() { return FindIdIndex(kInks, 1); }
int GetSideCount() { return static_cast<int>(kSides.size()); }
std::u16string GetSideName(int index) { return NameAt(kSides, index); }
DWORD GetSideId(int index) { return IdOrZero(kSides, index); }
int GetDefaultSideIndex() { return FindIdIndex(kSides, 1); }
int GetPrintModeCount() { return static_cast<int>(kPrintModes.size()); }
std::u16string GetPrintModeName(int index) { return NameAt(kPrintModes, index); }
DWORD GetPrintModeId(int index) { return IdOrZero(kPrintModes, index); }
int FindPrintModeIndex(DWORD id) { return FindIdIndex(kPrintModes, id); }
int GetOptionCount(int list) { return static_cast<int>(OptionList(list).size()); }
std::u16string GetOptionName(int list, int index) { return NameAt(OptionList(list), index); }
DWORD GetOptionId(int list, int index) { return IdOrZero(OptionList(list), index); }
int FindOptionIndex(int list, DWORD id) { return FindIdIndex(OptionList(list), id); }

}  // namespace zk::settings
