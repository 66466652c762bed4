/*
 * Holds the tables behind the printer-settings dialog and the laminate page, and converts between
 * the record's one-byte settings and the states those windows show. OpenPrinterSettings and
 * OpenLaminate turn record bytes into states; StorePrinterSettings and StoreLaminate write them
 * back, with 255 standing for an unchecked setting both ways. The order of each trackbar and pair
 * table is the index order of the matching state array. TextsOf serves each row's value labels
 * from one set built on first use.
 */
#include "driver/ui/printer_settings_table.h"

#include <string>
#include <vector>

#include "platform/text/utf.h"

namespace zk::ui {
namespace {

using P = settings::PrinterSettingBytes;

// Builds `count` texts by calling `text` with 0..count−1; the lambdas below capture nothing, so
// they convert to this function pointer.
std::vector<std::u16string> Generate(int count, std::u16string (*text)(int)) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(text(i));
  return texts;
}

// Only positive values get a sign: 2 gives "+2", 0 gives "0", −3 gives "-3".
std::u16string Signed(int value) { return text::Widen((value > 0 ? "+" : "") + std::to_string(value)); }

// Indexed by ValueTexts, so its order must follow the enum. Levels run −3..+5, patch positions
// −7..+7, temperatures 120..200 degC in steps of 5, and speeds 2.0..10.0 mm/s in half steps (i = 3
// gives "3.5 mm/s").
const std::array<std::vector<std::u16string>, 7>& AllTexts() {
  static const std::array<std::vector<std::u16string>, 7> texts = {
      Generate(9, [](int i) { return Signed(i - 3); }),
      Generate(16, [](int i) { return text::Widen(std::to_string(i) + " sec"); }),
      Generate(15, [](int i) { return Signed(i - 7); }),
      Generate(17, [](int i) { return text::Widen(std::to_string(120 + 5 * i) + " degC"); }),
      Generate(17, [](int i) { return text::Widen(std::to_string(2 + i / 2) + (i % 2 ? ".5" : ".0") + " mm/s"); }),
      std::vector<std::u16string>{u"Off", u"Low", u"Half", u"High", u"Full"},
      std::vector<std::u16string>{u"0 sec", u"5 sec", u"7 sec", u"10 sec", u"15 sec", u"20 sec", u"30 sec"},
  };
  return texts;
}

// Position 3 of the level texts is Signed(3 − 3).
constexpr int kLevelRest = 3;  // "0"

// Each row gives its check, edit, left label, trackbar and right label ids. An unchecked cooling
// time rests at 0, "0 sec".
constexpr TrackbarSetting kPrinterTrackbars[] = {
    {&P::kLevel, 4605, 4606, 4607, 4608, 4609, ValueTexts::kLevel, kLevelRest},
    {&P::sp1Level, 4610, 4611, 4612, 4613, 4614, ValueTexts::kLevel, kLevelRest},
    {&P::sp2Level, 4615, 4616, 4617, 4618, 4619, ValueTexts::kLevel, kLevelRest},
    {&P::coolTime, 4635, 4636, 4637, 4638, 4639, ValueTexts::kSeconds, 0},
};

// Side A's row v uses 5104 + 5v.., side B's 5130 + 5v..
constexpr TrackbarSetting LaminateRow(BYTE P::*field, int first, ValueTexts texts) {
  // With first 5104 the row has check 5104, edit 5105 and labels 5106 and 5108 around trackbar
  // 5107. Laminate rows rest at 0 while unchecked.
  return {field, first, first + 1, first + 2, first + 3, first + 4, texts, 0};
}
constexpr TrackbarSetting kLaminateTrackbars[] = {
    LaminateRow(&P::posiA, 5104, ValueTexts::kPatchPosition), LaminateRow(&P::tempA, 5109, ValueTexts::kTemperature),
    LaminateRow(&P::speedA, 5114, ValueTexts::kSpeed),        LaminateRow(&P::fanA, 5119, ValueTexts::kFan),
    LaminateRow(&P::timeA, 5124, ValueTexts::kCoolTime),      LaminateRow(&P::posiB, 5130, ValueTexts::kPatchPosition),
    LaminateRow(&P::tempB, 5135, ValueTexts::kTemperature),   LaminateRow(&P::speedB, 5140, ValueTexts::kSpeed),
    LaminateRow(&P::fanB, 5145, ValueTexts::kFan),            LaminateRow(&P::timeB, 5150, ValueTexts::kCoolTime),
};

constexpr RadioPairSetting kPairs[] = {
    {&P::kFine, 4623, 4624, 4625},
    {&P::mgPrint, 4629, 4630, 4631},
};

// 255 reads as unchecked at the rest position; any other byte is checked at that position, so 5
// gives {true, 5}.
CheckedValue OpenValue(BYTE value, int rest) {
  if (value == kPrinterDefault) return {false, rest};
  return {true, value};
}

// The inverse of OpenValue: a checked position is cut to a byte, and an unchecked value gives 255.
BYTE StoreValue(const CheckedValue& value) {
  return value.checked ? static_cast<BYTE>(value.position) : kPrinterDefault;
}

}  // namespace

std::span<const std::u16string> TextsOf(ValueTexts texts) { return AllTexts()[static_cast<std::size_t>(texts)]; }
std::span<const TrackbarSetting> PrinterTrackbars() { return kPrinterTrackbars; }
std::span<const TrackbarSetting> LaminateTrackbars() { return kLaminateTrackbars; }
std::span<const RadioPairSetting> PrinterRadioPairs() { return kPairs; }
std::span<const settings::OptionListEntry> LaminateModes() {
  return settings::OptionList(settings::kLaminateModeList);
}

