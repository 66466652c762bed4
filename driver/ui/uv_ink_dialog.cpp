// Dialog 135: how the UV panel of each side is built, the colour never
// printed, the MAC-address mark, the overlay bitmaps and the film panels.
// The rules (modes, colour checks, the bitmaps' place) are uv_rules'; this
// is their windows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/settings/option_lists.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/dialog_protocol.h"
#include "driver/ui/list_view_rows.h"
#include "driver/ui/millimetres.h"
#include "driver/ui/string_table.h"
#include "driver/ui/uv_ink_dialog.h"
#include "platform/text/fixed_field.h"
#include "platform/windows/colour_dialog.h"
#include "platform/windows/owner_draw.h"

namespace zk::ui {

namespace {

using namespace uv_ink;

// Control id and help id pairs handed to the dialog protocol through kSteps. Several controls
// share one help id.
constexpr std::array<HelpPair, 27> kHelp{{{4502, 1501}, {4504, 1502}, {4508, 1502}, {4509, 1503}, {4503, 1504},
                                          {4518, 1501}, {4520, 1502}, {4524, 1502}, {4525, 1503}, {4519, 1504},
                                          {4510, 1505}, {4514, 1505}, {4526, 1505}, {4530, 1505}, {4516, 1506},
                                          {4532, 1506}, {4534, 1507}, {4537, 1508}, {4539, 1509}, {4540, 1500},
                                          {4544, 1511}, {4545, 1512}, {4546, 1513}, {4549, 1514}, {4550, 1515},
                                          {4551, 1516}, {4553, 1517}}};

// The list may hold no more rows than the devmode has overlay entries, so Ok can store every row.
constexpr std::size_t kMaxRows = settings::kOverlayEntries;
constexpr int kCoordinateChars = 5;
// The name edit accepts 30 characters. Add separately trims what it reads to kOverlayNameChars -
// 1.
constexpr int kNameEditChars = 30;
// The side preselected in the side combo, and the side Add uses when the combo has no selection.
constexpr DWORD kFrontSide = 1;

// Visible list: an untitled 1-pixel column, then name, file, x, y (mm), side.
enum VisibleColumn { kNameColumn = 1, kFileColumn, kXColumn, kYColumn, kSideColumn };
// Hidden list: an untitled column, then x, y (dots), side.
enum DotsColumn { kXDots = 1, kYDots, kSideDots };

// Index 0 is the front and index 1 the back, the same order SideOf uses.
constexpr std::array<const SideControls*, 2> kSides{&kFront, &kBack};

// Index 0 gives the front settings; any other index gives the back.
settings::SideSettings& SideOf(SheetContext& context, std::size_t side) {
  return side == 0 ? context.working->devmode.front : context.working->devmode.back;
}

// The two radios are always set opposite. Text and File are enabled only under extraction, but
// their checks are set as given. The text colour display and its chooser follow the Text check
// alone.
void SetExtractionControls(HWND dialog, const SideControls& s, bool extraction, bool text, bool file) {
  SetChecked(dialog, s.extraction, extraction);
  SetChecked(dialog, s.pageSplit, !extraction);
  EnableItem(dialog, s.text, extraction);
  EnableItem(dialog, s.file, extraction);
  SetChecked(dialog, s.text, text);
  SetChecked(dialog, s.file, file);
  EnableItem(dialog, s.textShown, text);
  EnableItem(dialog, s.textChoose, text);
}

// The list buttons as the rows allow, all off with the file group (a row
// comes or goes only through them, so while it is on).
void UpdateListButtons(HWND dialog, bool enable = true) {
  // Add stays enabled only below kMaxRows; Delete and Delete All need at least one row.
  const int rows = RowCount(dialog, kList);
  EnableItem(dialog, kAdd, enable && rows < static_cast<int>(kMaxRows));
  EnableItem(dialog, kDelete, enable && rows > 0);
  EnableItem(dialog, kDeleteAll, enable && rows > 0);
}

// The buttons go through UpdateListButtons, so even with the group enabled, Add and the delete
// buttons still follow the row count.
void EnableFileInformation(HWND dialog, bool enable) {
  for (int id : {kFileGroup, kList, kNameLabel, kName, kFileLabel, kFile, kSelect, kXLabel, kYLabel, kSideLabel, kX,
                 kY, kSide, kXUnit, kYUnit}) {
    EnableItem(dialog, id, enable);
  }
  UpdateListButtons(dialog, enable);
}

// The file group is on while either side extracts from files.
void ApplyFileRule(HWND dialog) {
  EnableFileInformation(dialog, FileInformationEnabled(IsChecked(dialog, kFront.file), IsChecked(dialog, kBack.file)));
}

// The hidden edit keeps the decimal word and the visible edit its channel text. For example, 255
// shows as "255" and "R:255 G:0 B:0".
void ShowColour(HWND dialog, int value, int shown, std::uint32_t colour) {
  SetItemText(dialog, value, FormatText("%u", colour));
  SetItemText(dialog, shown, ColourText(colour));
}

// The whole 32-bit word the hidden edit keeps: a record's colour with high
// bits set comes back as it was, not cut at the signed range.
std::uint32_t ColourOf(HWND dialog, int value) {
  // Reading stops at the first non-digit, so empty text gives 0. Each step is capped at
  // UINT32_MAX, so "4294967296" reads as 4294967295 instead of wrapping.
  std::uint64_t colour = 0;
  for (char16_t c : GetItemText(dialog, value)) {
    if (c < u'0' || c > u'9') break;
    colour = std::min<std::uint64_t>(colour * 10 + static_cast<std::uint64_t>(c - u'0'), UINT32_MAX);
  }
  return static_cast<std::uint32_t>(colour);
}

// Selects the option list's row holding `id`; none when no row does.
void SelectOption(HWND dialog, int combo, int list, DWORD id) {
  SetComboSel(dialog, combo, settings::FindOptionIndex(list, id));
}

// The selected row's id into `id`; left as it is with no selection.
template <typename T>
void ReadOption(HWND dialog, int combo, int list, T& id) {
  id = ComboId(dialog, combo, settings::OptionList(list), id);
}

// One row is appended to each list at the same index. The visible list holds the millimetre text
// and the hidden list the dots. Ok takes name, file and side from the first and x and y from the
// second, so both lists must stay aligned.
void AddRows(HWND dialog, const std::u16string& name, const std::u16string& path, std::int64_t xDots,
             std::int64_t yDots, std::u16string_view xShown, std::u16string_view yShown, LONG side) {
  const std::u16string sideText = FormatText("%ld", static_cast<long>(side));
  const std::array<std::u16string, 6> visible{u"", name, path, std::u16string(xShown), std::u16string(yShown), sideText};
  AppendRow(dialog, kList, visible);
  const std::array<std::u16string, 4> dots{u"", FormatText("%lld", static_cast<long long>(xDots)),
                                           FormatText("%lld", static_cast<long long>(yDots)), sideText};
  AppendRow(dialog, kDots, dots);
}

// Entries whose overlayUsed is 0 are skipped, so the rows come out packed in entry order. Stored
// dots are shown as hundredths of a millimetre.
void FillOverlayLists(HWND dialog, const settings::PrivateDevmode& dm) {
  const std::u16string name = LoadText(661), file = LoadText(662), x = LoadText(663), y = LoadText(664),
                       side = LoadText(665);
  // The first column is 1 pixel wide, so it takes the empty first cell out of sight.
  const std::array<ListColumn, 6> visible{{{u"", 1}, {name, 70}, {file, 180}, {x, 45}, {y, 45}, {side, 40}}};
  SetUpList(dialog, kList, visible);
  const std::array<ListColumn, 4> dots{{{u"", 20}, {x, 45}, {y, 45}, {side, 45}}};
  SetUpList(dialog, kDots, dots);
  for (const settings::OverlayFileEntry& entry : dm.overlay.entries) {
    if (entry.overlayUsed == 0) continue;
    AddRows(dialog, std::u16string(text::FieldText(entry.overlayName)), std::u16string(text::FieldText(entry.overlayFile)),
            entry.overlayX, entry.overlayY, FormatHundredths(HundredthsFromDots(entry.overlayX)),
            FormatHundredths(HundredthsFromDots(entry.overlayY)), entry.overlaySide);
  }
}

// Each side's mode byte is decoded into its checks, and both hidden colour edits are hidden before
// their values are set. The lists are filled before EnableFileInformation, so the button state
// counts the loaded rows.
void Fill(HWND dialog, SheetContext& context) {
  const auto& dm = context.working->devmode;
  bool fileExtraction = false;
  for (std::size_t i = 0; i < kSides.size(); ++i) {
    const SideControls& s = *kSides[i];
    const settings::SideSettings& side = SideOf(context, i);
    const UvChoice choice = DecodeUvMode(side.uvMode);
    SetExtractionControls(dialog, s, choice.extraction, choice.text, choice.file);
    // The file group starts enabled if either side extracts from files.
    fileExtraction = fileExtraction || choice.file;
    ShowWindow(GetDlgItem(dialog, s.textValue), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, s.noPrintValue), SW_HIDE);
    ShowColour(dialog, s.textValue, s.textShown, side.uvTextColor);
    ShowColour(dialog, s.noPrintValue, s.noPrintShown, side.noPrintColor);
    FillCombo(dialog, s.mac, settings::OptionList(settings::kMacAddressPositionList));
    SelectOption(dialog, s.mac, settings::kMacAddressPositionList, side.macAddressPosition);
  }
  FillCombo(dialog, kSide, settings::OptionList(settings::kOverlaySideList));
  SelectOption(dialog, kSide, settings::kOverlaySideList, kFrontSide);
  FillCombo(dialog, kFilmPanels, settings::OptionList(settings::kUvFilmPanelList));
  SelectOption(dialog, kFilmPanels, settings::kUvFilmPanelList, dm.overlay.uvFilmPanels);
  // Both coordinate edits take at most 5 characters and start at "0.00".
  for (int id : {kX, kY}) {
    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, kCoordinateChars, 0);
    SetItemText(dialog, id, u"0.00");
  }
  SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, kNameEditChars, 0);
  ShowWindow(GetDlgItem(dialog, kDots), SW_HIDE);
  FillOverlayLists(dialog, dm);
  EnableFileInformation(dialog, fileExtraction);
}

