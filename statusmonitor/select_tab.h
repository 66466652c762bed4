// Tab 6, the printer selection and the printer's network settings: which
// printer is watched, its name, start-up interface, address settings,
// session timeout, MAC address and IPsec state, and its clock. Over the
// network only the name and the clock are written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/ipsec_forms.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/settings_transfer.h"
#include "statusmonitor/tab_layout.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

namespace select_tab {
inline constexpr int kPrinters = form::kSelectPrinters;       // Combo7_1
inline constexpr int kApply = rights_controls::kSelectApply;  // Command7(0)
inline constexpr int kIpsecSetup = rights_controls::kIpsecSetup;  // Command7_2
inline constexpr int kClock = rights_controls::kClockSync;    // Command7_3
inline constexpr int kSearch = 1604;                          // Command7_1
inline constexpr int kShow = 1605;                            // Command7(1)
// Text7(n): name, address, mask, gateway, MAC address.
constexpr int Text(int index) { return 1610 + index; }
inline constexpr int kName = Text(0);
inline constexpr int kMac = Text(4);
// The option pairs, index 0 and 1 each.
constexpr int StartupOption(int index) { return 1620 + index; }  // Option7_1
constexpr int AddressOption(int index) { return 1622 + index; }  // Option7_2
constexpr int IpsecOption(int index) { return 1624 + index; }    // Option7_3
constexpr int AuthOption(int index) { return 1626 + index; }     // Option7_4
inline constexpr int kTimeout = 1630;                         // Combo7_2

// The looks of the boxes.
inline constexpr std::uint32_t kLockedColour = 0xFFFFC0;  // RGB 192, 255, 255
}  // namespace select_tab

inline constexpr std::array<std::u16string_view, 5> kTimeoutEntries{u"なし", u"10分", u"20分", u"30分", u"60分"};

// The tab's controls (but those the rights place) for the main window's
// template.
std::vector<DialogItem> SelectTabItems();

// The record's address as the tab shows it: each octet after a blank, joined by ".".
std::u16string AddressText(const Ipv4Bytes& address);
// The MAC address as two upper-case hexadecimal digits a byte, joined by "-".
std::u16string MacText(const MacBytes& mac);
// The name typed, blanks around it dropped, as the record keeps it: at most
// 10 characters, each one byte of the ANSI code page ('?' for a character
// that has no single-byte code).
std::string PrinterNameBytes(std::u16string_view typed);

// What the tab asks of the main window besides a tab's.
struct SelectHost : TabHost {
  // Shows the IPsec set-up modally (nothing when there is none).
  std::function<void()> openIpsecSetup;
  RightsTable rights{};
};

class SelectTab {
 public:
  explicit SelectTab(SelectHost host) : host_(std::move(host)) {}

  // Empties the tab, fills the timeout list; without the tab's right the
  // write, clock and IPsec buttons stay disabled for the run.
  void Init();
  // The record to the tab, in the state of the selected printer (none, network, USB).
  void Show();
  // The tab's input into the record and to the printer ("設定").
  void Apply();
  // The printer's clock from the computer's.
  void ClockSet();
  // IPsecForm has closed: the IPsec switch and the authentication kind
  // where the download changed them.
  void IpsecChanged(const IpsecTabChange& change);
  // A click on a control of the tab but the printer list and the search;
  // false for another control.
  bool OnCommand(int id, WORD code);

  // Whether the box has the locked look.
  bool Locked(int id) const;

 private:
  bool Right() const { return HasRight(host_.rights, host_.isAdministrator, kRightPrinterSelection); }
  bool UsbPrinter() const;
  void EnableShow(bool on);
  void AuthShow();
  void AuthMark(std::int16_t auth);
  void AddressOptionClicked(int index);
  void SetLook(int id, bool locked);

  SelectHost host_;
  std::map<int, bool> locked_;
};

}  // namespace zk::statmon
