// The USB build's printer page: the printers the USB scan finds, and a
// port name proposed from the first one's product text.
#include "portmon/monitorui/port_sheet.h"
#include "portmon/monitorui/port_ui_build.h"
#include "portmon/monitorui/port_ui_resources.h"
#include "portmon/monitorui/printer_texts.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_printer_address.h"
#include "printeraccess/usblib/usblib_exports.h"

#include <array>

namespace zk::portui {
namespace {

// Bounds the scan calls, and with them the number of printers FillList inserts ahead of any
// placeholder.
constexpr int kMaxScans = 56;
constexpr int kMaxHostAdapter = 7;
constexpr int kMaxTarget = kMaxUsbTarget;
// Item data of "No Selection" and "No Device", past every real address;
// applying it stores host adapter 8, target 7: no printer.
constexpr LPARAM kNoPrinterData = 56;
constexpr std::uint8_t kNoHostAdapter = 8;
constexpr std::uint8_t kNoTarget = 7;
constexpr int kLastPlaceholderIndex = 55;

// Inserts at a given position rather than sorted order, tags the item with its data, and returns
// the index the combo box reports.
int Insert(HWND page, int index, const std::u16string& text, LPARAM data) {
  const auto at = SendDlgItemMessageW(page, kPrinterCombo, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageW(page, kPrinterCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  return static_cast<int>(at);
}

// Lists the printers the USB library reports, in scan order. The scan stops at the first failed
// call, address out of range, failed inquiry or product text containing a zero byte. The first
// item whose address equals the stored one is selected; if none matches, a placeholder is added
// and selected.
void FillList(HWND page, const PortUiContext& context) {
  const int storedHost = context.property.UsbHostAdapter();
  const int storedTarget = context.property.UsbTarget();
  int found = 0;
  int matched = -1;
  std::u16string matchedText;
  INT host = 0;
  INT target = 0;
  for (int scan = 0; scan < kMaxScans; ++scan) {
    // The first call starts the scan and each later call continues it; both write host and target.
    const INT result = scan == 0 ? ZKCMD_ScanPrinter(&host, &target) : ZKCMD_ScanPrinterNext(&host, &target);
    if (result != 0 || host < 0 || host > kMaxHostAdapter || target < 0 || target > kMaxTarget) break;
    std::array<BYTE, printer::kInquirySize> inquiry{};
    if (ZKCMD_StandardInquiry(host, target, inquiry.data()) != 0) break;
    const auto product = ProductText(std::span(inquiry).subspan<printer::kInquiryProductOffset, printer::kInquiryProductSize>());
    if (!product) break;
    const std::u16string item = UsbItemText(*product, target);
    // The item data packs the address as host * 256 + target: host 2, target 5 is stored as 517,
    // and apply splits it back with / 256 and % 256.
    const int index = Insert(page, found, item, host * 256 + target);
    ++found;
    if (matched < 0 && host == storedHost && target == storedTarget) {
      matched = index;
      matchedText = item;
    }
  }
  if (matched >= 0) {
    SendDlgItemMessageW(page, kPrinterCombo, CB_SETCURSEL, static_cast<WPARAM>(matched), 0);
    // A name is proposed only for a new port that was not already given a name.
    if (context.IsNewPort() && context.newPortName.empty()) {
      SetDlgItemTextW(page, kNameEdit, DefaultUsbPortName(matchedText).c_str());
    }
    return;
  }
  // With no match, the placeholder goes after the found printers, at index 55 at most. It reads
  // "No Selection" when printers were found and "No Device" when none were.
  const int at = std::min(found, kLastPlaceholderIndex);
  const int index = Insert(page, at, found > 0 ? u"No Selection" : u"No Device", kNoPrinterData);
  SendDlgItemMessageW(page, kPrinterCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}  // namespace

INT_PTR PrinterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The context passed with the dialog is kept first, and only then read back through
      // ContextOf.
      KeepContext(page, lParam);
      const auto& context = *ContextOf(page);
      InitNamePart(page, context);
      // This build finds its printers once; it has nothing to search again.
      ShowWindow(GetDlgItem(page, kFindButton), SW_HIDE);
      FillList(page, context);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = CommandId(wParam);
      const WORD code = CommandCode(wParam);
      // Typing a name or picking another printer marks the page as changed; returning FALSE leaves
      // the rest of the handling to the default.
      if ((id == kNameEdit && code == EN_CHANGE) || (id == kPrinterCombo && code == CBN_SELCHANGE)) MarkChanged(page);
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only the apply notification is handled here; other notifications return FALSE.
      if (header->code != PSN_APPLY) return FALSE;
      auto& context = *ContextOf(page);
      // A rejected name ends the apply before any address is stored.
      if (!ApplyNamePart(page, context)) return AnswerApply(page, false);
      const auto selection = SendDlgItemMessageW(page, kPrinterCombo, CB_GETCURSEL, 0, 0);
      if (selection >= 0) {
        const auto data = SendDlgItemMessageW(page, kPrinterCombo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
        const auto host = data / 256;
        const auto target = data % 256;
        // The placeholders' value 56 splits into host 0 and target 56. As their declaration says,
        // they land in this branch and store the no-printer address.
        if (host > kMaxHostAdapter || target > kMaxTarget) {
          context.property.SetUsbAddress(kNoHostAdapter, kNoTarget);
        } else {
          context.property.SetUsbAddress(static_cast<std::uint8_t>(host), static_cast<std::uint8_t>(target));
        }
        // The port type is set to printer whenever any item is selected, placeholders included.
        context.property.SetPortType(static_cast<std::uint32_t>(portmon::PortType::kPrinter));
      }
      return AnswerApply(page, true);
    }
    default:
      return FALSE;
  }
}

}  // namespace zk::portui
