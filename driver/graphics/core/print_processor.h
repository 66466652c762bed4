// Whether the print processor can do what the job leaves to it (N-up, page
// order, copies). When it cannot, the device's stream carries no printable
// card: ProcessorMismatch suppresses every record but the data records.
#pragma once

#include "driver/graphics/core/pdev.h"
#include "driver/settings/devmode_layout.h"
#include "driver/settings/proc_caps.h"

namespace zk::graphics {

// The decision alone: each feature the job's selectors leave to the print
// processor is checked against the processor's capabilities.
bool ProcessorFailsJob(const settings::DriverSettingsRecord& record, const settings::ProcCapsInfo& caps);

// At device creation: no mismatch.
void ResetProcessorCheck(DriverPdev& pdev);

// At surface creation: reads the printer's attributes, port, print processor
// and its capabilities value; a printer that prints directly, takes raw data
// only, prints to "FILE:" or lacks a usable value is not checked.
void CheckPrintProcessor(DriverPdev& pdev);

}  // namespace zk::graphics
