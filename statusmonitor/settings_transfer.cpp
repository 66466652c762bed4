/*
 * Moves values between PrinterValues and the selected printer through the library entry points
 * PrinterAccess binds. USB reads fill a zeroed 256-byte area and pass it to the pure decoders of
 * settings_pages. A mode-page read that fails restores that page's fields from the backup, and one
 * that decodes copies the whole record into the backup, so a later failure falls back to the last
 * good values. Writes encode the record into select pages and go through RetryUsb. TabRead and
 * TabWrite pick, by tab and connection kind, which procedures run; on a network connection they
 * call the tab's own procedures instead.
 */
#include "statusmonitor/settings_transfer.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/settings_pages.h"

namespace zk::statmon {
namespace {

// The USB transfer area: room for the longest page, log page or INQUIRY
// data the library writes.
constexpr std::size_t kTransferSize = 256;
using TransferBuffer = std::array<std::uint8_t, kTransferSize>;
// Each read passes buffer.data() and a fixed size is cut from it, so the INQUIRY data must fit.
static_assert(printer::kInquirySize <= kTransferSize);

// Both counter exchanges start from this request number; the send receives it by pointer.
constexpr std::uint32_t kCounterRequestId = 0;
// Bound once; its valueLength also sizes the array of zeros at compile time.
constexpr const printer::ItemDefinition& kCounterResetItem =
    *printer::FindDefinition(printer::kSettingItems, printer::setting::kCounterReset);

bool NoPrinter(const Transfer& t) { return t.state.printerCount == 0; }
bool Usb(const Transfer& t) { return t.state.connection == ConnectionKind::kUsb; }
bool Network(const Transfer& t) { return t.state.connection == ConnectionKind::kNetwork; }

// One read of a tab: a failure of the read itself (a library that cannot
// be bound) skips it and keeps the result so far.
void Run(ResultCode& result, const std::function<ResultCode()>& read) {
  // Only std::exception is caught. A read that throws leaves `result` as the previous read set it.
  try {
    result = read();
  } catch (const std::exception&) {
  }
}

// An empty slot in TabProcedures counts as a successful read or write.
ResultCode CallTab(TabProcedure procedure, const Transfer& t) { return procedure != nullptr ? procedure(t) : 0; }

// One request with number 0 and at most one reply, over a connection of
// its own.
ResultCode CounterExchange(const Transfer& t, const std::function<std::int32_t(NetExchange&, std::uint32_t*)>& send) {
  NetExchange exchange(t.access, t.state);
  std::uint32_t requestId = kCounterRequestId;
  std::int32_t result = send(exchange, &requestId);
  t.state.netLastResult = result;
  if (result == 0) {
    std::int32_t kind = 0;
    std::int32_t length = 0;
    result = ZK_STATMON_ENTRY(t.access.Net(), P_CheckReply)(exchange.Handle(), &t.state.netError, &requestId, &kind,
                                                             exchange.Body(), &length, kReplyTimeoutMs);
    t.state.netLastResult = result;
  }
  return result;
}

}  // namespace

ResultCode ModePageRead(const Transfer& t, std::uint8_t page) {
  if (NoPrinter(t)) return 0;
  // Zero-filled, so bytes the library does not write decode as 0 rather than stale data.
  TransferBuffer buffer{};
  const ResultCode result = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_ModeSense)(t.state.usbSlot, t.state.usbTarget, 1,
                                                                             page, buffer.data());
  SettingsRecord& record = t.values.record;
  if (result != 0) {
    // On failure the record gets this page's fields back from the backup, and the error is
    // returned.
    RestorePageFields(page, record, t.values.backup);
    return result;
  }
  // The whole record, not just this page's fields, becomes the backup. A reply of another page
  // updates neither, yet still returns 0.
  if (DecodeModePage(page, buffer, record, t.values.networkPageKept)) t.values.backup = record;
  return 0;
}

ResultCode ModePageWrite(const Transfer& t, std::uint8_t page) {
  if (NoPrinter(t)) return 0;
  std::vector<std::uint8_t> select = EncodeSelectPage(page, t.values.record, t.values.networkPageKept);
  // An empty select page means a page that is not written, so nothing is sent.
  if (select.empty()) return 0;
  auto modeSelect = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_ModeSelect);
  return t.access.RetryUsb(
      [&] { return modeSelect(t.state.usbSlot, t.state.usbTarget, 1, page, select.data()); });
}

