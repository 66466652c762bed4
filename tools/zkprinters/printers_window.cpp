/*
 * Builds and runs the modal printers dialog. ShowPrintersWindow passes the address of a local
 * Shown through DialogBoxIndirectParamW. WM_INITDIALOG stores that address in DWLP_USER, and
 * ShownBy reads it back so the command handlers can map list indexes to the printer and port names
 * that Refresh last listed. Refresh reloads both lists from the spooler and updates which buttons
 * are enabled. Each port action goes through the spooler's UI call, reports any failure with
 * Report and then refreshes. The dialog template is built once and kept in a function-local
 * static.
 */
#include "tools/zkprinters/printers_window.h"

#include "platform/spooler/monitor_host.h"
#include "platform/spooler/monitor_ui_library.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/win32/error_text.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tools/zkprinters/driver_ui_hook.h"

#include <vector>

namespace zk::printers {
namespace {

// The buttons that need a selection start disabled until EnableActions turns them on. Add Port
// starts enabled because it only needs a monitor from the combo box.
DialogTemplate MakeTemplate() {
  DialogTemplate form;
  form.caption = kWindowCaption;
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  form.cx = 280;
  form.cy = 206;
  form.items = {
      {ControlClass::kStatic, -1, u"Printers:", SS_LEFT, 8, 8, 150, 10},
      {ControlClass::kListBox, kPrinterList, u"", LBS_NOTIFY | WS_TABSTOP, 8, 20, 160, 62},
      {ControlClass::kButton, kPreferencesButton, u"Printing Preferences...", WS_TABSTOP | WS_DISABLED, 174, 20, 98, 14},
      {ControlClass::kButton, kPropertiesButton, u"Printer Properties...", WS_TABSTOP | WS_DISABLED, 174, 38, 98, 14},
      {ControlClass::kStatic, -1, u"Ports:", SS_LEFT, 8, 88, 150, 10},
      {ControlClass::kListBox, kPortList, u"", LBS_NOTIFY | WS_TABSTOP, 8, 100, 160, 82},
      {ControlClass::kStatic, -1, u"Port monitor:", SS_LEFT, 174, 88, 98, 10},
      {ControlClass::kComboBox, kMonitorCombo, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 174, 100, 98, 60},
      {ControlClass::kButton, kAddPortButton, u"Add Port...", WS_TABSTOP, 174, 118, 98, 14},
      {ControlClass::kButton, kConfigurePortButton, u"Configure Port...", WS_TABSTOP | WS_DISABLED, 174, 136, 98, 14},
      {ControlClass::kButton, kDeletePortButton, u"Delete Port", WS_TABSTOP | WS_DISABLED, 174, 154, 98, 14},
      {ControlClass::kButton, IDCANCEL, u"Close", BS_DEFPUSHBUTTON | WS_TABSTOP, 222, 186, 50, 14},
  };
  return form;
}

// What each list shows, in the order of its items.
struct Shown {
  // Item i of each list box stands for entry i here. The list text adds the port or description,
  // so actions must take names from these vectors, not from the list text.
  std::vector<std::u16string> printers;
  std::vector<std::u16string> ports;
};

// Valid only after WM_INITDIALOG has stored the pointer, and only while ShowPrintersWindow's
// frame, which owns the Shown, is still running the dialog.
Shown& ShownBy(HWND window) { return *reinterpret_cast<Shown*>(GetWindowLongPtrW(window, DWLP_USER)); }

// Taking the reset and add messages as parameters lets the same helper fill both the list boxes
// and the monitor combo box.
void Fill(HWND window, int id, const std::vector<std::u16string>& texts, UINT reset, UINT add) {
  SendDlgItemMessageW(window, id, reset, 0, 0);
  for (const auto& text : texts) SendDlgItemMessageW(window, id, add, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Gives -1 when nothing is selected, which every caller tests for with a < 0 check.
int Selection(HWND window, int id, UINT get) { return static_cast<int>(SendDlgItemMessageW(window, id, get, 0, 0)); }

void EnableActions(HWND window) {
  const bool port = Selection(window, kPortList, LB_GETCURSEL) >= 0;
  EnableWindow(GetDlgItem(window, kConfigurePortButton), port);
  EnableWindow(GetDlgItem(window, kDeletePortButton), port);
  // The printer buttons also need the driver UI to be available, not just a selected printer.
  const bool printer = Selection(window, kPrinterList, LB_GETCURSEL) >= 0 && DriverUiAvailable();
  EnableWindow(GetDlgItem(window, kPreferencesButton), printer);
  EnableWindow(GetDlgItem(window, kPropertiesButton), printer);
}

void Refresh(HWND window) {
  Shown& shown = ShownBy(window);
  shown.printers = spooler::ListPrinters();
  std::vector<std::u16string> printerTexts;
  for (const auto& name : shown.printers) {
    const auto record = spooler::ReadPrinter(name);
    // A printer with no readable record or no port shows just its name; otherwise it shows "name
    // (port)".
    const std::u16string port = record && record->port ? *record->port : u"";
    printerTexts.push_back(port.empty() ? name : text::Format(u"%s  (%s)", name, port));
  }
  Fill(window, kPrinterList, printerTexts, LB_RESETCONTENT, LB_ADDSTRING);

  shown.ports.clear();
  std::vector<std::u16string> portTexts;
  // If ListPorts fails, both the list and shown.ports stay empty, so their indexes still match.
  if (const auto ports = spooler::ListPorts()) {
    for (const auto& port : *ports) {
      shown.ports.push_back(port.name);
      portTexts.push_back(text::Format(u"%s  (%s)", port.name, port.description));
    }
  }
  Fill(window, kPortList, portTexts, LB_RESETCONTENT, LB_ADDSTRING);
  EnableActions(window);
}

// Tells the user why an action failed; a cancel is no failure.
void Report(HWND window, BOOL done, const char16_t* what) {
  // The last error is read first, before any later call can overwrite it. A success, or a failure
  // that is a cancel, shows nothing.
  const DWORD error = GetLastError();
  if (done || error == ERROR_CANCELLED) return;
  const std::string_view words = win32::ErrorText(error);
  // When the system has no text for the error, the message falls back to the error number.
  const std::u16string message = words.empty() ? text::Format(u"%s failed (error %u).", what, error)
                                               : text::Format(u"%s failed: %s", what, text::Widen(words).c_str());
  MessageBoxW(window, message.c_str(), kWindowCaption, MB_OK | MB_ICONERROR);
}

std::optional<std::u16string> SelectedPort(HWND window) {
  const int index = Selection(window, kPortList, LB_GETCURSEL);
  const auto& ports = ShownBy(window).ports;
  // The index is checked against the stored names, so a selection that does not match them yields
  // nullopt instead of an out-of-range read.
  if (index < 0 || static_cast<std::size_t>(index) >= ports.size()) return std::nullopt;
  return ports[static_cast<std::size_t>(index)];
}

std::optional<std::u16string> SelectedMonitor(HWND window) {
  const int index = Selection(window, kMonitorCombo, CB_GETCURSEL);
  if (index < 0) return std::nullopt;
  const auto length = SendDlgItemMessageW(window, kMonitorCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // A negative length means the combo box could not report the text; the buffer gets one extra
  // element for the terminator.
  if (length < 0) return std::nullopt;
  std::vector<WCHAR> buffer(static_cast<std::size_t>(length) + 1, 0);
  SendDlgItemMessageW(window, kMonitorCombo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(buffer.data()));
  return std::u16string(buffer.data());
}

void OnCommand(HWND window, int id, WORD code) {
  switch (id) {
    case kAddPortButton:
      if (const auto monitor = SelectedMonitor(window)) {
        Report(window, spooler::AddPortThroughUi(window, *monitor), u"Adding the port");
        // The lists refresh after every attempt, including failed or cancelled ones, since the UI
        // may have changed ports before returning.
        Refresh(window);
      }
      break;
    case kConfigurePortButton:
      if (const auto port = SelectedPort(window)) {
        Report(window, spooler::ConfigurePortThroughUi(window, *port), u"Configuring the port");
        Refresh(window);
      }
      break;
    case kDeletePortButton:
      if (const auto port = SelectedPort(window)) {
        const auto question = text::Format(u"Delete the port \"%s\"?", *port);
        // Any answer other than Yes leaves before the spooler is called, so no port is deleted.
        if (MessageBoxW(window, question.c_str(), kWindowCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) break;
        Report(window, spooler::DeletePortThroughUi(window, *port), u"Deleting the port");
        Refresh(window);
      }
      break;
    case kPreferencesButton:
    case kPropertiesButton: {
      const int index = Selection(window, kPrinterList, LB_GETCURSEL);
      const auto& printers = ShownBy(window).printers;
      if (index < 0 || static_cast<std::size_t>(index) >= printers.size()) break;
      const auto sheet = id == kPreferencesButton ? DriverSheet::kPrintingPreferences : DriverSheet::kPrinterProperties;
      // Unlike the port actions, the driver sheets are not followed by a Refresh.
      Report(window, ShowDriverSheet(window, printers[static_cast<std::size_t>(index)], sheet), u"Opening the driver");
      break;
    }
    case kPortList:
    case kPrinterList:
      // Only selection changes re-check the buttons; other list notifications are ignored.
      if (code == LBN_SELCHANGE) EnableActions(window);
      break;
    case IDCANCEL:
      // Both the Close button and Esc send IDCANCEL, and either ends the dialog with IDCANCEL as
      // its result.
      EndDialog(window, IDCANCEL);
      break;
    default:
      break;
  }
}

INT_PTR WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the Shown that ShowPrintersWindow passed in. It must be stored before Refresh,
      // which reaches it through ShownBy.
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      Fill(window, kMonitorCombo, spooler::ListMonitors(), CB_RESETCONTENT, CB_ADDSTRING);
      // Selecting the first monitor gives Add Port a choice at once. With no monitors nothing is
      // selected, SelectedMonitor returns nullopt and Add Port does nothing.
      SendDlgItemMessageW(window, kMonitorCombo, CB_SETCURSEL, 0, 0);
      Refresh(window);
      return TRUE;
    case WM_COMMAND:
      OnCommand(window, CommandId(wParam), CommandCode(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

const DialogTemplate& PrintersWindowTemplate() {
  static const DialogTemplate form = MakeTemplate();
  return form;
}

// Returns the dialog's result, and -1 when it could not be created. shown lives on this frame for
// the whole modal loop, which is why its address can be handed to the dialog.
INT_PTR ShowPrintersWindow(HWND owner) {
  Shown shown;
  return DialogBoxIndirectParamW(nullptr, &PrintersWindowTemplate(), owner, &WindowProc,
                                 reinterpret_cast<LPARAM>(&shown));
}

}  // namespace zk::printers
