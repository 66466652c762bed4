// Dialog 131 "Printing area": the rows of the card that print no ink (or
// SP-Ink2), kept in millimetres in the list the user sees and in dots in a
// hidden twin the record is rebuilt from; and the SP-Ink2 energies.
#include <array>
#include <string>

#include "driver/settings/option_lists.h"
#include "driver/ui/area_rules.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/dialog_protocol.h"
#include "driver/ui/list_view_rows.h"
#include "driver/ui/millimetres.h"
#include "driver/ui/print_dialogs.h"
#include "driver/ui/string_table.h"
#include "platform/text/leading_integer.h"

namespace zk::ui {

namespace {

using namespace area;

// The three energy edits share one help topic.
constexpr std::array<HelpPair, 13> kHelp{{{kList, 1101},
                                          {kAreaX, 1102},
                                          {kAreaY, 1103},
                                          {kAreaWidth, 1104},
                                          {kAreaHeight, 1105},
                                          {kInk, 1106},
                                          {kSide, 1107},
                                          {kAdd, 1108},
                                          {kDelete, 1109},
                                          {kDeleteAll, 1110},
                                          {kEnergy1, 1111},
                                          {kEnergy2, 1111},
                                          {kEnergy3, 1111}}};

// Place edits in X, Y, width, height order, matching the `typed` array and CheckAreaRow's
// arguments.
constexpr std::array<int, 4> kPlace{kAreaX, kAreaY, kAreaWidth, kAreaHeight};
constexpr std::array<std::pair<int, int>, 3> kEnergies{
    {{kEnergy1, kEnergySpin1}, {kEnergy2, kEnergySpin2}, {kEnergy3, kEnergySpin3}}};
// Five characters, enough for a text like "12.34".
constexpr int kMillimetreChars = 5;
constexpr int kEnergyChars = 3;
constexpr int kMinEnergy = 1;
constexpr int kMaxEnergy = 255;
// Each place edit starts with this text after Fill.
constexpr char16_t kZero[] = u"0.00";

// Columns after the empty first one.
constexpr int kInkColumn = 5;
constexpr int kSideColumn = 6;
// String ids for list columns 1 to 6, in column order; column 0 has no title.
constexpr std::array<int, 6> kColumnTexts{411, 412, 413, 414, 416, 415};
constexpr int kColumnWidth = 45;

// Column 0 is empty with the given width, and the six titled columns are each 45 wide. `texts`
// keeps the loaded strings alive for the SetUpList call.
void SetUpAreaList(HWND dialog, int id, int firstWidth) {
  std::array<std::u16string, kColumnTexts.size()> texts;
  std::array<ListColumn, kColumnTexts.size() + 1> columns{};
  columns[0] = {u"", firstWidth};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = LoadText(kColumnTexts[i]);
    columns[i + 1] = {texts[i], kColumnWidth};
  }
  SetUpList(dialog, id, columns, false);
}

std::u16string Number(std::int64_t value) { return FormatText("%lld", static_cast<long long>(value)); }

// One row into both lists: `shown` in hundredths of a millimetre, `dots`
// the same place in dots.
void AppendArea(HWND dialog, const std::array<std::int64_t, 4>& shown, const std::array<std::int64_t, 4>& dots,
                std::int32_t ink, std::int32_t side) {
  // Column 0 stays empty in both lists; columns 1 to 4 hold X, Y, width and height.
  std::array<std::u16string, 7> visible{u""};
  std::array<std::u16string, 7> hidden{u""};
  for (std::size_t i = 0; i < 4; ++i) {
    // The visible list shows formatted hundredths, while the hidden one stores plain dot integers.
    // Ok and UpdateButtons parse those integers back with ParseInt, with no unit conversion.
    visible[i + 1] = FormatHundredths(shown[i]);
    hidden[i + 1] = Number(dots[i]);
  }
  visible[kInkColumn] = hidden[kInkColumn] = Number(ink);
  visible[kSideColumn] = hidden[kSideColumn] = Number(side);
  // Rows are appended to both lists together so that row i is the same area in each; Delete relies
  // on this.
  AppendRow(dialog, kList, visible);
  AppendRow(dialog, kDotList, hidden);
}

// The ink or side the combo box shows; 0 with none.
std::int32_t Chosen(HWND dialog, int combo, std::span<const settings::OptionListEntry> list) {
  return ComboId<std::int32_t>(dialog, combo, list, 0);
}

void UpdateButtons(HWND dialog, const SheetContext& context) {
  std::vector<AreaListRow> rows;
  // Ink and side are read from the hidden list, where they are plain integers identical to the
  // visible ones.
  for (int row = 0, n = RowCount(dialog, kDotList); row < n; ++row) {
    rows.push_back({ParseInt(CellText(dialog, kDotList, row, kInkColumn)),
                    ParseInt(CellText(dialog, kDotList, row, kSideColumn))});
  }
  // The per-side SP-Ink2 limit comes from the working record's job.areaRectLimit.
  const ListButtons on = AreaButtons(rows, Chosen(dialog, kInk, settings::InkList()),
                                     Chosen(dialog, kSide, settings::SideList()),
                                     context.working->devmode.job.areaRectLimit);
  EnableItem(dialog, kAdd, on.add);
  EnableItem(dialog, kDelete, on.remove);
  EnableItem(dialog, kDeleteAll, on.removeAll);
}

void Fill(HWND dialog, SheetContext& context) {
  const auto& area = context.working->devmode.area;
  SetUpAreaList(dialog, kList, 10);
  SetUpAreaList(dialog, kDotList, 20);
  // The dot list is built like the visible one but never shown; Ok rebuilds the record from it.
  ShowWindow(GetDlgItem(dialog, kDotList), SW_HIDE);
  for (const settings::PrintAreaRect& rect : area.rects) {
    // Slots with rectValid 0 are skipped, so the lists hold only the valid rects, in record order,
    // with gaps closed up.
    if (rect.rectValid == 0) continue;
    const std::array<std::int64_t, 4> dots{rect.x, rect.y, rect.width, rect.height};
    std::array<std::int64_t, 4> shown{};
    // The millimetre view is derived from the stored dots, so a reopened dialog shows the dots
    // converted back.
    for (std::size_t i = 0; i < 4; ++i) shown[i] = HundredthsFromDots(dots[i]);
    AppendArea(dialog, shown, dots, rect.rectInk, rect.rectSide);
  }
  for (int id : kPlace) {
    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, kMillimetreChars, 0);
    SetItemText(dialog, id, kZero);
  }
  FillCombo(dialog, kInk, settings::InkList());
  FillCombo(dialog, kSide, settings::SideList());
  // Both combos start on their first entry, which UpdateButtons then uses for the SP-Ink2 count.
  SetComboSel(dialog, kInk, 0);
  SetComboSel(dialog, kSide, 0);
  for (std::size_t i = 0; i < kEnergies.size(); ++i) {
    const auto [edit, spin] = kEnergies[i];
    SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, kEnergyChars, 0);
    // The spin is paired with its edit, limited to 1..255 in decimal, and positioned at the
    // record's energy. The edit text is set separately on the next lines.
    SendDlgItemMessageW(dialog, spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, edit)), 0);
    SendDlgItemMessageW(dialog, spin, UDM_SETRANGE32, kMinEnergy, kMaxEnergy);
    SendDlgItemMessageW(dialog, spin, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, spin, UDM_SETPOS32, 0, static_cast<LPARAM>(area.levelA1[i]));
    SetItemInt(dialog, edit, static_cast<LONG>(area.levelA1[i]));
  }
  // Sets the initial button state from the loaded rows and the combos' first entries.
  UpdateButtons(dialog, context);
}