ResultCode CountersRead(const Transfer& t, std::uint8_t page) {
  if (NoPrinter(t)) return 0;
  TransferBuffer buffer{};
  const ResultCode result =
      ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_LogSense)(t.state.usbSlot, t.state.usbTarget, page, buffer.data());
  if (result != 0) return result;
  // Other pages are read but not decoded. Decoding sees only the first kCounterLogPageSize bytes.
  if (page == printer::kCounterLogPageCode) {
    DecodeCounterLog(std::span(buffer).first(printer::kCounterLogPageSize), t.values.record);
  }
  return 0;
}

ResultCode CountersStep(const Transfer& t) {
  if (NoPrinter(t)) return 0;
  ResultCode result = CountersRead(t, printer::kCounterLogPageCode);
  // Only a positive result on the first read after a printer was chosen is retried, once, after a
  // second.
  if (result > 0 && t.values.firstReadPending) {
    t.access.Wait().WaitOneSecond();
    result = CountersRead(t, printer::kCounterLogPageCode);
  }
  // Cleared whatever the outcome, so later reads are never retried.
  t.values.firstReadPending = false;
  return result;
}

ResultCode VersionsRead(const Transfer& t) {
  if (NoPrinter(t)) return 0;
  TransferBuffer buffer{};
  auto inquiry = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_StandardInquiry);
  const ResultCode result = t.access.RetryUsb([&] { return inquiry(t.state.usbSlot, t.state.usbTarget, buffer.data()); });
  if (result != 0) return result;
  DecodeInquiry(std::span(buffer).first(printer::kInquirySize), t.values.versions);
  return 0;
}

ResultCode BufferRead(const Transfer& t, std::uint8_t id) {
  if (NoPrinter(t)) return 0;
  auto readBuffer = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_ReadBuffer);
  const auto read = [&](std::span<std::uint8_t> area) {
    return t.access.RetryUsb([&] {
      return readBuffer(t.state.usbSlot, t.state.usbTarget, printer::kBufferModeData, id, area.data(), 0,
                        static_cast<INT>(area.size()));
    });
  };
  // On failure the area is zeroed before decoding, so the job lists become the empty job, and the
  // error is still returned.
  if (id == printer::buffer::kJobInfo) {
    printer::JobInfoBytes area{};
    const ResultCode result = read(area);
    if (result != 0) area.fill(0);
    t.values.jobs = JobListsOf(printer::DecodeJobInfo(area));
    return result;
  }
  if (id == printer::buffer::kMacAddress) {
    MacBytes mac{};
    const ResultCode result = read(mac);
    // A failed read clears the MAC address rather than keeping the old one.
    t.values.record.macAddress = result == 0 ? mac : MacBytes{};
    return result;
  }
  // Any other buffer id reads nothing and reports success.
  return 0;
}

ResultCode CounterReset(const Transfer& t) {
  if (NoPrinter(t)) return 0;
  if (Usb(t)) {
    auto logSelect = ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_LogSelect);
    return t.access.RetryUsb([&] { return logSelect(t.state.usbSlot, t.state.usbTarget, printer::kCounterResetType); });
  }
  // Neither USB nor network: nothing is sent and 0 is returned.
  if (!Network(t)) return 0;
  return CounterExchange(t, [&](NetExchange& exchange, std::uint32_t* requestId) {
    // The reset is sent as the item's value, all zero bytes, over its full valueLength.
    const std::array<std::uint8_t, kCounterResetItem.valueLength> zeros{};
    ZK_STATMON_ENTRY(t.access.Net(), U_Set1stSettingValue)(kCounterResetItem.id, kCounterResetItem.valueLength,
                                                            zeros.data(), exchange.Request());
    return ZK_STATMON_ENTRY(t.access.Net(), P_FlushSettingValue)(exchange.Handle(), &t.state.netError, requestId,
                                                                  exchange.Request(), 0, 0);
  });
}

