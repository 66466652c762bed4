// The transfer between the settings record and the selected printer: what
// each tab reads when it comes to the front and writes when it is applied,
// over USB through mode pages, the counter log page, the INQUIRY data and
// buffers, or over the network through the tabs' own procedures. Every
// procedure returns 0 at once, touching nothing, when there is no printer.
// A library that cannot be bound throws as PrinterAccess does, except in
// TabRead, which skips that read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "printeraccess/common/result_code.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"
#include "statusmonitor/settings_record.h"

namespace zk::statmon {

inline constexpr std::size_t kTabCount = form::kTabCaptions.size();

// What a transfer works on.
struct Transfer {
  PrinterAccess& access;
  MonitorState& state;
  PrinterValues& values;
};

// A tab's own procedure: a network read or write, or a further USB read.
using TabProcedure = std::int32_t (*)(const Transfer&);

// The procedures the tabs provide, by tab; an empty one does nothing.
struct TabProcedures {
  std::array<TabProcedure, kTabCount> netRead{};
  std::array<TabProcedure, kTabCount> netWrite{};
  TabProcedure usbIpsecModeRead = nullptr;  // printer-selection tab
};

// The program's procedures (tab_procedures.cpp names each tab's).
const TabProcedures& ProgramTabProcedures();

// USB reads of a mode page (0x23, 0x28, 0x2A or 0x2D) into the record. A
// failed read takes the page's fields back from the backup; an answer of
// another page changes nothing; a good one is copied into the backup.
ResultCode ModePageRead(const Transfer& t, std::uint8_t page);
// The record's select page of 0x28, 0x2A or 0x2D to the printer, with the
// retry rule.
ResultCode ModePageWrite(const Transfer& t, std::uint8_t page);
// The counter log page into the four counters.
ResultCode CountersRead(const Transfer& t, std::uint8_t page);
// The counters read, once more after a second when the first read after a
// printer was chosen answers try again.
ResultCode CountersStep(const Transfer& t);
// The unit versions from the INQUIRY data.
ResultCode VersionsRead(const Transfer& t);
// Buffer 0x60 into the job lists, or 0x70 into the MAC address.
ResultCode BufferRead(const Transfer& t, std::uint8_t id);

// Resets the counter of cards since the last reset.
ResultCode CounterReset(const Transfer& t);
// Reads that counter again (over the network the reply is not kept: the
// status tab's next read brings the value).
ResultCode CounterReread(const Transfer& t);

// What `tab` shows, from the printer; errors are skipped and the next read
// runs. The result of the last read.
ResultCode TabRead(const Transfer& t, int tab, const TabProcedures& procedures = ProgramTabProcedures());
// What `tab` edits, to the printer once `waitUntilIdle` allows it (false:
// the user cancelled, nothing is written). 0 when nothing was written.
ResultCode TabWrite(const Transfer& t, int tab, const std::function<bool()>& waitUntilIdle,
                    const TabProcedures& procedures = ProgramTabProcedures());

}  // namespace zk::statmon