// The text colours are checked first, and a refusal keeps the page and stores nothing. Each side's
// mode comes from the checks, with extraction meaning "page split not checked". Every overlay
// entry is then rebuilt from the list.
bool Ok(HWND dialog, SheetContext& context) {
  if (const auto refusal = CheckTextColours(IsChecked(dialog, kFront.text), ColourOf(dialog, kFront.textValue),
                                            IsChecked(dialog, kBack.text), ColourOf(dialog, kBack.textValue))) {
    KeepPage(dialog, context, refusal->message, refusal->focus);
    return false;
  }
  auto& dm = context.working->devmode;
  for (std::size_t i = 0; i < kSides.size(); ++i) {
    const SideControls& s = *kSides[i];
    settings::SideSettings& side = SideOf(context, i);
    side.uvMode = EncodeUvMode({!IsChecked(dialog, s.pageSplit), IsChecked(dialog, s.text), IsChecked(dialog, s.file)});
    side.uvTextColor = ColourOf(dialog, s.textValue);
    side.noPrintColor = ColourOf(dialog, s.noPrintValue);
    ReadOption(dialog, s.mac, settings::kMacAddressPositionList, side.macAddressPosition);
  }
  ReadOption(dialog, kFilmPanels, settings::kUvFilmPanelList, dm.overlay.uvFilmPanels);
  // The row count is capped at kMaxRows so that no index passes the entries array.
  const int rows = std::min(RowCount(dialog, kList), static_cast<int>(kMaxRows));
  for (std::size_t n = 0; n < kMaxRows; ++n) {
    settings::OverlayFileEntry& entry = dm.overlay.entries[n];
    // Each entry is cleared first, so a row deleted in the dialog leaves no stale entry behind it.
    entry = {};
    if (static_cast<int>(n) >= rows) continue;
    const int row = static_cast<int>(n);
    entry.overlayUsed = 1;
    text::CopyToField(entry.overlayName, CellText(dialog, kList, row, kNameColumn));
    text::CopyToField(entry.overlayFile, CellText(dialog, kList, row, kFileColumn));
    // Coordinates come from the hidden dots list, so stored values are kept exactly as they were
    // and not re-parsed from millimetre text.
    entry.overlayX = ParseInt(CellText(dialog, kDots, row, kXDots));
    entry.overlayY = ParseInt(CellText(dialog, kDots, row, kYDots));
    entry.overlaySide = ParseInt(CellText(dialog, kList, row, kSideColumn));
  }
  return true;
}

