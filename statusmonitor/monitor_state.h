// The program-wide state the printer procedures share: the printer list,
// the selected printer, the last poll's results and the network exchange's
// out-values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "printeraccess/common/result_code.h"

namespace zk::statmon {

enum class ConnectionKind : std::int16_t { kNone = -1, kUsb = 0, kNetwork = 1 };

using Ipv4Bytes = std::array<std::uint8_t, 4>;

struct PrinterEntry {
  std::u16string displayName;
  bool isNetwork = false;
  std::int32_t usbSlot = 0;
  std::int32_t usbTarget = 0;
  std::u16string netName;
  Ipv4Bytes netAddress{};
  friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};

struct MonitorState {
  // Which printer access libraries were found at start.
  bool usbLibraryPresent = false;
  bool netLibraryPresent = false;

  // The list; printerCount 0 means none is usable and the list is rebuilt at
  // the next poll (the entries stay until then).
  std::vector<PrinterEntry> entries;
  int printerCount = 0;
  int selectedIndex = 0;
  int usbFoundCount = 0;
  int netFoundCount = 0;

  // The selected printer.
  ConnectionKind connection = ConnectionKind::kNone;
  std::int32_t usbSlot = 0;
  std::int32_t usbTarget = 0;
  Ipv4Bytes netAddress{};
  std::u16string selectedName;

  // The last poll.
  ResultCode currentStatus = 0;
  std::int32_t currentCondition = 0;
  int netFailCount = 0;

  // Out-values of the network calls: the printer's sense bytes after -1,
  // the socket error after -2; the last library result.
  std::int32_t netError = 0;
  std::int32_t netLastResult = 0;
  // The last request number the tabs' network procedures used.
  std::uint32_t requestNumber = 0;
};

// The selection rule: entry `index` becomes the selected printer.
void SelectEntry(MonitorState& state, int index);

}  // namespace zk::statmon
