// The option lists the driver's pages and dialogs offer, and the graphics
// driver reads back: rows of (name, id) in the order a combo box shows them.
// A record holds the id; the combo box the row's index.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "driver/settings/model_tables.h"  // OptionListEntry
#include "platform/win32/types.h"

namespace zk::settings {

// Lists 1-7 by their number.
inline constexpr int kCoercivityList = 1;
inline constexpr int kLaminateModeList = 2;
inline constexpr int kOverlaySideList = 3;
inline constexpr int kMacAddressPositionList = 4;
inline constexpr int kUvFilmPanelList = 5;
inline constexpr int kLevelList = 6;
inline constexpr int kInlineTypeList = 7;

// Names are copied into buffers of this many characters (at most one less).
inline constexpr std::size_t kOptionListNameChars = 260;

std::span<const OptionListEntry> InkList();
std::span<const OptionListEntry> SideList();
std::span<const OptionListEntry> PrintModeList();
// Empty for a number outside 1-7.
std::span<const OptionListEntry> OptionList(int list);

// The first row with the id, -1 when none.
int FindIdIndex(std::span<const OptionListEntry> list, DWORD id);
// The id of a row into `id`; false, leaving it, for a row outside the list.
bool IdAt(std::span<const OptionListEntry> list, int index, DWORD& id);

int GetInkCount();
std::u16string GetInkName(int index);
DWORD GetInkId(int index);
int GetDefaultInkIndex();
int GetSideCount();
std::u16string GetSideName(int index);
DWORD GetSideId(int index);
int GetDefaultSideIndex();
int GetPrintModeCount();
std::u16string GetPrintModeName(int index);
DWORD GetPrintModeId(int index);
int FindPrintModeIndex(DWORD id);
int GetOptionCount(int list);
std::u16string GetOptionName(int list, int index);
DWORD GetOptionId(int list, int index);
int FindOptionIndex(int list, DWORD id);

}  // namespace zk::settings