ResultCode CounterReread(const Transfer& t) {
  if (NoPrinter(t)) return 0;
  if (Usb(t)) return CountersRead(t, printer::kCounterLogPageCode);
  if (!Network(t)) return 0;
  return CounterExchange(t, [&](NetExchange& exchange, std::uint32_t* requestId) {
    // Over the network only the request goes out; CounterExchange discards the reply, so the
    // record is not updated here.
    ZK_STATMON_ENTRY(t.access.Net(), U_Set1stPrinterInfo)(printer::status::kCounterSinceReset, exchange.Request());
    return ZK_STATMON_ENTRY(t.access.Net(), P_FlushStatusReq)(exchange.Handle(), &t.state.netError, requestId,
                                                               exchange.Request(), 0);
  });
}

ResultCode TabRead(const Transfer& t, int tab, const TabProcedures& procedures) {
  // An out-of-range tab or no printer returns 0 before any read.
  if (NoPrinter(t) || tab < 0 || static_cast<std::size_t>(tab) >= kTabCount) return 0;
  ResultCode result = 0;
  if (Network(t)) {
    // A network tab has one procedure, and its result is returned as is.
    Run(result, [&] { return CallTab(procedures.netRead[static_cast<std::size_t>(tab)], t); });
    return result;
  }
  if (!Usb(t)) return 0;
  // Each page read runs under Run, so a read that throws is skipped and the later reads still run.
  const auto page = [&](std::uint8_t code) { Run(result, [&] { return ModePageRead(t, code); }); };
  switch (tab) {
    case form::kStatusTab:
      Run(result, [&] { return CountersStep(t); });
      page(printer::kRibbonPageCode);
      page(printer::kPrintSettingsPageCode);
      Run(result, [&] { return BufferRead(t, printer::buffer::kJobInfo); });
      break;
    case form::kPrinterSettingsTab:
      Run(result, [&] { return VersionsRead(t); });
      page(printer::kPrintSettingsPageCode);
      page(printer::kMagneticPageCode);
      break;
    case form::kRetransferTab:
    case form::kCurlTab: page(printer::kPrintSettingsPageCode); break;
    case form::kMediaTab:
      page(printer::kRibbonPageCode);
      page(printer::kPrintSettingsPageCode);
      break;
    case form::kPropertiesTab:
      Run(result, [&] { return CountersStep(t); });
      Run(result, [&] { return VersionsRead(t); });
      page(printer::kPrintSettingsPageCode);
      break;
    case form::kSelectTab:
      page(printer::kNetworkPageCode);
      Run(result, [&] { return BufferRead(t, printer::buffer::kMacAddress); });
      Run(result, [&] { return CallTab(procedures.usbIpsecModeRead, t); });
      break;
    default: break;
  }
  // The last read that returned sets the result, so a later success hides an earlier error.
  return result;
}

ResultCode TabWrite(const Transfer& t, int tab, const std::function<bool()>& waitUntilIdle,
                    const TabProcedures& procedures) {
  if (NoPrinter(t) || tab < 0 || static_cast<std::size_t>(tab) >= kTabCount) return 0;
  // The wait is asked only after the printer and tab checks pass. False writes nothing and returns
  // 0.
  if (!waitUntilIdle()) return 0;
  if (Network(t)) return CallTab(procedures.netWrite[static_cast<std::size_t>(tab)], t);
  if (!Usb(t)) return 0;
  switch (tab) {
    case form::kPrinterSettingsTab: {
      // Both pages go; the first failure is the one reported.
      const ResultCode settings = ModePageWrite(t, printer::kPrintSettingsPageCode);
      const ResultCode magnetic = ModePageWrite(t, printer::kMagneticPageCode);
      // The magnetic page is written even when the print settings page failed. Example: settings
      // 5, magnetic 0 returns 5.
      return settings != 0 ? settings : magnetic;
    }
    case form::kRetransferTab:
    case form::kCurlTab:
    case form::kMediaTab: return ModePageWrite(t, printer::kPrintSettingsPageCode);
    case form::kSelectTab: return ModePageWrite(t, printer::kNetworkPageCode);
    // The status and properties tabs write nothing over USB.
    default: return 0;
  }
}

}  // namespace zk::statmon
