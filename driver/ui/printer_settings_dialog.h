// Dialog 136 "Printer settings": the template and the procedure, and the ids
// of its controls beyond those of the settings table.
#pragma once

#include "driver/ui/printer_settings_table.h"
#include "platform/windows/dialogs.h"

namespace zk::ui {

inline constexpr int kPrinterSettingsDialog = 136;

namespace printer_settings {
inline constexpr int kFrontGroup = 4651;
inline constexpr int kBackGroup = 4652;
// The labels of a grid: the speed axis (left, name, right), then the
// temperature axis (top, name, bottom).
inline constexpr int kFrontLabels = 4653;
inline constexpr int kBackLabels = 4659;
inline constexpr int kBendLabels = 4666;
inline constexpr int kLabelsPerGrid = 6;
inline constexpr int kRetransferText = 4673;
inline constexpr int kRetransferHint = 4674;
inline constexpr int kBendText = 4675;
inline constexpr int kBendHint = 4676;
}  // namespace printer_settings

const DialogTemplate& PrinterSettingsTemplate();
INT_PTR PrinterSettingsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zk::ui
