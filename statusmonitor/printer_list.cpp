/*
 * Builds the monitor's printer list in MonitorState: USB printers come first, from a scan whose
 * every step runs under the USB retry rule. Network printers follow, from a search whose copied
 * list block DecodeNetList turns into entries. BuildPrinterList resets the counts and entries
 * before both passes and selects index 0 only when neither pass throws. SelectEntry then copies
 * one entry's address, or its slot and target, into the state as the current connection.
 */
#include "statusmonitor/printer_list.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/codec/little_endian.h"
#include "printeraccess/netlib/printer_list.h"
#include "printeraccess/netlib/printer_record.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

// Room for the block of kMaxListedNetPrinters records.
constexpr std::size_t kNetListBufferSize = net::kListRecordsOffset + kMaxListedNetPrinters * net::kPrinterRecordSize;

void ScanUsb(PrinterAccess& access, MonitorState& state) {
  auto scanFirst = ZK_STATMON_ENTRY(access.Usb(), ZKCMD_ScanPrinter);
  auto scanNext = ZK_STATMON_ENTRY(access.Usb(), ZKCMD_ScanPrinterNext);
  INT slot = 0;
  INT target = 0;
  // usbFoundCount is set before each step, so it holds the number found before the step that ended
  // the scan; one printer and then a failure leaves it at 1.
  for (int n = 0; n < kMaxUsbScanSteps; ++n) {
    state.usbFoundCount = n;
    const ResultCode result =
        access.RetryUsb([&] { return n == 0 ? scanFirst(&slot, &target) : scanNext(&slot, &target); });
    if (result != kResultSuccess) break;
    state.entries.push_back({.displayName = UsbDisplayName(target), .usbSlot = slot, .usbTarget = target});
    ++state.printerCount;
  }
}

void SearchNetwork(PrinterAccess& access, MonitorState& state) {
  BoundLibrary& net = access.Net();
  void* list = nullptr;
  state.netLastResult = ZK_STATMON_ENTRY(net, U_OpenPrinterList)(&list);
  auto freeList = ZK_STATMON_ENTRY(net, U_FreePrinterList);
  // Once the free entry is bound, the list is freed on every return from here, early or by
  // exception.
  struct Free {
    decltype(&U_FreePrinterList) call;
    void** list;
    ~Free() { call(list); }
  } freeAtEnd{freeList, &list};
  state.netLastResult = ZK_STATMON_ENTRY(net, P_RefreshPrinterList)(&list, &state.netError, kSearchTimeMs);
  if (state.netLastResult < 0) return;
  std::uint32_t size = 0;
  state.netLastResult = ZK_STATMON_ENTRY(net, U_GetPrinterListSize)(&list, &size);
  if (state.netLastResult != 0) return;
  // The block has room beyond its count; of more printers than the list
  // holds, the first ones are kept.
  std::vector<std::uint8_t> block(std::min<std::size_t>(size, kNetListBufferSize));
  state.netLastResult = ZK_STATMON_ENTRY(net, U_GetPrinterListData)(&list, block.data(),
                                                                    static_cast<std::uint32_t>(block.size()));
  if (state.netLastResult != 0) return;
  std::int32_t count = 0;
  for (PrinterEntry& entry : DecodeNetList(block, count)) {
    state.entries.push_back(std::move(entry));
    ++state.printerCount;
  }
  state.netFoundCount = count;
}

}  // namespace

std::u16string UsbDisplayName(std::int32_t target) {
  // Targets count from zero and names from one: target 0 shows as USB:Unit1.
  const std::string number = std::to_string(target + 1);
  return u"USB:Unit" + std::u16string(number.begin(), number.end());
}

std::u16string NetDisplayName(std::u16string_view netName) { return u"NET:" + std::u16string(netName); }

std::vector<PrinterEntry> DecodeNetList(std::span<const std::uint8_t> block, std::int32_t& reportedCount) {
  reportedCount = 0;
  std::vector<PrinterEntry> entries;
  if (block.size() < net::kListRecordsOffset) return entries;
  reportedCount = le::Load<std::int32_t>(block, net::kListCountOffset);
  if (reportedCount <= 0) return entries;
  // With room for 3 records but a reported count of 5, fit is 3 and only 3 entries are made. A
  // count of 0 or less, or a block shorter than the records' offset, yields none.
  const std::size_t fit = (block.size() - net::kListRecordsOffset) / net::kPrinterRecordSize;
  const std::size_t count = std::min({static_cast<std::size_t>(reportedCount), fit, kMaxListedNetPrinters});
  for (std::size_t i = 0; i < count; ++i) {
    const auto record = net::PrinterRecord::FromBytes(
        block.subspan(net::kListRecordsOffset + i * net::kPrinterRecordSize, net::kPrinterRecordSize));
    PrinterEntry entry;
    entry.isNetwork = true;
    entry.netName = TextFromAnsi(record.Name());
    entry.displayName = NetDisplayName(entry.netName);
    entry.netAddress = record.Address();
    entries.push_back(std::move(entry));
  }
  return entries;
}

ListBuild BuildPrinterList(PrinterAccess& access, MonitorState& state) {
  state.printerCount = 0;
  state.entries.clear();
  state.usbFoundCount = 0;
  try {
    if (state.usbLibraryPresent) ScanUsb(access, state);
    if (state.netLibraryPresent) SearchNetwork(access, state);
  } catch (const LibraryMissing&) {
    return ListBuild::kLibraryMissing;
  } catch (const std::exception&) {
    state.printerCount = 0;
    return ListBuild::kFailed;
  }
  state.selectedIndex = 0;
  return ListBuild::kBuilt;
}

void SelectEntry(MonitorState& state, int index) {
  state.selectedIndex = index;
  // at() throws for an index outside the entries; selectedIndex has already been set by then.
  const PrinterEntry& entry = state.entries.at(static_cast<std::size_t>(index));
  if (entry.isNetwork) {
    state.connection = ConnectionKind::kNetwork;
    state.netAddress = entry.netAddress;
  } else {
    state.connection = ConnectionKind::kUsb;
    state.usbSlot = entry.usbSlot;
    state.usbTarget = entry.usbTarget;
  }
  state.selectedName = entry.displayName;
}

}  // namespace zk::statmon
