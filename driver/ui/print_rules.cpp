/*
 * Holds the Print page's rules for turning a side's resin K use byte into the check boxes shown
 * and back, for reading a side's selected print mode, and for enabling groups of a side's
 * controls. The Update functions read the page's current selections through SelectedPrintMode.
 * When a side's mode has no id in the print mode list, they work from mode 0.
 */
#include "driver/ui/print_rules.h"

#include "driver/settings/option_lists.h"
#include "driver/ui/dialog_controls.h"

namespace zk::ui {

namespace {

using namespace print;

// The resin K use values. With YMC is added to Only text or to All; page split stands alone.
constexpr BYTE kOnlyText = 16;
constexpr BYTE kAll = 32;
constexpr BYTE kWithYmc = 1;
constexpr BYTE kPageSplit = 64;

void EnableAll(HWND page, std::initializer_list<int> ids, bool on) {
  for (int id : ids) EnableItem(page, id, on);
}

bool BackPrinted(HWND page) { return IsChecked(page, kBothSides); }

}  // namespace

// Only exact values are recognised. Every other value, including Only text with YMC and 0, falls
// to the default of Only text with YMC, which ResinKUseOf writes back as 16 + 1 = 17.
ResinKChoice ResinKChoiceOf(BYTE resinKUse) {
  switch (resinKUse) {
    case kOnlyText:
      return {false, true, false, false};
    case kAll:
      return {false, false, true, false};
    case kAll + kWithYmc:
      return {false, false, true, true};
    case kPageSplit:
      return {true, false, false, false};
    default:
      return {false, true, false, true};
  }
}

// Page split wins over the other boxes. Otherwise an unchecked Only text yields All whatever the
// All box holds, so Only text off, All off and With YMC on gives 32 + 1 = 33.
BYTE ResinKUseOf(const ResinKChoice& choice) {
  if (choice.pageSplit) return kPageSplit;
  return static_cast<BYTE>((choice.onlyText ? kOnlyText : kAll) + (choice.withYmc ? kWithYmc : 0));
}

// Returns nullopt when the combo's index has no id in the print mode list.
std::optional<DWORD> SelectedPrintMode(HWND page, const SideControls& side) {
  const int index = GetComboSel(page, side.mode);
  DWORD id = 0;
  if (!settings::IdAt(settings::PrintModeList(), index, id)) return std::nullopt;
  return id;
}

void EnableSideBasic(HWND page, const SideControls& side, bool on) {
  EnableAll(page, {side.group, side.modeLabel, side.mode, side.rotate}, on);
}

void EnableSideResinK(HWND page, const SideControls& side, bool on) {
  EnableAll(page,
            {side.resinKGroup, side.resinKLabel, side.extraction, side.onlyText, side.all, side.withYmc, side.pageSplit},
            on);
}

void EnableSideAll(HWND page, const SideControls& side, bool on) {
  EnableSideBasic(page, side, on);
  EnableSideResinK(page, side, on);
  EnableItem(page, side.securityErase, on);
}

void EnableExtraButtons(HWND page, bool on) {
  EnableAll(page,
            {kAreaEnabled, kAreaSettings, kColorEnabled, kColorSettings, kLutEnabled, kLutSettings, kDither, kUvInk,
             kPrinterSettingsEnabled, kPrinterSettings},
            on);
}

// The sub-options follow Extraction, so a side on Page split keeps them disabled. Security erase
// is disabled for colour-only modes whether or not the mode has resin K.
void UpdateSideResinK(HWND page, const SideControls& side) {
  const DWORD mode = SelectedPrintMode(page, side).value_or(0);
  if (HasResinK(mode)) {
    EnableAll(page, {side.resinKGroup, side.resinKLabel, side.extraction, side.pageSplit}, true);
    EnableAll(page, {side.onlyText, side.all, side.withYmc}, IsChecked(page, side.extraction));
  } else {
    EnableSideResinK(page, side, false);
  }
  EnableItem(page, side.securityErase, !IsColourOnlyMode(mode));
}

// The flag lets callers ignore the back side. With it set, the back mode counts only while Print
// on both sides is checked.
void UpdateDitherButton(HWND page, bool flag) {
  const DWORD front = SelectedPrintMode(page, kFront).value_or(0);
  const DWORD back = SelectedPrintMode(page, kBack).value_or(0);
  EnableItem(page, kDither, !IsColourOnlyMode(front) || (flag && BackPrinted(page) && !IsColourOnlyMode(back)));
}

void UpdateUvButton(HWND page, bool flag) {
  const DWORD front = SelectedPrintMode(page, kFront).value_or(0);
  const DWORD back = SelectedPrintMode(page, kBack).value_or(0);
  EnableItem(page, kUvInk, HasOverlayMode(front) || (flag && BackPrinted(page) && HasOverlayMode(back)));
}

}  // namespace zk::ui