// The custom colours start at zero on every call. A cancelled dialog leaves the hidden value and
// its text unchanged.
void ChooseColour(HWND dialog, int value, int shown) {
  std::array<COLORREF, kCustomColourCount> custom{};
  CHOOSECOLORW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = dialog;
  request.lpCustColors = custom.data();
  request.Flags = CC_FULLOPEN;
  if (!ChooseColorW(&request)) return;
  ShowColour(dialog, value, shown, request.rgbResult);
}

// The name is trimmed before the duplicate check, and the listed names are gathered from the
// visible list. Coordinates are checked against the card of the working job. A refusal keeps the
// page and adds nothing. After adding, Add is disabled once the list reaches kMaxRows.
void Add(HWND dialog, const SheetContext& context) {
  // At most 31 characters of the name are read.
  const std::u16string name = GetItemText(dialog, kName).substr(0, settings::kOverlayNameChars - 1);
  const std::u16string path = GetItemText(dialog, kFile);
  const std::int64_t x = MillimetreHundredths(GetItemText(dialog, kX));
  const std::int64_t y = MillimetreHundredths(GetItemText(dialog, kY));
  std::vector<std::u16string> listed;
  for (int row = 0; row < RowCount(dialog, kList); ++row) listed.push_back(CellText(dialog, kList, row, kNameColumn));
  const CardHundredths card = CardBounds(context.working->devmode.job.cardId);
  if (const auto refusal = CheckOverlayAdd(name, path, x, y, listed, card)) {
    KeepPage(dialog, context, refusal->message, refusal->focus);
    return;
  }
  DWORD side = kFrontSide;
  ReadOption(dialog, kSide, settings::kOverlaySideList, side);
  AddRows(dialog, name, path, DotsFromHundredths(x), DotsFromHundredths(y), FormatHundredths(x), FormatHundredths(y),
          static_cast<LONG>(side));
  UpdateListButtons(dialog);
}

