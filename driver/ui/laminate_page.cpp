// Page 105: the laminate mode and the five values of each laminator side.
// A side the mode leaves out keeps its values, shown disabled.
#include <array>

#include "driver/ui/dialog_controls.h"
#include "driver/ui/laminate_page.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/printer_settings_table.h"
#include "driver/ui/trackbar_rows.h"

namespace zk::ui {

namespace {

using namespace laminate;

constexpr std::array<HelpPair, 21> kHelp{{{kMode, 401},  {5104, 402}, {5107, 402}, {5130, 402}, {5133, 402},
                                          {5109, 403}, {5112, 403}, {5135, 403}, {5138, 403}, {5114, 404},
                                          {5117, 404}, {5140, 404}, {5143, 404}, {5119, 405}, {5122, 405},
                                          {5145, 405}, {5148, 405}, {5124, 406}, {5127, 406}, {5150, 406},
                                          {5153, 406}}};

// Group boxes of side A and side B, in the order LaminateSidesEnabled reports the sides.
constexpr std::array<int, 2> kSideGroups{kSideA, kSideB};

// The enable rule of the mode: a side it uses shows its checks, and each
// value with its check; a side it leaves out is disabled whole.
void ApplyMode(HWND page) {
  // With no mode selected, kPrinterDefault decides which sides are used.
  const auto sides = LaminateSidesEnabled(ComboId(page, kMode, LaminateModes(), kPrinterDefault));
  const auto rows = LaminateTrackbars();
  for (std::size_t side = 0; side < sides.size(); ++side) {
    EnableItem(page, kSideGroups[side], sides[side]);
    for (std::size_t i = side * kRowsPerSide; i < (side + 1) * kRowsPerSide; ++i) {
      EnableItem(page, rows[i].check, sides[side]);
      // A value is editable only while its side is used and its own check box is checked, so rows
      // must be shown before this runs.
      EnableTrackbarValue(page, rows[i], sides[side] && IsChecked(page, rows[i].check));
    }
  }
}

void Show(HWND page, const SheetContext& context) {
  // OpenLaminate turns the stored bytes into a mode index and one value per row, in
  // LaminateTrackbars order.
  const LaminateState state = OpenLaminate(context.working->devmode.printerSettings);
  SetComboSel(page, kMode, state.modeIndex);
  const auto rows = LaminateTrackbars();
  for (std::size_t i = 0; i < rows.size(); ++i) ShowTrackbarRow(page, rows[i], state.values[i]);
  // Runs after every row is shown, so the check boxes it reads already hold the stored state.
  ApplyMode(page);
  ApplyPermission(page, context, kHelp);
}

void Fill(HWND page, SheetContext& context) {
  FillCombo(page, kMode, LaminateModes());
  for (const TrackbarSetting& row : LaminateTrackbars()) SetUpTrackbarRow(page, row);
  Show(page, context);
}

void Refresh(HWND page, SheetContext& context) { Show(page, context); }

INT_PTR Leave(HWND page, SheetContext& context) {
  LaminateState state;
  // Stores the combo's index rather than an id; StoreLaminate maps it back into the settings.
  state.modeIndex = GetComboSel(page, kMode);
  const auto rows = LaminateTrackbars();
  for (std::size_t i = 0; i < rows.size(); ++i) state.values[i] = ReadTrackbarRow(page, rows[i]);
  StoreLaminate(state, context.working->devmode.printerSettings);
  CommitPage(context);
  return Answer(page, FALSE);
}

INT_PTR Command(HWND page, SheetContext&, int id, WORD code) {
  if (id == kMode) {
    if (code != CBN_SELCHANGE) return FALSE;
    ApplyMode(page);
  } else if (const TrackbarSetting* row = RowOfCheck(LaminateTrackbars(), id); row != nullptr && code == BN_CLICKED) {
    EnableTrackbarValue(page, *row, IsChecked(page, id));
  } else {
    return FALSE;
  }
  NotifyPageChanged(page);
  return TRUE;
}

INT_PTR Other(HWND page, SheetContext&, UINT message, WPARAM, LPARAM lParam) {
  // ShowTrackbarMove is false for a scroll that comes from no laminate trackbar, so the page is
  // marked changed only for its own sliders.
  if (message != WM_HSCROLL || !ShowTrackbarMove(page, LaminateTrackbars(), reinterpret_cast<HWND>(lParam))) {
    return FALSE;
  }
  NotifyPageChanged(page);
  return TRUE;
}

}  // namespace

INT_PTR LaminatePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr PageSteps kSteps{kHelp, &Fill, &Refresh, &Leave, &Command, &Other};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
