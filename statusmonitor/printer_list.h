// The printer list: USB printers found by the USB library's scan, network
// printers found by the network library's search, in that order, each with
// the name the combo boxes show.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"

namespace zk::statmon {

inline constexpr int kMaxUsbScanSteps = 16;
inline constexpr std::uint32_t kSearchTimeMs = 3000;
inline constexpr std::size_t kMaxListedNetPrinters = 256;
inline constexpr std::u16string_view kNoPrinterText = u"No Printer";

std::u16string UsbDisplayName(std::int32_t target);
std::u16string NetDisplayName(std::u16string_view netName);

// The network printers of a copied list block (int32 capacity, int32 count,
// then 56-byte records): at most kMaxListedNetPrinters and never past the
// block's bytes. `reportedCount` gets the block's count.
std::vector<PrinterEntry> DecodeNetList(std::span<const std::uint8_t> block, std::int32_t& reportedCount);

enum class ListBuild {
  kBuilt,           // the list is set (it may be empty)
  kLibraryMissing,  // a printer access library could not be bound
  kFailed,          // another error: the list is dropped, the boxes stay
};

// Builds the list into `state` and selects entry 0 (or none).
ListBuild BuildPrinterList(PrinterAccess& access, MonitorState& state);

}  // namespace zk::statmon