// "Add": the typed place checked against the record's card.
INT_PTR Add(HWND dialog, SheetContext& context) {
  std::array<std::int64_t, 4> typed{};
  // The typed texts are read as hundredths of a millimetre.
  for (std::size_t i = 0; i < kPlace.size(); ++i) typed[i] = MillimetreHundredths(GetItemText(dialog, kPlace[i]));
  const CardHundredths card = CardBounds(context.working->devmode.job.cardId);
  // A refused row appends nothing; KeepPage reports the message and puts the focus on the failing
  // edit.
  if (const auto refusal = CheckAreaRow(typed[0], typed[1], typed[2], typed[3], card)) {
    return KeepPage(dialog, context, refusal->message, refusal->focus);
  }
  std::array<std::int64_t, 4> dots{};
  // The visible row shows the hundredths as typed, while the hidden row gets them converted to
  // dots.
  for (std::size_t i = 0; i < 4; ++i) dots[i] = DotsFromHundredths(typed[i]);
  AppendArea(dialog, typed, dots, Chosen(dialog, kInk, settings::InkList()),
             Chosen(dialog, kSide, settings::SideList()));
  UpdateButtons(dialog, context);
  return TRUE;
}

INT_PTR Command(HWND dialog, SheetContext& context, int id, WORD code) {
  // Changing the ink or side changes the SP-Ink2 count, so Add is re-evaluated. Combo
  // notifications are always reported as handled.
  if (id == kInk || id == kSide) {
    if (code == CBN_SELCHANGE) UpdateButtons(dialog, context);
    return TRUE;
  }
  // Other notifications, from controls other than the combos, are reported as unhandled.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kAdd:
      return Add(dialog, context);
    case kDelete:
      // The selection is taken from the visible list and the same index is removed from the hidden
      // one, keeping the two aligned. With no selection, nothing is deleted but the buttons are
      // still refreshed.
      if (const int row = SelectedRow(dialog, kList); row >= 0) {
        DeleteRow(dialog, kList, row);
        DeleteRow(dialog, kDotList, row);
      }
      UpdateButtons(dialog, context);
      return TRUE;
    case kDeleteAll:
      DeleteAllRows(dialog, kList);
      DeleteAllRows(dialog, kDotList);
      UpdateButtons(dialog, context);
      return TRUE;
    default:
      return FALSE;
  }
}

