/*
 * Builds and drives the printer-selection tab. SelectTabItems supplies its template controls and
 * Init empties it once. Show copies the shared settings record into the controls according to the
 * selection: no printer, a network printer or a USB printer. Apply reads the controls back into
 * the record and sends it with TabWrite. Apply takes most fields only for a USB printer; for a
 * network printer it takes just the name. The locked look of each box is kept per control id in
 * locked_, which Locked exposes.
 */
#include "statusmonitor/select_tab.h"

#include <cstdio>

#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls.h"
#include "statusmonitor/address_reader.h"
#include "statusmonitor/ipsec_mode.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/printer_clock.h"
#include "statusmonitor/status_table.h"
#include "statusmonitor/tab_exchange.h"
#include "statusmonitor/tab_layout.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

using namespace select_tab;

constexpr int kFrames = 1640;   // the frames, one id each from here
// Captions count up from here, so the five captions take 1650 to 1654, clear of the boxes and
// options that lie between 1610 and 1630.
constexpr int kCaptions = 1650;  // the box captions, one id each from here

constexpr std::u16string_view kParameterError = u"入力したパラメータに誤りがあります。確認してください。";

// The three arrays run in parallel. Index i names the address, mask or gateway box, the tag shown
// in its error message and its record field.
constexpr int kAddressBoxes[] = {Text(1), Text(2), Text(3)};
constexpr std::u16string_view kAddressTags[] = {u"<IP Address>", u"<Sub Net Mask>", u"<Default Gateway>"};
constexpr Ipv4Bytes SettingsRecord::*kAddressFields[] = {&SettingsRecord::ipAddress, &SettingsRecord::subnetMask,
                                                         &SettingsRecord::gateway};

// Used in a printer name for any character that the ANSI code page cannot give as one nonzero
// byte.
constexpr std::uint8_t kNoSingleByte = '?';

// Frame7(7), (1), (2), (5), (6), (3) in that order.
constexpr FrameBox kFrameList[] = {
    {u"プリンタの選択", 10, 20, 146, 32},      {u"プリンタ名", 10, 54, 146, 28},
    {u"起動インタフェース", 10, 84, 146, 26}, {u"セキュリティの設定", 10, 112, 146, 58},
    {u"", 16, 134, 134, 33},                   {u"ネットワーク設定", 162, 20, 148, 124},
};

struct Caption {
  std::u16string_view text;
  int y;
};
constexpr Caption kBoxCaptions[] = {
    {u"IP アドレス", 58}, {u"サブネット マスク", 72}, {u"ゲートウェイ", 86}, {u"Session Timeout", 100},
    {u"物理アドレス", 128},
};

void SetBoxText(HWND window, int id, std::u16string_view text) { SetDlgItemTextW(window, id, std::u16string(text).c_str()); }

std::u16string BoxText(HWND window, int id) {
  // At most 255 characters plus the terminator are read. The string is then shrunk to the length
  // that GetDlgItemTextW reports.
  std::u16string text(256, u'\0');
  const UINT length = GetDlgItemTextW(window, id, text.data(), static_cast<int>(text.size()));
  text.resize(length);
  return text;
}

// Empty boxes, no option chosen, the timeout list filled afresh.
void Empty(HWND window) {
  // Text(0) to Text(4) cover the name, the three address boxes and the MAC box.
  for (int i = 0; i <= 4; ++i) SetBoxText(window, Text(i), u"");
  for (const int first : {StartupOption(0), AddressOption(0), IpsecOption(0), AuthOption(0)}) ClearPair(window, first);
  FillList(window, kTimeout, kTimeoutEntries);
}

}  // namespace

