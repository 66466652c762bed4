// The Print page: which sides print, each side's print mode and resin K use,
// and the switches of the printing area, colour, look-up table and printer
// settings with the buttons of their dialogs.
#include <array>

#include "driver/settings/option_lists.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/page_templates.h"
#include "driver/ui/print_dialogs.h"
#include "driver/ui/print_rules.h"
#include "driver/ui/printer_settings_dialog.h"
#include "driver/ui/uv_ink_dialog.h"

namespace zk::ui {

namespace {

using namespace print;

// The sideMode value written when Print is unchecked. Show treats it as the state in which both
// sides and every extra control are disabled.
constexpr BYTE kNoPrinting = 0;

// Pairs each page control with its help context. The same table decides which controls
// ApplyPermission disables without permission and which ones Refresh enables again with it. Some
// controls share one context, as (3206, 204) and (3218, 204) do.
constexpr std::array<HelpPair, 29> kHelp{{{3201, 201}, {3202, 202}, {3203, 203}, {3206, 204}, {3209, 205},
                                          {3211, 206}, {3212, 207}, {3213, 208}, {3210, 209}, {3214, 210},
                                          {3215, 211}, {3218, 204}, {3221, 205}, {3223, 206}, {3224, 207},
                                          {3225, 208}, {3222, 209}, {3226, 210}, {3227, 211}, {3228, 212},
                                          {3229, 212}, {3230, 213}, {3231, 213}, {3232, 214}, {3233, 214},
                                          {3235, 215}, {3237, 216}, {3238, 217}, {3239, 217}}};

// The sub-dialogs the buttons open: their templates and procedures.
struct DialogButton {
  int button;
  int dialog;
  DLGPROC procedure;
};
// Command searches this table before anything else. A click opens the matching dialog modally over
// the page, with the sheet context; any other notification from these buttons is still reported as
// handled.
constexpr std::array<DialogButton, 6> kDialogButtons{{{kAreaSettings, kAreaDialog, &AreaDialogProc},
                                                      {kColorSettings, kColorDialog, &ColorDialogProc},
                                                      {kLutSettings, kLutDialog, &LutDialogProc},
                                                      {kDither, kDitherDialog, &DitherDialogProc},
                                                      {kUvInk, kUvInkDialog, &UvInkDialog},
                                                      {kPrinterSettings, kPrinterSettingsDialog, &PrinterSettingsDialog}}};

// Each "Enable ..." check box with the button it governs.
constexpr std::array<std::pair<int, int>, 4> kSwitches{{{kAreaEnabled, kAreaSettings},
                                                       {kColorEnabled, kColorSettings},
                                                       {kLutEnabled, kLutSettings},
                                                       {kPrinterSettingsEnabled, kPrinterSettings}}};

// Refresh clears every check box and radio button listed here before calling Show. Show only ever
// sets Print and Print on both sides to checked, never clears them, so without this a page
// re-entered after the record turned printing off would keep Print checked.
constexpr std::array<int, 21> kCheckable{
    kPrint, kBothSides, kBackFirst, kFront.rotate, kFront.extraction, kFront.pageSplit, kFront.onlyText,
    kFront.all, kFront.withYmc, kFront.securityErase, kBack.rotate, kBack.extraction, kBack.pageSplit,
    kBack.onlyText, kBack.all, kBack.withYmc, kBack.securityErase, kAreaEnabled, kColorEnabled, kLutEnabled,
    kPrinterSettingsEnabled};

// Shows one side's record but only ever disables: the resin K controls when the mode has none, the
// three sub-options when page split is chosen, and security erase for colour-only modes. The
// caller must therefore have enabled them beforehand. Extraction is checked exactly when page
// split is not. Rotate is checked only for the value 1, while any nonzero security erase value
// checks its box.
void ShowSide(HWND page, const SideControls& ids, const settings::SideSettings& side) {
  SetComboSel(page, ids.mode, settings::FindPrintModeIndex(side.printMode));
  if (!HasResinK(side.printMode)) EnableSideResinK(page, ids, false);
  const ResinKChoice choice = ResinKChoiceOf(side.resinKUse);
  SetChecked(page, ids.extraction, !choice.pageSplit);
  SetChecked(page, ids.pageSplit, choice.pageSplit);
  SetChecked(page, ids.onlyText, choice.onlyText);
  SetChecked(page, ids.all, choice.all);
  SetChecked(page, ids.withYmc, choice.withYmc);
  if (choice.pageSplit) {
    for (int id : {ids.onlyText, ids.all, ids.withYmc}) EnableItem(page, id, false);
  }
  if (IsColourOnlyMode(side.printMode)) EnableItem(page, ids.securityErase, false);
  SetChecked(page, ids.securityErase, side.securityErase != 0);
  SetChecked(page, ids.rotate, side.rotate180 == 1);
}

// Sets the page from the working record for three cases of sideMode. No printing disables both
// sides, both-sides, back-first and the extra buttons. Both sides checks Print and Print on both
// sides. Any other value checks Print alone and disables the back side and back-first. Like
// ShowSide this only disables, and ApplyPermission runs last, so a missing permission overrides
// the rest.
void Show(HWND page, const SheetContext& context) {
  const auto& dm = context.working->devmode;
  const BYTE sides = dm.job.sideMode;
  if (sides == kNoPrinting) {
    EnableItem(page, kBothSides, false);
    EnableItem(page, kBackFirst, false);
    EnableSideAll(page, kFront, false);
    EnableSideAll(page, kBack, false);
    EnableExtraButtons(page, false);
  } else if (sides == settings::kSidesBoth) {
    SetChecked(page, kPrint, true);
    SetChecked(page, kBothSides, true);
  } else {
    SetChecked(page, kPrint, true);
    EnableItem(page, kBackFirst, false);
    EnableSideAll(page, kBack, false);
  }
  SetChecked(page, kBackFirst, (dm.job.cardFlags & settings::kCardBackSideFirst) != 0);
  ShowSide(page, kFront, dm.front);
  ShowSide(page, kBack, dm.back);
  SetChecked(page, kAreaEnabled, dm.area.areaEnabled != 0);
  SetChecked(page, kColorEnabled, dm.color.colorEnabled != 0);
  SetChecked(page, kLutEnabled, dm.lut.lutEnabled != 0);
  SetChecked(page, kPrinterSettingsEnabled, dm.printerSettings.printerSettingsEnabled != 0);
  for (const auto& [check, button] : kSwitches) {
    if (!IsChecked(page, check)) EnableItem(page, button, false);
  }
  const bool bothSides = sides == settings::kSidesBoth;
  const BYTE front = dm.front.printMode;
  const BYTE back = dm.back.printMode;
  // Dither stays enabled while some printed side uses a mode other than colour-only. With a
  // colour-only front, it stays on only when both sides print and the back is not colour-only. UV
  // ink likewise needs an overlay mode on the front or on a printed back.
  if (IsColourOnlyMode(front) && !(bothSides && !IsColourOnlyMode(back))) EnableItem(page, kDither, false);
  if (!HasOverlayMode(front) && !(bothSides && HasOverlayMode(back))) EnableItem(page, kUvInk, false);
  ApplyPermission(page, context, kHelp);
}

// The mode lists must be filled before Show, because ShowSide selects each combo by its index in
// that list.
void Fill(HWND page, SheetContext& context) {
  FillCombo(page, kFront.mode, settings::PrintModeList());
  FillCombo(page, kBack.mode, settings::PrintModeList());
  Show(page, context);
}

// With permission, this first re-enables everything that Show or an earlier visit may have
// disabled, so that Show's disabling reflects only the current record. Without permission, the
// controls stay as ApplyPermission left them.
void Refresh(HWND page, SheetContext& context) {
  for (int id : kCheckable) SetChecked(page, id, false);
  if (context.permission) {
    for (const HelpPair& pair : kHelp) EnableItem(page, pair.control, true);
    EnableSideAll(page, kFront, true);
    EnableSideAll(page, kBack, true);
    EnableItem(page, kBackFirst, true);
    EnableExtraButtons(page, true);
  }
  Show(page, context);
}

// If the selection has no id in the list, the stored mode is left unchanged. Extraction is not
// read, because it is implied by page split being off.
void ReadSide(HWND page, const SideControls& ids, settings::SideSettings& side) {
  if (const auto mode = SelectedPrintMode(page, ids)) side.printMode = static_cast<BYTE>(*mode);
  side.rotate180 = IsChecked(page, ids.rotate) ? 1 : 0;
  side.resinKUse = ResinKUseOf({IsChecked(page, ids.pageSplit), IsChecked(page, ids.onlyText),
                                IsChecked(page, ids.all), IsChecked(page, ids.withYmc)});
  side.securityErase = IsChecked(page, ids.securityErase) ? 1 : 0;
}

INT_PTR Leave(HWND page, SheetContext& context) {
  auto& dm = context.working->devmode;
  // Keeps only the card handling bits, so back-first is rebuilt each time. It is set only when
  // Print, Print on both sides and back-first are all checked, and it is dropped otherwise, even
  // if its box is checked.
  dm.job.cardFlags &= settings::kCardHandlingBits;
  if (!IsChecked(page, kPrint)) {
    dm.job.sideMode = kNoPrinting;
  } else if (IsChecked(page, kBothSides)) {
    dm.job.sideMode = settings::kSidesBoth;
    if (IsChecked(page, kBackFirst)) dm.job.cardFlags |= settings::kCardBackSideFirst;
  } else {
    dm.job.sideMode = settings::kSidesFront;
  }
  // Both sides are read even while the back side is disabled, so the back's last shown values stay
  // in the record.
  ReadSide(page, kFront, dm.front);
  ReadSide(page, kBack, dm.back);
  dm.area.areaEnabled = IsChecked(page, kAreaEnabled) ? 1 : 0;
  dm.color.colorEnabled = IsChecked(page, kColorEnabled) ? 1 : 0;
  dm.lut.lutEnabled = IsChecked(page, kLutEnabled) ? 1 : 0;
  dm.printerSettings.printerSettingsEnabled = IsChecked(page, kPrinterSettingsEnabled) ? 1 : 0;
  CommitPage(context);
  // Answering FALSE to PSN_KILLACTIVE lets the sheet leave the page once the record is committed.
  return Answer(page, FALSE);
}

// Turning the back side on restores its basic controls, then sets its resin K and security erase
// controls from its selected mode. Turning it off disables all of its controls and back-first.
void ShowBack(HWND page, bool on) {
  EnableItem(page, kBackFirst, on);
  if (on) {
    EnableSideBasic(page, kBack, true);
    UpdateSideResinK(page, kBack);
  } else {
    EnableSideAll(page, kBack, false);
  }
}

// Unchecked, this mirrors Show's no-printing state. Checked, it rebuilds enablement from the
// controls rather than the record: the front side, the back side as Print on both sides says, each
// switch with its button following the check, and the dither and UV buttons from the selected
// modes.
void PrintClicked(HWND page) {
  if (!IsChecked(page, kPrint)) {
    EnableItem(page, kBothSides, false);
    EnableItem(page, kBackFirst, false);
    EnableSideAll(page, kFront, false);
    EnableSideAll(page, kBack, false);
    EnableExtraButtons(page, false);
    return;
  }
  EnableItem(page, kBothSides, true);
  EnableSideBasic(page, kFront, true);
  UpdateSideResinK(page, kFront);
  ShowBack(page, IsChecked(page, kBothSides));
  for (const auto& [check, button] : kSwitches) {
    EnableItem(page, check, true);
    EnableItem(page, button, IsChecked(page, check));
  }
  UpdateDitherButton(page, true);
  UpdateUvButton(page, true);
}

// "Extraction" brings back the sub-options "Page split" took away.
void ExtractionClicked(HWND page, const SideControls& side) {
  // It acts only when neither Only text nor All is checked, which is the state Page split leaves.
  // It then chooses Only text with YMC and re-enables the three boxes. Clicking Extraction while
  // it is already chosen keeps the user's choice.
  if (IsChecked(page, side.onlyText) || IsChecked(page, side.all)) return;
  SetChecked(page, side.onlyText, true);
  SetChecked(page, side.all, false);
  SetChecked(page, side.withYmc, true);
  for (int id : {side.onlyText, side.all, side.withYmc}) EnableItem(page, id, true);
}

// Clears and disables the sub-options. The record then gets the page split value whatever they
// held, because ResinKUseOf checks page split first.
void PageSplitClicked(HWND page, const SideControls& side) {
  for (int id : {side.onlyText, side.all, side.withYmc}) {
    SetChecked(page, id, false);
    EnableItem(page, id, false);
  }
}

// Returns TRUE for what it handles and FALSE to leave other notifications to the default handling.
// Dialog buttons are checked first, then the mode combos, which act only on CBN_SELCHANGE. All
// other controls act only on BN_CLICKED.
INT_PTR Command(HWND page, SheetContext& context, int id, WORD code) {
  for (const DialogButton& b : kDialogButtons) {
    if (b.button == id) {
      if (code == BN_CLICKED) RunModalDialog(ModuleInstance(), page, b.dialog, b.procedure, context);
      return TRUE;
    }
  }
  if (id == kFront.mode || id == kBack.mode) {
    if (code != CBN_SELCHANGE) return FALSE;
    // A new mode changes which resin K and security erase controls apply to that side, and may
    // change whether the dither and UV buttons are enabled.
    UpdateSideResinK(page, id == kFront.mode ? kFront : kBack);
    UpdateDitherButton(page, true);
    UpdateUvButton(page, true);
    NotifyPageChanged(page);
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (id == kPrint) {
    PrintClicked(page);
  } else if (id == kBothSides) {
    // The flag follows the box, so turning the back side off makes dither and UV depend on the
    // front mode alone.
    const bool on = IsChecked(page, kBothSides);
    ShowBack(page, on);
    UpdateDitherButton(page, on);
    UpdateUvButton(page, on);
  } else if (id == kFront.extraction || id == kBack.extraction) {
    ExtractionClicked(page, id == kFront.extraction ? kFront : kBack);
  } else if (id == kFront.pageSplit || id == kBack.pageSplit) {
    PageSplitClicked(page, id == kFront.pageSplit ? kFront : kBack);
  } else {
    bool known = false;
    for (const auto& [check, button] : kSwitches) {
      if (check == id) {
        EnableItem(page, button, IsChecked(page, check));
        known = true;
      }
    }
    // These clicks change no enabling and only mark the page changed. The ranges count any id that
    // lies numerically between a side's onlyText and rotate.
    const bool onlyNotice = id == kBackFirst || (id >= kFront.onlyText && id <= kFront.rotate) ||
                            (id >= kBack.onlyText && id <= kBack.rotate);
    // An unrecognised click is not handled and does not mark the page changed.
    if (!known && !onlyNotice) return FALSE;
  }
  NotifyPageChanged(page);
  return TRUE;
}

}  // namespace

INT_PTR PrintPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // The page has no step for other messages. RunPageProtocol handles the rest, including help,
  // answered from kHelp.
  static constexpr PageSteps kSteps{kHelp, &Fill, &Refresh, &Leave, &Command};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
