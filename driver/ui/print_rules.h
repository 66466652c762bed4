// The Print page's enable rules: which controls make sense for the chosen
// sides and print modes, and the encodings of its resin K choices.
#pragma once

#include <optional>

#include "driver/ui/page_controls.h"
#include "platform/windows/dialogs.h"

namespace zk::ui {

// The resin K radio and check boxes of one side.
struct ResinKChoice {
  bool pageSplit = false;
  bool onlyText = false;
  bool all = false;
  bool withYmc = false;
  friend bool operator==(const ResinKChoice&, const ResinKChoice&) = default;
};
// 16 Extraction/Only text, 32 Extraction/All, 33 with YMC ink, 64 Page split;
// anything else (17 included) Extraction, Only text and With YMC ink.
ResinKChoice ResinKChoiceOf(BYTE resinKUse);
// 64 for Page split, else 16 (Only text) or 32, plus 1 with YMC ink.
BYTE ResinKUseOf(const ResinKChoice& choice);

constexpr bool IsColourOnlyMode(DWORD mode) { return mode == 1 || mode == 17; }
constexpr bool HasResinK(DWORD mode) { return mode == 3 || mode == 19; }
constexpr bool HasOverlayMode(DWORD mode) { return mode == 17 || mode == 18 || mode == 19; }

// The print mode selected in a side's combo box; none without a selection.
std::optional<DWORD> SelectedPrintMode(HWND page, const print::SideControls& side);

void EnableSideBasic(HWND page, const print::SideControls& side, bool on);
void EnableSideResinK(HWND page, const print::SideControls& side, bool on);
void EnableSideAll(HWND page, const print::SideControls& side, bool on);
void EnableExtraButtons(HWND page, bool on);
void UpdateSideResinK(HWND page, const print::SideControls& side);
void UpdateDitherButton(HWND page, bool flag);
void UpdateUvButton(HWND page, bool flag);

}  // namespace zk::ui