std::vector<DialogItem> SelectTabItems() {
  std::vector<DialogItem> items;
  AddFrames(items, kFrames, kFrameList);
  int id = kCaptions;
  for (const Caption& c : kBoxCaptions) {
    items.push_back({ControlClass::kStatic, id++, std::u16string(c.text), SS_LEFT, 166, c.y, 68, 8});
  }
  constexpr DWORD kBox = ES_AUTOHSCROLL | WS_TABSTOP;
  constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
  items.push_back({ControlClass::kComboBox, kPrinters, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 16, 33, 72, 80});
  items.push_back({ControlClass::kButton, kSearch, u"プリンタの検索", BS_PUSHBUTTON | WS_TABSTOP, 91, 32, 61, 14});
  items.push_back({ControlClass::kEdit, kName, u"HHHHHHHHHH", kBox, 16, 65, 134, 12});
  items.push_back({ControlClass::kButton, StartupOption(0), u"ネットワーク", kRadio, 16, 95, 60, 10});
  items.push_back({ControlClass::kButton, StartupOption(1), u"USB", kRadio, 80, 95, 40, 10});
  items.push_back({ControlClass::kButton, IpsecOption(1), u"IP Sec 有効", kRadio, 16, 122, 60, 10});
  items.push_back({ControlClass::kButton, IpsecOption(0), u"IP Sec 無効", kRadio, 80, 122, 60, 10});
  items.push_back({ControlClass::kButton, AuthOption(0), u"事前共有キー認証", kRadio, 22, 142, 110, 10});
  items.push_back({ControlClass::kButton, AuthOption(1), u"証明書の認証", kRadio, 22, 154, 110, 10});
  items.push_back({ControlClass::kButton, AddressOption(0), u"IPアドレスを自動的に取得する", kRadio, 168, 31, 138, 10});
  items.push_back({ControlClass::kButton, AddressOption(1), u"次のIPアドレスを使う", kRadio, 168, 43, 138, 10});
  for (int i = 1; i <= 3; ++i) items.push_back({ControlClass::kEdit, Text(i), u"", kBox, 234, 42 + 14 * i, 74, 12});
  items.push_back({ControlClass::kComboBox, kTimeout, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 234, 98, 74, 80});
  items.push_back({ControlClass::kEdit, kMac, u"HH-HH-HH-HH-HH-HH", kBox | ES_READONLY, 234, 126, 74, 12});
  items.push_back({ControlClass::kButton, kShow, u"表示", BS_PUSHBUTTON | WS_TABSTOP, 200, 172, 50, 14});
  // Each option pair is a group of its own: every control but a pair's
  // second option starts one.
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Take StartupOption(1): it follows StartupOption(0), which this same loop has just given
    // WS_GROUP, so it gets no group of its own. IpsecOption(1) follows StartupOption(1), which has
    // no WS_GROUP, so it starts a new group. The check reads the style this loop set one step
    // earlier, so the loop must run forwards.
    const bool secondOfPair = i > 0 && items[i].style & BS_AUTORADIOBUTTON && items[i - 1].style & BS_AUTORADIOBUTTON &&
                              (items[i - 1].style & WS_GROUP) != 0;
    if (!secondOfPair) items[i].style |= WS_GROUP;
  }
  return items;
}

std::u16string AddressText(const Ipv4Bytes& address) {
  std::u16string text;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != 0) text += u'.';
    text += SpacedNumber(address[i]);
  }
  return text;
}

std::u16string MacText(const MacBytes& mac) {
  std::u16string text;
  for (std::size_t i = 0; i < mac.size(); ++i) {
    char digits[3];
    // A buffer of three bytes holds two digits and the terminator; byte 0x0A, for example, becomes
    // "0A". The digits are ASCII, so widening each one to char16_t keeps it exact.
    std::snprintf(digits, sizeof digits, "%02X", mac[i]);
    if (i != 0) text += u'-';
    text += static_cast<char16_t>(digits[0]);
    text += static_cast<char16_t>(digits[1]);
  }
  return text;
}

std::string PrinterNameBytes(std::u16string_view typed) {
  // The text is copied out of the trimmed view before the loop takes it apart.
  const std::u16string name = TrimSpaces(typed);
  std::string bytes;
  // Each character is converted on its own. A result that is not exactly one nonzero byte, such as
  // a two-byte character, becomes '?' and is not split. Every character yields one byte, so the
  // byte limit is also a character limit; "  ABC  " gives "ABC".
  for (std::size_t i = 0; i < name.size() && bytes.size() < kPrinterNameMax; ++i) {
    const auto ansi = text::Utf16ToAnsi(name.substr(i, 1), sysroot::AnsiCodePage());
    bytes.push_back(ansi && ansi->size() == 1 && (*ansi)[0] != '\0' ? (*ansi)[0] : static_cast<char>(kNoSingleByte));
  }
  return bytes;
}

