// The payloads the driver builds from the job's settings: the job-start
// parameters and the printer-settings items.
#pragma once

#include <vector>

#include "spoolstream/spool_record.h"
#include "driver/settings/devmode_layout.h"

namespace zk::graphics {

spool::JobParameters MakeJobParameters(const settings::PrivateDevmode& devmode);

// The items of REC_PRINTER_SETTINGS in the order written; a setting byte the
// printer keeps its own value for gives no item.
std::vector<spool::PrinterSettingItem> MakePrinterSettingItems(const settings::PrivateDevmode& devmode);

}  // namespace zk::graphics
