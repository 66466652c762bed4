// The driver's calls to the spooler through a device's printer handle.
#pragma once

#include <optional>
#include <string>

#include "driver/graphics/core/pdev.h"

namespace zk::graphics {

// The printer's name (level 2), at most kPrinterNameChars characters.
std::optional<std::u16string> QueryPrinterName(HANDLE printer);

std::optional<DWORD> QueryPrinterAttributes5(const DriverPdev& pdev);
std::optional<std::u16string> QueryPortName(const DriverPdev& pdev);
std::optional<std::u16string> QueryPrintProcessorName(const DriverPdev& pdev);
// The print processor's capabilities value reads as 16 bytes of level 1.
bool ProcessorCapsValueReadable(const DriverPdev& pdev);
// Fills pdev.procCaps; false (and zeroed) when they cannot be read.
bool ReadProcessorCaps(DriverPdev& pdev);

// The document name the spooler keeps for the device's job (level 1),
// at most kDocumentNameChars characters; empty when the job cannot be read.
std::u16string JobDocumentName(const DriverPdev& pdev);

// Points the device's output buffer at WritePrinter on its printer handle.
void ConnectOutput(DriverPdev& pdev);

}  // namespace zk::graphics