void SelectTab::Init() {
  HWND w = host_.window;
  Empty(w);
  // The box accepts no more characters than PrinterNameBytes keeps.
  SendDlgItemMessageW(w, kName, EM_LIMITTEXT, kPrinterNameMax, 0);
  EnableItem(w, kMac, false);
  if (!Right()) {
    // Show never enables kApply, and it enables the IPsec and clock buttons only when Right()
    // holds, so without the right these stay disabled.
    for (const int id : {kIpsecSetup, kClock, kApply}) EnableItem(w, id, false);
  }
}

bool SelectTab::UsbPrinter() const { return UsbPrinterSelected(host_.transfer().state); }

void SelectTab::SetLook(int id, bool locked) {
  locked_[id] = locked;
  // Erasing and repainting the control makes the look stored in locked_ take effect.
  InvalidateRect(GetDlgItem(host_.window, id), nullptr, TRUE);
}

bool SelectTab::Locked(int id) const {
  const auto found = locked_.find(id);
  // An id that has never had a look set counts as unlocked.
  return found != locked_.end() && found->second;
}

void SelectTab::Show() {
  HWND w = host_.window;
  // t is a const copy, but its record is reached through a reference, so the writes below change
  // the shared record.
  const Transfer t = host_.transfer();
  SettingsRecord& record = t.values.record;
  const auto enableAll = [&](std::initializer_list<int> ids, bool enabled) {
    for (const int id : ids) EnableItem(w, id, enabled);
  };
  const auto looks = [&](std::initializer_list<int> ids, bool locked) {
    for (const int id : ids) SetLook(id, locked);
  };
  const std::initializer_list<int> options{StartupOption(0), StartupOption(1), AddressOption(0), AddressOption(1)};
  const std::initializer_list<int> network{Text(1), Text(2), Text(3), kTimeout};
  const std::initializer_list<int> ipsec{IpsecOption(0), IpsecOption(1), AuthOption(0), AuthOption(1)};

  // With no printer, everything is emptied, every box gets the locked look and every input is
  // disabled.
  if (t.state.printerCount == 0) {
    Empty(w);
    looks({kName, Text(1), Text(2), Text(3), kTimeout}, true);
    enableAll(options, false);
    enableAll(network, false);
    enableAll(ipsec, false);
    enableAll({kIpsecSetup, kClock}, false);
    return;
  }
  const bool usb = t.state.connection == ConnectionKind::kUsb;
  if (usb) {
    // For USB, every setting can be edited. The IPsec setup button follows the right here, but
    // EnableShow below may disable it again.
    enableAll(options, true);
    enableAll(network, true);
    looks({kName, Text(1), Text(2), Text(3), kTimeout}, false);
    enableAll(ipsec, true);
    enableAll({kIpsecSetup, kClock}, Right());
  } else {
    // For a network printer, only the name box keeps the open look. The address boxes and the
    // timeout are locked, and IPsec stays disabled; the clock still follows the right.
    enableAll(options, false);
    enableAll(network, false);
    SetLook(kName, false);
    looks(network, true);
    enableAll(ipsec, false);
    EnableItem(w, kIpsecSetup, false);
    EnableItem(w, kClock, Right());
  }

  // The name is cut to kPrinterNameMax bytes before it is converted for display.
  SetDlgItemTextW(w, kName, TextFromAnsi(record.printerName.substr(0, kPrinterNameMax)).c_str());
  // Apply reads option 0 as the value 0, so a nonzero stored value is shown on the pair's second
  // option.
  CheckPair(w, StartupOption(0), record.startupInterface != 0);
  CheckPair(w, AddressOption(0), record.addressMode != 0);
  // This matches the address boxes to the stored mode. It does nothing unless a USB printer is
  // selected, so the network case keeps its locked boxes.
  AddressOptionClicked(record.addressMode != 0 ? 1 : 0);
  for (int i = 0; i < 3; ++i) SetBoxText(w, kAddressBoxes[i], AddressText(record.*kAddressFields[i]));
  // An out-of-range timeout such as 7 or -1 is reset to 0 in the record itself, so the list always
  // gets a valid selection.
  if (record.sessionTimeout < 0 || static_cast<std::size_t>(record.sessionTimeout) >= kTimeoutEntries.size()) {
    record.sessionTimeout = 0;
  }
  SendDlgItemMessageW(w, kTimeout, CB_SETCURSEL, static_cast<WPARAM>(record.sessionTimeout), 0);
  SetBoxText(w, kMac, MacText(record.macAddress));
  // Records whether the printer had IPsec on, so that Apply knows when to send the write that
  // switches it off.
  t.values.ipsecOnPrinter = record.ipsecEnabled != 0;
  // Without IPsec the authentication kind is forced to 0, and AuthMark then shows it with both
  // options cleared.
  if (record.ipsecEnabled == 0) record.ipsecAuth = 0;
  EnableShow(record.ipsecEnabled != 0);
  AuthShow();
}

