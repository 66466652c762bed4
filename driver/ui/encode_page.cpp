// The Encode page: IC and magnetic encoding, the stripe's coercivity and the
// inline encoder type.
#include <array>

#include "driver/settings/option_lists.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/encode_options.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/page_templates.h"

namespace zk::ui {

namespace {

using namespace encode;

// Passed both to ApplyPermission in Show and to the page protocol's help handling.
constexpr std::array<HelpPair, 11> kHelp{{{3402, 301},
                                          {3403, 302},
                                          {3404, 303},
                                          {3406, 304},
                                          {3407, 305},
                                          {3409, 306},
                                          {3411, 307},
                                          {3412, 308},
                                          {3413, 309},
                                          {3414, 310},
                                          {3416, 311}}};

// Coercivity and inline type only matter for magnetic encoding, so their labels and combos follow
// its box.
void FollowMagnetic(HWND page) {
  const bool on = IsChecked(page, kMagnetic);
  for (int id : {kCoercivityLabel, kCoercivity, kInlineLabel, kInline}) EnableItem(page, id, on);
}

// A "turn over" box is usable only while one of its encodings is chosen.
void FollowTurnOver(HWND page, int turnOver, bool usable) {
  // Unchecking a box before disabling it keeps a greyed-out turn-over from being read as chosen in
  // Leave.
  if (!usable) SetChecked(page, turnOver, false);
  EnableItem(page, turnOver, usable);
}

void Show(HWND page, const SheetContext& context) {
  const auto& dm = context.working->devmode;
  // An icOption outside the six known values shows every IC box clear.
  const IcChoice ic = IcChoiceOf(dm.job.icOption);
  SetChecked(page, kNonContactIc, ic.nonContact);
  SetChecked(page, kContactIc, ic.contact);
  SetChecked(page, kTurnAfterIc, ic.turnOver);
  const MagneticChoice magnetic = MagneticChoiceOf(dm.job.magneticOption);
  SetChecked(page, kMagnetic, magnetic.encode);
  SetChecked(page, kTurnAfterMagnetic, magnetic.turnOver);
  SetComboSel(page, kCoercivity, settings::FindOptionIndex(settings::kCoercivityList, dm.printerSettings.coercivity));
  SetComboSel(page, kInline, settings::FindOptionIndex(settings::kInlineTypeList, dm.printerSettings.inlineType));
  // The turn-over rules run only with permission; ApplyPermission comes last in either case.
  if (context.permission) {
    FollowTurnOver(page, kTurnAfterIc, ic.nonContact || ic.contact);
    FollowTurnOver(page, kTurnAfterMagnetic, magnetic.encode);
  }
  FollowMagnetic(page);
  ApplyPermission(page, context, kHelp);
}

INT_PTR Leave(HWND page, SheetContext& context) {
  auto& dm = context.working->devmode;
  // For example, both IC kinds with turn-over give 32 + 16 + 1 = 49; turn-over alone gives 0.
  dm.job.icOption = IcOptionOf({IsChecked(page, kNonContactIc), IsChecked(page, kContactIc), IsChecked(page, kTurnAfterIc)});
  dm.job.magneticOption = MagneticOptionOf({IsChecked(page, kMagnetic), IsChecked(page, kTurnAfterMagnetic)});
  auto& bytes = dm.printerSettings;
  // With no row selected, ComboId returns the current byte, so an unselected combo leaves the
  // setting as it was.
  bytes.inlineType = ComboId(page, kInline, settings::OptionList(settings::kInlineTypeList), bytes.inlineType);
  bytes.coercivity = ComboId(page, kCoercivity, settings::OptionList(settings::kCoercivityList), bytes.coercivity);
  CommitPage(context);
  return Answer(page, FALSE);
}

void Fill(HWND page, SheetContext& context) {
  FillCombo(page, kCoercivity, settings::OptionList(settings::kCoercivityList));
  FillCombo(page, kInline, settings::OptionList(settings::kInlineTypeList));
  Show(page, context);
}

void Refresh(HWND page, SheetContext& context) {
  if (context.permission) {
    // Turns the three main check boxes back on before Show re-applies the turn-over and magnetic
    // rules.
    for (int id : {kNonContactIc, kContactIc, kMagnetic}) EnableItem(page, id, true);
  }
  Show(page, context);
}

INT_PTR Command(HWND page, SheetContext&, int id, WORD code) {
  switch (id) {
    case kNonContactIc:
    case kContactIc:
      if (code != BN_CLICKED) return FALSE;
      FollowTurnOver(page, kTurnAfterIc, IsChecked(page, kNonContactIc) || IsChecked(page, kContactIc));
      break;
    case kMagnetic:
      if (code != BN_CLICKED) return FALSE;
      FollowTurnOver(page, kTurnAfterMagnetic, IsChecked(page, kMagnetic));
      FollowMagnetic(page);
      break;
    // These controls change no other control's state; they only mark the page changed below.
    case kTurnAfterIc:
    case kTurnAfterMagnetic:
      if (code != BN_CLICKED) return FALSE;
      break;
    case kCoercivity:
    case kInline:
      if (code != CBN_SELCHANGE) return FALSE;
      break;
    default:
      return FALSE;
  }
  // Reached only for a handled click or selection change, so other notifications never mark the
  // page changed.
  NotifyPageChanged(page);
  return TRUE;
}

}  // namespace

INT_PTR EncodePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr PageSteps kSteps{kHelp, &Fill, &Refresh, &Leave, &Command};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