// In each grid the id minus the base splits into a row (the hundreds) and a column (the last two
// digits). Id 20512 gives row 105 in grid 0, too many, but row 5, column 12 in grid 1. Ids below
// every base match no grid.
std::optional<GridCell> CellOfControl(int id) {
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    const Grid& grid = kGrids[g];
    const int offset = id - grid.base;
    if (offset < 0) continue;
    const int row = offset / 100;
    const int column = offset % 100;
    if (row < grid.rows && column < grid.columns) return GridCell{g, row, column};
  }
  return std::nullopt;
}

// Pairs: only bytes 0 and 1 count as checked; 255 or any other byte leaves the pair unchecked at
// the first radio.
PrinterSettingsState OpenPrinterSettings(const settings::PrinterSettingBytes& bytes) {
  PrinterSettingsState state;
  for (std::size_t i = 0; i < std::size(kPrinterTrackbars); ++i) {
    state.trackbars[i] = OpenValue(bytes.*kPrinterTrackbars[i].field, kPrinterTrackbars[i].uncheckedPosition);
  }
  for (std::size_t i = 0; i < std::size(kPairs); ++i) {
    const BYTE value = bytes.*kPairs[i].field;
    state.pairs[i] = value == 0 || value == 1 ? CheckedValue{true, value} : CheckedValue{false, 0};
  }
  // With retransfer off, the state keeps its defaults of row 3 and column 12 on both sides.
  if (bytes.rtTemp != kPrinterDefault) {
    state.retransfer = true;
    state.retransferRow = bytes.rtTemp;
    state.frontColumn = bytes.rtSpeedA;
    state.backColumn = bytes.rtSpeedB;
  }
  // Temperature 10 marks a disabled remedy and leaves the bend cell at its defaults. With no bend
  // byte, disableRemedy keeps its default of true.
  if (bytes.cdTemp != kPrinterDefault) {
    state.bend = true;
    state.disableRemedy = bytes.cdTemp == kRemedyDisabledTemp;
    if (!state.disableRemedy) {
      state.bendRow = bytes.cdTemp;
      state.bendColumn = bytes.cdSpeed;
    }
  }
  return state;
}

void StorePrinterSettings(const PrinterSettingsState& state, settings::PrinterSettingBytes& bytes) {
  for (std::size_t i = 0; i < std::size(kPrinterTrackbars); ++i) {
    bytes.*kPrinterTrackbars[i].field = StoreValue(state.trackbars[i]);
  }
  for (std::size_t i = 0; i < std::size(kPairs); ++i) bytes.*kPairs[i].field = StoreValue(state.pairs[i]);
  if (state.retransfer) {
    bytes.rtTemp = static_cast<BYTE>(state.retransferRow);
    bytes.rtSpeedA = static_cast<BYTE>(state.frontColumn);
    bytes.rtSpeedB = static_cast<BYTE>(state.backColumn);
  } else {
    // Off writes 255 into all three bytes; Open reads only the temperature to see retransfer as
    // off.
    bytes.rtTemp = bytes.rtSpeedA = bytes.rtSpeedB = kPrinterDefault;
  }
  if (!state.bend) {
    bytes.cdTemp = bytes.cdSpeed = kPrinterDefault;
  } else if (state.disableRemedy) {
    // A disabled remedy is stored as the fixed pair 10 and 4, not as a cell.
    bytes.cdTemp = kRemedyDisabledTemp;
    bytes.cdSpeed = kRemedyDisabledSpeed;
  } else {
    bytes.cdTemp = static_cast<BYTE>(state.bendRow);
    bytes.cdSpeed = static_cast<BYTE>(state.bendColumn);
  }
}

// For grid index 2 only the row moves; the dialog calls this for the two retransfer grids only.
void SelectRetransferCell(PrinterSettingsState& state, const GridCell& cell) {
  state.retransferRow = cell.row;
  if (cell.grid == 0) state.frontColumn = cell.column;
  if (cell.grid == 1) state.backColumn = cell.column;
}

// Mode 0 enables side A, 1 both sides and 3 side B; 2, 255 and any other value enable neither.
std::array<bool, 2> LaminateSidesEnabled(BYTE mode) {
  switch (mode) {
    case 0: return {true, false};
    case 1: return {true, true};
    case 3: return {false, true};
    default: return {false, false};
  }
}

LaminateState OpenLaminate(const settings::PrinterSettingBytes& bytes) {
  LaminateState state;
  state.modeIndex = settings::FindIdIndex(LaminateModes(), bytes.laminateMode);
  for (std::size_t i = 0; i < std::size(kLaminateTrackbars); ++i) {
    state.values[i] = OpenValue(bytes.*kLaminateTrackbars[i].field, 0);
  }
  return state;
}

void StoreLaminate(const LaminateState& state, settings::PrinterSettingBytes& bytes) {
  // Starts at 255 so that, with no mode selected, the printer's own mode is stored.
  DWORD mode = kPrinterDefault;
  settings::IdAt(LaminateModes(), state.modeIndex, mode);
  bytes.laminateMode = static_cast<BYTE>(mode);
  for (std::size_t i = 0; i < std::size(kLaminateTrackbars); ++i) {
    bytes.*kLaminateTrackbars[i].field = StoreValue(state.values[i]);
  }
}

}  // namespace zk::ui
