// The one-byte printer settings as the printer-settings dialog and the
// laminate page show them: one table of trackbar settings (their controls,
// range and value texts), the radio pairs, the three radio grids with their
// control ids, and the state of each window read from and stored into the
// record. Unchecked settings are stored as 255: the printer keeps its value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/option_lists.h"

namespace zk::ui {

inline constexpr BYTE kPrinterDefault = 255;

// Value texts of a trackbar, by position.
enum class ValueTexts : std::uint8_t { kLevel, kSeconds, kPatchPosition, kTemperature, kSpeed, kFan, kCoolTime };
std::span<const std::u16string> TextsOf(ValueTexts texts);

struct TrackbarSetting {
  BYTE settings::PrinterSettingBytes::*field;
  int check, edit, leftLabel, trackbar, rightLabel;
  ValueTexts texts;
  int uncheckedPosition;  // where the trackbar rests while unchecked
};

// Dialog 136: resin K, UV and special ink 2 levels, cooling time.
std::span<const TrackbarSetting> PrinterTrackbars();
// Page 105: the five values of side A, then the five of side B.
std::span<const TrackbarSetting> LaminateTrackbars();

struct RadioPairSetting {
  BYTE settings::PrinterSettingBytes::*field;
  int check, first, second;  // first stores 0, second 1
};
std::span<const RadioPairSetting> PrinterRadioPairs();

// A radio grid: cell (row, column) is control base + row × 100 + column.
struct Grid {
  int base;
  int rows;
  int columns;
  constexpr int CellId(int row, int column) const { return base + row * 100 + column; }
};
inline constexpr Grid kFrontRetransferGrid{10000, 6, 13};
inline constexpr Grid kBackRetransferGrid{20000, 6, 13};
inline constexpr Grid kBendGrid{30000, 6, 5};
inline constexpr std::array<Grid, 3> kGrids = {kFrontRetransferGrid, kBackRetransferGrid, kBendGrid};

struct GridCell {
  std::size_t grid;  // index in kGrids
  int row;
  int column;
  friend constexpr bool operator==(const GridCell&, const GridCell&) = default;
};
std::optional<GridCell> CellOfControl(int id);

inline constexpr int kRetransferCheck = 4650;
inline constexpr int kBendCheck = 4665;
inline constexpr int kDisableRemedy = 4672;
inline constexpr BYTE kRemedyDisabledTemp = 10;
inline constexpr BYTE kRemedyDisabledSpeed = 4;

struct CheckedValue {
  bool checked = false;
  int position = 0;
  friend constexpr bool operator==(const CheckedValue&, const CheckedValue&) = default;
};

// Dialog 136's controls.
struct PrinterSettingsState {
  std::array<CheckedValue, 4> trackbars{};  // in PrinterTrackbars() order
  std::array<CheckedValue, 2> pairs{};      // position 0 first radio, 1 second
  bool retransfer = false;
  int retransferRow = 3;
  int frontColumn = 12;
  int backColumn = 12;
  bool bend = false;
  bool disableRemedy = true;
  int bendRow = 0;
  int bendColumn = 0;
  friend constexpr bool operator==(const PrinterSettingsState&, const PrinterSettingsState&) = default;
};

PrinterSettingsState OpenPrinterSettings(const settings::PrinterSettingBytes& bytes);
void StorePrinterSettings(const PrinterSettingsState& state, settings::PrinterSettingBytes& bytes);
// A click on a re-transfer cell: both grids share the row; the other grid
// keeps its column.
void SelectRetransferCell(PrinterSettingsState& state, const GridCell& cell);

// Page 105's mode list, in the order shown: option list 2, (name, value).
std::span<const settings::OptionListEntry> LaminateModes();
// Which laminator sides the mode enables: {A, B}.
std::array<bool, 2> LaminateSidesEnabled(BYTE mode);

struct LaminateState {
  int modeIndex = -1;  // in LaminateModes(); −1 none
  std::array<CheckedValue, 10> values{};  // in LaminateTrackbars() order
  friend constexpr bool operator==(const LaminateState&, const LaminateState&) = default;
};
LaminateState OpenLaminate(const settings::PrinterSettingBytes& bytes);
// No selected mode stores 255, the printer's own mode.
void StoreLaminate(const LaminateState& state, settings::PrinterSettingBytes& bytes);

}  // namespace zk::ui