bool Ok(HWND dialog, SheetContext& context) {
  std::array<std::u16string, 3> energy;
  for (std::size_t i = 0; i < energy.size(); ++i) energy[i] = GetItemText(dialog, kEnergies[i].first);
  // The energies are checked before anything is written, so a refusal leaves the working record
  // unchanged.
  if (const auto refusal = CheckEnergies(energy[0], energy[1], energy[2])) {
    KeepPage(dialog, context, refusal->message, refusal->focus);
    return false;
  }
  auto& area = context.working->devmode.area;
  // No more rows are copied than the record has slots; list rows beyond that are dropped.
  const int rows = std::min<int>(RowCount(dialog, kDotList), static_cast<int>(area.rects.size()));
  for (int row = 0; row < static_cast<int>(area.rects.size()); ++row) {
    settings::PrintAreaRect& rect = area.rects[static_cast<std::size_t>(row)];
    if (row >= rows) {
      // Slots after the last row are cleared, with ink and side set to -1.
      rect = {0, 0, 0, 0, 0, -1, -1};
      continue;
    }
    const auto cell = [&](int column) { return ParseInt(CellText(dialog, kDotList, row, column)); };
    // Each copied row is marked valid and takes its values from the hidden list's dot columns 1 to
    // 6.
    rect = {1, cell(1), cell(2), cell(3), cell(4), cell(kInkColumn), cell(kSideColumn)};
  }
  // Read as the check read them.
  for (std::size_t i = 0; i < energy.size(); ++i) {
    // Because CheckEnergies read unparsable text as 0 and refused it, every text here parses to a
    // value in 1..255, and the fallback is not reached.
    area.levelA1[i] = static_cast<DWORD>(text::LeadingInt32(energy[i]).value_or(kMinEnergy));
  }
  return true;
}

}  // namespace

DialogTemplate AreaDialogTemplate() {
  DialogTemplate dialog = ModalDialogFrame(u"Printing area", 290, 210);
  const DWORD dropList = CBS_DROPDOWNLIST | WS_TABSTOP;
  const auto list = ListWithButtons(kList, 92, kAdd, kDelete, kDeleteAll);
  dialog.items.insert(dialog.items.end(), list.begin(), list.end());
  // The dot list is a copy of the first item ListWithButtons returned, with its own id, so it has
  // the same place and size; Fill hides it.
  DialogItem dots = list.front();
  dots.id = kDotList;
  dialog.items.insert(dialog.items.end(), {
      dots,
      Label(4103, u"X:", 7, 108, 12),
      EditField(kAreaX, 20, 106, 40),
      Label(4104, u"Y:", 70, 108, 12),
      EditField(kAreaY, 83, 106, 40),
      Label(4105, u"W:", 133, 108, 12),
      EditField(kAreaWidth, 146, 106, 40),
      Label(4106, u"H:", 196, 108, 12),
      EditField(kAreaHeight, 209, 106, 40),
      Label(4115, u"(mm)", 254, 108, 24),
      Label(4107, u"Ink:", 7, 128, 20),
      {ControlClass::kComboBox, kInk, u"", dropList, 30, 126, 80, 60},
      Label(4108, u"Side:", 120, 128, 22),
      {ControlClass::kComboBox, kSide, u"", dropList, 146, 126, 80, 60},
      {ControlClass::kButton, 4122, u"SP-Ink2 energy", BS_GROUPBOX, 7, 146, 276, 34},
      Label(4123, u"E1:", 15, 162, 14),
      EditField(kEnergy1, 30, 160, 30),
      {ControlClass::kUpDown, kEnergySpin1, u"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 60, 160, 10, 12},
      Label(4124, u"E2:", 95, 162, 14),
      EditField(kEnergy2, 110, 160, 30),
      {ControlClass::kUpDown, kEnergySpin2, u"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 140, 160, 10, 12},
      Label(4125, u"E3:", 175, 162, 14),
      EditField(kEnergy3, 190, 160, 30),
      {ControlClass::kUpDown, kEnergySpin3, u"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 220, 160, 10, 12},
  });
  return dialog;
}

INT_PTR AreaDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Help pairs, fill, OK and command handlers; the fifth step is left empty.
  static constexpr DialogSteps kSteps{kHelp, &Fill, &Ok, &Command, nullptr};
  return RunDialogProtocol(dialog, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