void SelectTab::EnableShow(bool on) {
  CheckPair(host_.window, IpsecOption(0), on);
  // The IPsec setup button needs IPsec on, a USB printer and the right, all together.
  EnableItem(host_.window, kIpsecSetup, on && UsbPrinter() && Right());
}

void SelectTab::AuthShow() { AuthMark(host_.transfer().values.record.ipsecAuth); }

void SelectTab::IpsecChanged(const IpsecTabChange& change) {
  if (change.enabled) EnableShow(*change.enabled);
  if (change.auth) AuthMark(*change.auth);
}

void SelectTab::AuthMark(std::int16_t auth) {
  // 1 checks the pre-shared key option and 2 the certificate option; any other value clears both.
  if (auth == 1 || auth == 2) {
    CheckPair(host_.window, AuthOption(0), auth == 2);
  } else {
    ClearPair(host_.window, AuthOption(0));
  }
}

void SelectTab::AddressOptionClicked(int index) {
  // For a network printer or no printer, the address boxes keep the state and look that Show gave
  // them.
  if (!UsbPrinter()) return;
  for (const int id : kAddressBoxes) {
    // Index 1, the fixed address, opens the three boxes; index 0 disables them and gives them the
    // locked look.
    EnableItem(host_.window, id, index == 1);
    SetLook(id, index != 1);
  }
}

