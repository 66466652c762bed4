// The port page: an existing port, or a new one through a port monitor.
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/page_layout.h"
#include "setup/wizard/page_texts.h"
#include "setup/wizard/setup_app.h"


namespace zk::setup {
namespace {


// Each radio button sits above its own list, and the first button starts the group. Both lists
// sort their items, so an item's position is unrelated to the order it was added, and FillMonitors
// keeps its row in the item data.
DialogTemplate PortTemplate() {
  DialogTemplate layout = PageFrame();
  layout.items.push_back(PageItem(ControlClass::kButton, page::kUseExisting,
                                  BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 100, 10, 175, 10));
  layout.items.push_back(PageItem(ControlClass::kListBox, page::kPortList,
                                  LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_TABSTOP, 115, 25, 160, 45, u" "));
  layout.items.push_back(PageItem(ControlClass::kButton, page::kCreateNew, BS_AUTORADIOBUTTON, 100, 80, 175, 10));
  layout.items.push_back(PageItem(ControlClass::kListBox, page::kMonitorList,
                                  LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_TABSTOP, 115, 95, 160, 45, u" "));
  layout.items.push_back(HintItem(page::kPortHint));
  return layout;
}

// The first item that begins with `text`, ignoring case; LB_ERR for none.
LRESULT ItemBeginningWith(HWND list, const std::u16string& text) {
  // Starting at -1 searches the whole list, and the match is by prefix, so "COM1" finds an
  // existing "COM10"; callers treat such a hit as already listed.
  return SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

CIWzPort::CIWzPort(CIWzSheet& sheet) : InstallPage(sheet, PortTemplate()) {}

void CIWzPort::OnInitDialog() {
  font_.Apply(Window(), {page::kUseExisting, page::kPortList, page::kCreateNew, page::kMonitorList, page::kPortHint});
}

// The setup info's monitors for the model are added first, each with its index j as item data.
// Installed system monitors follow with -1, the MonitorRow value that OnWizardNext copies for a
// monitor the setup info does not list.
void CIWzPort::FillMonitors() {
  CQLSetupApp& app = TheApp();
  HWND list = Item(page::kMonitorList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SetupInfo* info = app.setupInfo;
  const int row = owner_.ModelRow;
  const int count = info != nullptr ? info->MonitorCount(row) : 0;
  for (int j = 0; j < count; ++j) {
    const std::u16string name(info->MonitorName(row, j));
    LRESULT item = ItemBeginningWith(list, name);
    if (item == LB_ERR) item = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // When a name is already listed, its item data is overwritten, so the later index j wins for a
    // repeated name.
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(item), j);
  }
  // System monitors are added only when bit 0 of MonitorFlag is set and a support library is
  // loaded.
  if (info == nullptr || (info->MonitorFlag() & 1) == 0 || app.supportLibrary == nullptr) return;
  const SetupSupportLibrary& support = *app.supportLibrary;
  for (const auto& name : Enumerated([&](char16_t* b, std::uint32_t* s) { return support.EnumPortMonitors(b, s); })) {
    if (ItemBeginningWith(list, name) != LB_ERR) continue;
    const LRESULT item = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(item), -1);
  }
}

void CIWzPort::FillPorts() {
  HWND list = Item(page::kPortList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const SetupSupportLibrary* support = TheApp().supportLibrary;
  if (support == nullptr) return;
  for (const auto& name :
       Enumerated([&](char16_t* b, std::uint32_t* s) { return support->EnumPorts(nullptr, b, s); })) {
    // A port whose name begins an item already in the list is skipped.
    if (ItemBeginningWith(list, name) == LB_ERR) {
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
}

bool CIWzPort::OnSetActive() {
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  // The lists are rebuilt only on the first visit or after the model row changes, so returning to
  // the page keeps the user's choice.
  if (!filled_ || owner_.ModelRow != filledRow_) {
    filled_ = true;
    filledRow_ = owner_.ModelRow;
    CheckDlgButton(Window(), page::kUseExisting, BST_UNCHECKED);
    CheckDlgButton(Window(), page::kCreateNew, BST_UNCHECKED);
    if (SetupInfo* info = TheApp().setupInfo) info->SelectModel(owner_.ModelRow);
    FillMonitors();
    HWND monitors = Item(page::kMonitorList);
    HWND ports = Item(page::kPortList);
    // With no monitor, Create new is disabled and its list hidden, so only an existing port can be
    // chosen; otherwise the first monitor is selected.
    const bool noMonitor = SendMessageW(monitors, LB_GETCOUNT, 0, 0) <= 0;
    if (noMonitor) {
      EnableWindow(Item(page::kCreateNew), FALSE);
      ShowWindow(monitors, SW_HIDE);
    } else {
      EnableWindow(Item(page::kCreateNew), TRUE);
      ShowWindow(monitors, SW_SHOW);
      SendMessageW(monitors, LB_SETCURSEL, 0, 0);
      SendMessageW(ports, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    FillPorts();
    ShowWindow(ports, SW_SHOW);
    // The port selection is set after FillPorts, because the refill clears any earlier one.
    if (noMonitor) {
      SendMessageW(ports, LB_SETCURSEL, 0, 0);
      SendMessageW(monitors, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    // The checked radio button matches the list that holds the selection.
    CheckDlgButton(Window(), noMonitor ? page::kUseExisting : page::kCreateNew, BST_CHECKED);
  }
  owner_.SetButtons(1, 1);
  return true;
}

void CIWzPort::OnCommand(int id, WORD code) {
  HWND monitors = Item(page::kMonitorList);
  HWND ports = Item(page::kPortList);
  const auto none = static_cast<WPARAM>(-1);
  // Clicking a radio button selects the first item of its own list and clears the other list;
  // focusing a list checks its radio button instead.
  if (id == page::kCreateNew && code == BN_CLICKED) {
    SendMessageW(monitors, LB_SETCURSEL, 0, 0);
    SendMessageW(ports, LB_SETCURSEL, none, 0);
  } else if (id == page::kUseExisting && code == BN_CLICKED) {
    SendMessageW(ports, LB_SETCURSEL, 0, 0);
    SendMessageW(monitors, LB_SETCURSEL, none, 0);
  } else if (id == page::kMonitorList && code == LBN_SETFOCUS) {
    CheckDlgButton(Window(), page::kCreateNew, BST_CHECKED);
    CheckDlgButton(Window(), page::kUseExisting, BST_UNCHECKED);
    SendMessageW(ports, LB_SETCURSEL, none, 0);
  } else if (id == page::kPortList && code == LBN_SETFOCUS) {
    CheckDlgButton(Window(), page::kUseExisting, BST_CHECKED);
    CheckDlgButton(Window(), page::kCreateNew, BST_UNCHECKED);
    SendMessageW(monitors, LB_SETCURSEL, none, 0);
  }
}

LRESULT CIWzPort::OnWizardNext() {
  // Returning 0 lets the wizard move on; -1 keeps the page open after the message.
  if (IsDlgButtonChecked(Window(), page::kCreateNew) == BST_CHECKED) {
    // An empty port name asks for a new port through the chosen monitor.
    owner_.PortName.clear();
    HWND monitors = Item(page::kMonitorList);
    const LRESULT item = SendMessageW(monitors, LB_GETCURSEL, 0, 0);
    if (item != LB_ERR) {
      // The item data is the monitor's row in the setup info, or -1 for an installed system
      // monitor.
      owner_.MonitorRow = static_cast<int>(SendMessageW(monitors, LB_GETITEMDATA, static_cast<WPARAM>(item), 0));
      owner_.MonitorName = ListText(monitors, static_cast<int>(item));
      // An empty item text counts as no selection and falls through to the kNoMonitor message.
      if (!owner_.MonitorName.empty()) return 0;
    }
    owner_.MessageBox(text::kNoMonitor);
    return -1;
  }
  // An existing port needs no monitor, so MonitorRow is set to -1 for this choice.
  owner_.MonitorRow = -1;
  HWND ports = Item(page::kPortList);
  const LRESULT item = SendMessageW(ports, LB_GETCURSEL, 0, 0);
  if (item != LB_ERR) {
    // The port name is the text of the selected list item.
    owner_.PortName = ListText(ports, static_cast<int>(item));
    if (!owner_.PortName.empty()) return 0;
  }
  owner_.MessageBox(text::kNoPort);
  return -1;
}

}  // namespace zk::setup
