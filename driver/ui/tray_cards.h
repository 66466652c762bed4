// The cards loaded in the printer's two trays, kept as paper-table rows in
// the per-printer value: set from the printer's bidi answers when the printer
// is initialised, and from the spooler's configuration-change notifications.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/printer_name.h"

namespace zk::ui {

inline constexpr int kTray1 = 0;
inline constexpr int kTray2 = 1;

// The paper row of a tray value: the first row whose tray value equals it;
// row 0 when none does, and then nothing is written. Unless `lookupOnly`, the
// row is stored in the tray's field of the printer's value and, once stored,
// the printer is published again (SetPrinterW level 7, DSPRINT_UPDATE).
DWORD SetTrayCard(settings::PrinterName printer, std::int64_t trayValue, int tray, bool lookupOnly);

// Both tray fields from the printer's bidi values of the two tray paths; a
// printer that answers none leaves them.
void QueryTrayCards(settings::PrinterPrivateData& data, settings::PrinterName printer);

// The printer's stored value replaced by the defaults with the trays as the
// printer reports them; the user-mode-driver value for the drivers that need it.
void InitializePrinterData(settings::PrinterName printer);

// Each BIDI_INT value of a tray path (letters in any case) in the
// notification stored as that tray's row.
void OnConfigurationChange(settings::PrinterName printer, std::u16string_view notification);

}  // namespace zk::ui