void SelectTab::Apply() {
  HWND w = host_.window;
  const Transfer t = host_.transfer();
  SettingsRecord& record = t.values.record;
  // The name is taken for every kind of connection; the block below runs only for a USB printer.
  record.printerName = PrinterNameBytes(BoxText(w, kName));
  if (UsbPrinter()) {
    const bool fixed = ItemChecked(w, AddressOption(1));
    std::array<Ipv4Bytes, 3> addresses{};
    for (int i = 0; i < 3; ++i) {
      const std::u16string typed = BoxText(w, kAddressBoxes[i]);
      const AddressRead read = ReadAddress(typed);
      // With a fixed address every box must read as complete. The first box that does not stops
      // Apply with a warning that shows its tag and the typed text, before any other field
      // changes. In automatic mode, whatever octets were read are stored.
      if (fixed && !read.complete) {
        ShowMessage(w, std::u16string(kParameterError) + u"\r詳細：" + std::u16string(kAddressTags[i]) + typed,
                   MB_ICONWARNING);
        return;
      }
      addresses[static_cast<std::size_t>(i)] = read.octets;
    }
    // The inverse of Show's mapping: option 0 checked stores 0 and the second option stores 1.
    record.startupInterface = ItemChecked(w, StartupOption(0)) ? 0 : 1;
    record.addressMode = ItemChecked(w, AddressOption(0)) ? 0 : 1;
    for (int i = 0; i < 3; ++i) record.*kAddressFields[i] = addresses[static_cast<std::size_t>(i)];
    // The list always holds a selection once shown; without one the
    // session timeout is "なし".
    const LRESULT timeout = SendDlgItemMessageW(w, kTimeout, CB_GETCURSEL, 0, 0);
    record.sessionTimeout =
        timeout >= 0 && static_cast<std::size_t>(timeout) < kTimeoutEntries.size() ? static_cast<std::int16_t>(timeout) : 0;
    record.ipsecEnabled = ItemChecked(w, IpsecOption(0)) ? 0 : 1;
    // With neither authentication option checked, the kind is 0.
    record.ipsecAuth = ItemChecked(w, AuthOption(0)) ? 1 : ItemChecked(w, AuthOption(1)) ? 2 : 0;
    // The switch-off write runs before the tab write. When it fails, its message box is shown and
    // Apply still goes on to TabWrite.
    if (record.ipsecEnabled == 0 && t.values.ipsecOnPrinter) {
      // Only a write the printer took clears the mark: a failed one is
      // tried again by the next apply.
      const ResultCode result = IpsecModeWrite(t, kIpsecOff);
      if (result == 0) {
        t.values.ipsecOnPrinter = false;
      } else {
        FailureBox(w, ipsec_text::kModeWriteFailed, result, t.state.netError);
      }
    }
    // These two steps together mean the record never holds IPsec on with an authentication kind of
    // 0.
    if (record.ipsecEnabled == 0) {
      record.ipsecAuth = 0;
      AuthShow();
    }
    if (record.ipsecAuth == 0) {
      record.ipsecEnabled = 0;
      EnableShow(false);
    }
  }
  // Runs for network printers too, with the record as changed above.
  const ResultCode result = TabWrite(t, form::kSelectTab, host_.waitUntilIdle);
  if (result != 0) ShowMessage(w, MessageOf(result, t.state.netError), MB_ICONWARNING);
}

void SelectTab::ClockSet() {
  const Transfer t = host_.transfer();
  const ResultCode result = ClockWrite(t);
  if (result != 0) FailureBox(host_.window, ipsec_text::kClockFailed, result, t.state.netError);
}

bool SelectTab::OnCommand(int id, WORD code) {
  // Only clicks are handled here; any other notification returns false so that the caller can
  // handle it.
  if (code != BN_CLICKED) return false;
  HWND w = host_.window;
  const Transfer t = host_.transfer();
  const bool none = t.state.printerCount == 0;
  if (id == kApply || id == kShow) {
    // When ConfirmTabButton declines, the click still counts as handled.
    if (!ConfirmTabButton(w, t.state.printerCount, id == kApply)) return true;
    if (id == kApply) {
      Apply();
    } else {
      // Polls and reads first, so that Show displays fresh values.
      host_.pollAndRead();
      Show();
    }
    return true;
  }
  if (id == AddressOption(0) || id == AddressOption(1)) {
    AddressOptionClicked(id - AddressOption(0));
    return true;
  }
  if (id == IpsecOption(0) || id == IpsecOption(1)) {
    // For a network printer these clicks change nothing. IpsecOption(1) is the enabled option.
    if (UsbPrinter()) EnableShow(id == IpsecOption(1));
    return true;
  }
  if (id == AuthOption(0) || id == AuthOption(1)) {
    if (UsbPrinter()) AuthShow();
    return true;
  }
  // The start-up options need no action until Apply reads them.
  if (id == StartupOption(0) || id == StartupOption(1)) return true;
  if (id == kIpsecSetup) {
    // Over the network the IPsec setup is not opened, and no message is shown.
    if (t.state.connection == ConnectionKind::kNetwork) return true;
    if (none) {
      ShowMessage(w, form::kNoPrinterConnected, MB_ICONWARNING);
    } else if (host_.openIpsecSetup) {
      host_.openIpsecSetup();
    }
    return true;
  }
  if (id == kClock) {
    ClockSet();
    return true;
  }
  return false;
}

}  // namespace zk::statmon
