// The TCP/IP build's printer page: the printers the network search finds,
// or an address the user types.
#include "platform/codec/little_endian.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "portmon/monitorui/port_sheet.h"
#include "portmon/monitorui/port_ui_build.h"
#include "portmon/monitorui/port_ui_resources.h"
#include "portmon/monitorui/printer_texts.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/netlib/netlib_exports.h"
#include "printeraccess/netlib/printer_list.h"

#include <vector>

namespace zk::portui {
namespace {

// How long, in milliseconds, each search waits for printers to answer.
constexpr std::uint32_t kSearchMs = 300;

struct FoundPrinter {
  std::u16string name;
  // The four octets packed with the first octet in the high byte; on this page 0 stands for no
  // printer.
  std::uint32_t address;
};

// One search; empty when it fails or finds nothing.
std::vector<FoundPrinter> Search() {
  std::vector<FoundPrinter> found;
  void* list = nullptr;
  // A list that cannot be opened gives an empty result without searching.
  if (U_OpenPrinterList(&list) != kNetSuccess || list == nullptr) return found;
  std::int32_t error = 0;
  // The search answers the number of printers it added, negative on failure.
  if (P_RefreshPrinterList(&list, &error, kSearchMs) >= 0 && list != nullptr) {
    const auto* block = static_cast<const std::uint8_t*>(list);
    // The header ends where the records begin. Capacity and count are read from it, and count is
    // clamped so that no more than capacity records are read.
    const auto head = std::span(block, net::kListRecordsOffset);
    const std::uint32_t capacity = le::Load<std::uint32_t>(head, net::kListCapacityOffset);
    const std::uint32_t count = std::min(le::Load<std::uint32_t>(head, net::kListCountOffset), capacity);
    for (std::uint32_t i = 0; i < count; ++i) {
      // Record i starts where a list of i records would end, so PrinterListSize(i) is its offset.
      const auto record = net::PrinterRecord::FromBytes(
          std::span(block + net::PrinterListSize(i), net::kPrinterRecordSize));
      const auto octets = record.Address();
      // For example, octets 192, 168, 1 and 20 give 0xC0A80114.
      const std::uint32_t address = (std::uint32_t{octets[0]} << 24) | (std::uint32_t{octets[1]} << 16) |
                                    (std::uint32_t{octets[2]} << 8) | octets[3];
      auto name = text::AnsiToUtf16(record.Name(), sysroot::AnsiCodePage());
      // A name that does not convert from the ANSI code page becomes empty text, so the printer
      // still appears with its address.
      found.push_back({name ? *name : std::u16string(), address});
    }
  }
  // The list is freed whether or not the refresh succeeded, as long as it still exists.
  if (list != nullptr) U_FreePrinterList(&list);
  return found;
}

int AddItem(HWND page, const std::u16string& text, std::uint32_t address) {
  // Index -1 appends at the end without sorting, so the items keep the search's order; the address
  // is stored as the item's data.
  const auto index = SendDlgItemMessageW(page, kPrinterCombo, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageW(page, kPrinterCombo, CB_SETITEMDATA, static_cast<WPARAM>(index), address);
  return static_cast<int>(index);
}

void ShowAddress(HWND page, std::uint32_t address) {
  SetDlgItemTextW(page, kAddressEdit, DottedText(address).c_str());
}

std::uint32_t ItemAddress(HWND page, int index) {
  return static_cast<std::uint32_t>(SendDlgItemMessageW(page, kPrinterCombo, CB_GETITEMDATA, index, 0));
}

void Select(HWND page, int index) {
  SendDlgItemMessageW(page, kPrinterCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowAddress(page, ItemAddress(page, index));
}

// Rebuilds the combo box from a fresh search and always leaves one item selected. It picks the
// first printer whose address equals the stored one; failing that, it adds an item showing the
// stored address; failing that, it adds a placeholder with address 0 that reads No Device after an
// empty search and No Selection otherwise.
void FillList(HWND page, std::uint32_t stored) {
  SendDlgItemMessageW(page, kPrinterCombo, CB_RESETCONTENT, 0, 0);
  const auto found = Search();
  int matched = -1;
  for (const auto& printer : found) {
    const int index = AddItem(page, NetItemText(printer.name, printer.address), printer.address);
    // Testing matched < 0 keeps the first of several printers with the same address.
    if (matched < 0 && printer.address == stored) matched = index;
  }
  if (matched >= 0) {
    Select(page, matched);
  } else if (stored != 0) {
    Select(page, AddItem(page, DottedText(stored), stored));
  } else {
    Select(page, AddItem(page, found.empty() ? u"No Device" : u"No Selection", 0));
  }
}

std::u16string ItemText(HWND page, int index) {
  const auto length = SendDlgItemMessageW(page, kPrinterCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // CB_ERR for a bad index gives empty text.
  if (length < 0) return {};
  std::vector<WCHAR> buffer(static_cast<std::size_t>(length) + 1, 0);
  SendDlgItemMessageW(page, kPrinterCombo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(buffer.data()));
  return std::u16string(buffer.data());
}

// What the user chose: the selected item, or the text typed over it.
struct Choice {
  bool typed = false;
  std::uint32_t address = 0;  // 0 for a typed text that does not parse
};

std::optional<Choice> ChosenPrinter(HWND page) {
  // The field is read into 64 units, so at most 63 characters of typed text are compared.
  std::vector<WCHAR> buffer(64, 0);
  const int length = GetWindowTextW(GetDlgItem(page, kPrinterCombo), buffer.data(), static_cast<int>(buffer.size()));
  const std::u16string field(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
  const auto selection = static_cast<int>(SendDlgItemMessageW(page, kPrinterCombo, CB_GETCURSEL, 0, 0));
  // The selected item counts only while the field still shows its exact text. Choosing the
  // placeholder therefore gives address 0 as an untyped choice, which the apply accepts.
  if (selection >= 0 && field == ItemText(page, selection)) return Choice{false, ItemAddress(page, selection)};
  // With nothing selected and nothing typed there is no choice, and the stored address stays as it
  // was.
  if (selection < 0 && field.empty()) return std::nullopt;
  // Anything else is typed text, parsed from its first kAddressTextLimit units.
  return Choice{true, ParseIpv4(std::u16string_view(field).substr(0, kAddressTextLimit))};
}

}  // namespace

INT_PTR PrinterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      KeepContext(page, lParam);
      auto& context = *ContextOf(page);
      InitNamePart(page, context);
      SendDlgItemMessageW(page, kPrinterCombo, CB_LIMITTEXT, kAddressTextLimit, 0);
      // The address box stays hidden, though ShowAddress still writes to it.
      ShowWindow(GetDlgItem(page, kAddressEdit), SW_HIDE);
      FillList(page, context.property.Ipv4());
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = CommandId(wParam);
      const WORD code = CommandCode(wParam);
      if (id == kNameEdit && code == EN_CHANGE) {
        MarkChanged(page);
      } else if (id == kPrinterCombo && code == CBN_SELCHANGE) {
        const auto selection = static_cast<int>(SendDlgItemMessageW(page, kPrinterCombo, CB_GETCURSEL, 0, 0));
        ShowAddress(page, selection >= 0 ? ItemAddress(page, selection) : 0);
        MarkChanged(page);
      } else if (id == kFindButton && code == BN_CLICKED) {
        // Searches again but matches against the stored address, not the one currently chosen.
        FillList(page, ContextOf(page)->property.Ipv4());
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code != PSN_APPLY) return FALSE;
      auto& context = *ContextOf(page);
      // The name part is applied first, so a bad name stops the apply before the address is looked
      // at.
      if (!ApplyNamePart(page, context)) return AnswerApply(page, false);
      const auto choice = ChosenPrinter(page);
      // A typed address that does not parse keeps the sheet open. A valid choice sets the type to
      // printer and stores the address, while no choice leaves the property untouched and still
      // accepts.
      if (choice && choice->typed && choice->address == 0) {
        ShowMessage(page, kStringAddressInvalid);
        return AnswerApply(page, false);
      }
      if (choice) {
        context.property.SetPortType(static_cast<std::uint32_t>(portmon::PortType::kPrinter));
        context.property.SetIpv4(choice->address);
      }
      return AnswerApply(page, true);
    }
    default:
      return FALSE;
  }
}

}  // namespace zk::portui