// Only clicks are handled. Each side's controls are tried in turn, and continue moves on to the
// back side when the front did not match. Shared buttons come last, and unknown ids return FALSE.
INT_PTR Command(HWND dialog, SheetContext& context, int id, WORD code) {
  if (code != BN_CLICKED) return FALSE;
  for (const SideControls* s : kSides) {
    if (id == s->extraction) {
      // Extraction keeps the current Text and File checks, so the file rule needs no new check
      // here.
      SetExtractionControls(dialog, *s, true, IsChecked(dialog, s->text), IsChecked(dialog, s->file));
    } else if (id == s->pageSplit) {
      // Page split clears File, so the file group may have to turn off and is checked again.
      SetExtractionControls(dialog, *s, false, false, false);
      ApplyFileRule(dialog);
    } else if (id == s->file) {
      ApplyFileRule(dialog);
    } else if (id == s->text) {
      EnableItem(dialog, s->textShown, IsChecked(dialog, id));
      EnableItem(dialog, s->textChoose, IsChecked(dialog, id));
    } else if (id == s->textChoose) {
      ChooseColour(dialog, s->textValue, s->textShown);
    } else if (id == s->noPrintChoose) {
      ChooseColour(dialog, s->noPrintValue, s->noPrintShown);
    } else {
      continue;
    }
    return TRUE;
  }
  switch (id) {
    case kSelect:
      ChooseExistingFile(dialog, kFile, u"BMP files (*.bmp)\0*.bmp\0");
      return TRUE;
    case kAdd:
      Add(dialog, context);
      return TRUE;
    case kDelete: {
      // The selection is read once, and the row is deleted at that index from the hidden list and
      // then the visible one, so the two lists stay aligned.
      const int row = SelectedRow(dialog, kList);
      DeleteRow(dialog, kDots, row);
      DeleteRow(dialog, kList, row);
      UpdateListButtons(dialog);
      return TRUE;
    }
    case kDeleteAll:
      DeleteAllRows(dialog, kDots);
      DeleteAllRows(dialog, kList);
      UpdateListButtons(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

// Each swatch filled with the colour of its hidden edit.
bool DrawSwatch(HWND dialog, const DRAWITEMSTRUCT& item) {
  for (const SideControls* s : kSides) {
    for (const auto& [swatch, value] : {std::pair{s->textSwatch, s->textValue}, std::pair{s->noPrintSwatch, s->noPrintValue}}) {
      // Owner-drawn controls other than the four swatches return false, so their message is left
      // unhandled.
      if (static_cast<int>(item.CtlID) != swatch) continue;
      // The brush is deleted right after filling, so each paint leaves no GDI object behind.
      HBRUSH brush = CreateSolidBrush(ColourOf(dialog, value));
      FillRect(item.hDC, &item.rcItem, brush);
      DeleteObject(brush);
      return true;
    }
  }
  return false;
}

INT_PTR Other(HWND dialog, SheetContext&, UINT message, WPARAM, LPARAM lParam) {
  // Only WM_DRAWITEM with a structure pointer is handled; every other message returns FALSE.
  if (message != WM_DRAWITEM || lParam == 0) return FALSE;
  return DrawSwatch(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
}

}  // namespace

// The steps table is built once and passed with every message to RunDialogProtocol.
INT_PTR UvInkDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr DialogSteps kSteps{kHelp, &Fill, &Ok, &Command, &Other};
  return RunDialogProtocol(dialog, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
