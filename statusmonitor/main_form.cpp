/*
 * Runs the monitor's dialog, which is built from a template, and a hidden icon window that owns
 * the notification-area icon. Messages reach OnMessage through DialogProcedure and OnIcon through
 * IconProcedure. Load builds everything in a fixed order: it binds the USB library, scans
 * printers, sets up the tabs, adds the icon and starts the poll timer. Every printer action runs
 * under an Operation, which guards inOperation_. Loops that pump messages inside an action
 * (WaitOneSecond, PumpUntil, ProcessMessages, modal boxes) therefore cannot start a second action,
 * and an icon open blocked meanwhile is posted again afterwards. state_ and values_ are shared
 * with the tab helpers. The prev* fields hold what was last shown, for the poll timer's change
 * test.
 */
#include "statusmonitor/main_form.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/text/case_fold.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls.h"
#include "platform/windows/menus.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/taskbar.h"
#include "statusmonitor/admin_form.h"
#include "statusmonitor/command_log_form.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/ipsec_forms.h"
#include "statusmonitor/condition_tab.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/modal_form.h"
#include "statusmonitor/popup_placement.h"
#include "statusmonitor/printer_list.h"
#include "statusmonitor/profile_text.h"
#include "statusmonitor/property_tab.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/status_caption.h"
#include "statusmonitor/status_tab.h"
#include "statusmonitor/status_poll.h"
#include "statusmonitor/status_table.h"
#include "statusmonitor/wait_form.h"

namespace zk::statmon {
namespace {

// The window class of the icon window. It is registered once in Load and used by CreateWindowExW
// there.
constexpr const char16_t* kIconClass = u"ZK710StatusMonitorIcon";
// The buffer length passed to ReadProfileText for the saved printer name.
constexpr std::size_t kMaxIniPrinterLength = 256;

// The apply and show buttons of the settings tabs.
struct SettingsButtons {
  int tab;
  int apply;
  int show;
};
// OnMessage checks a click against the apply and show ids of each row. It passes the row's tab to
// OnSettingsButton, with apply true only for the apply id.
constexpr SettingsButtons kSettingsButtons[] = {
    {form::kPrinterSettingsTab, rights_controls::kConditionApply, condition_tab::kShow},
    {form::kRetransferTab, rights_controls::kRetransferApply, grid_tabs::kRetransferShow},
    {form::kCurlTab, rights_controls::kCurlApply, grid_tabs::kCurlShow},
};

// What the state picture posts once it has loaded: a private message of the
// program's own range (WM_APP + 1), clear of the dialog messages.
constexpr UINT kPictureLoaded = 0x8000 + 1;
// How often a wait for the state picture looks at the clock.
constexpr UINT kPictureTickMs = 100;

// Which tab shows which controls, in the template's order. The controls
// guarded by rights follow them, the maintenance tab's own come last.
struct TabControls {
  int tab;
  std::vector<DialogItem> (*items)();
};
// Used twice. MainFormTemplate appends each row's items to the template in this order, and ShowTab
// builds the same lists to show only the current tab's items. The other tab's items come from
// MaintenanceTabItems, not from this table.
constexpr TabControls kTabControls[] = {
    {form::kPropertiesTab, &PropertyTabItems},    {form::kStatusTab, &StatusTabItems},
    {form::kPrinterSettingsTab, &ConditionTabItems}, {form::kRetransferTab, &GridTabs::RetransferItems},
    {form::kCurlTab, &GridTabs::CurlItems},       {form::kMediaTab, &MediaTabItems},
    {form::kSelectTab, &SelectTabItems},
};

}  // namespace

// Marks a printer action as running; one that arrives meanwhile, from a
// loop that pumps messages inside it, is ignored. The icon's open is kept
// and comes again once the action ends.
class MainForm::Operation {
 public:
  // took_ is true only for the outermost Operation. A nested one finds inOperation_ already set,
  // leaves it set, and its destructor does nothing.
  explicit Operation(MainForm& form) : form_(form), took_(!form.inOperation_) { form_.inOperation_ = true; }
  ~Operation() {
    if (!took_) return;
    // The flag is cleared before AskOpenAgain, so that the reposted open can take its own
    // Operation.
    form_.inOperation_ = false;
    form_.AskOpenAgain();
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  bool Took() const { return took_; }

 private:
  MainForm& form_;
  bool took_;
};

// Worked size: cx is the tabs' right edge plus 4, and cy is the tabs' bottom plus 26. This leaves
// room for the 60 by 14 minimise button placed 6 below the tabs and 64 in from the right edge.
// Items follow in this order: tab control, minimise button, each tab's items, rights-guarded
// items, then maintenance items.
DialogTemplate MainFormTemplate() {
  DialogTemplate t;
  t.caption = MessageTitle();
  t.fontFace = std::u16string(kFormFace);
  t.pointSize = kFormPoints;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = form::kTabsX + form::kTabsWidth + 4;
  t.cy = form::kTabsY + form::kTabsHeight + 26;
  t.items = {
      {ControlClass::kTab, form::kTabs, u"", WS_TABSTOP, form::kTabsX, form::kTabsY, form::kTabsWidth,
       form::kTabsHeight},
      {ControlClass::kButton, form::kMinimise, u"最小化", BS_PUSHBUTTON | WS_TABSTOP, t.cx - 64,
       form::kTabsY + form::kTabsHeight + 6, 60, 14},
  };
  for (const TabControls& tab : kTabControls) {
    const std::vector<DialogItem> items = tab.items();
    t.items.insert(t.items.end(), items.begin(), items.end());
  }
  for (const TabItem& guarded : RightsTabItems()) t.items.push_back(guarded.item);
  const std::vector<DialogItem> maintenance = MaintenanceTabItems();
  t.items.insert(t.items.end(), maintenance.begin(), maintenance.end());
  return t;
}

// state_ is held by reference, so the MonitorState must outlive the form. access_ receives the
// form itself.
MainForm::MainForm(MonitorState& state, ProgramSetup setup, const LibraryNames& names)
    : state_(state), setup_(std::move(setup)), access_(*this, names) {}

MainForm::~MainForm() {
  // The icon is deleted while iconWindow_ still exists, because NIM_DELETE names that window.
  RemoveIcon();
  if (iconWindow_ != nullptr) DestroyWindow(iconWindow_);
  if (window_ != nullptr) DestroyWindow(window_);
}

bool MainForm::Load() {
  // Registration is attempted once per process. If it failed, every later Load returns false as
  // well.
  static const bool registered = [] {
    WNDCLASSW iconClass{};
    iconClass.lpfnWndProc = &MainForm::IconProcedure;
    iconClass.lpszClassName = kIconClass;
    return RegisterClassW(&iconClass) != 0;
  }();
  if (!registered) return false;
  const DialogTemplate formTemplate = MainFormTemplate();
  // this goes in as the init parameter. DialogProcedure stores it at WM_INITDIALOG.
  window_ = CreateDialogIndirectParamW(nullptr, &formTemplate, nullptr, &MainForm::DialogProcedure,
                                       reinterpret_cast<LPARAM>(this));
  iconWindow_ = CreateWindowExW(0, kIconClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // If only one window was created, the destructor still destroys it, since it checks each handle
  // for null.
  if (window_ == nullptr || iconWindow_ == nullptr) return false;
  // Until this line, IconProcedure finds no form and passes every message to DefWindowProcW.
  SetWindowLongPtrW(iconWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  HWND tabs = GetDlgItem(window_, form::kTabs);
  // Caption i is inserted at index i. ShowTab and CurrentTab use these indexes directly as the
  // form::k...Tab ids.
  for (std::size_t i = 0; i < form::kTabCaptions.size(); ++i) {
    std::u16string text(form::kTabCaptions[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }

  // One Operation covers the whole start. The poll timer and icon clicks that arrive in the pumps
  // below start nothing, and an open asked meanwhile is posted when Load returns.
  const Operation operation(*this);
  if (state_.usbLibraryPresent) {
    // Binds the USB library now, so that a missing library or port manager
    // is told at start.
    try {
      INT slot = 0;
      INT target = 0;
      // A scan whose slot and target results are thrown away. It only forces the library and its
      // dependencies to bind now.
      ZK_STATMON_ENTRY(access_.Usb(), ZKCMD_ScanPrinter)(&slot, &target);
    } catch (const LibraryMissing&) {
      MessageBoxW(nullptr, std::u16string(kPortManagerMissingText).c_str(), MessageTitle().c_str(), MB_ICONWARNING);
      // Load returns false, and main then exits with 0.
      return false;
    } catch (const std::exception&) {
      // Any other failure: the start goes on with what could be set up.
    }
  }
  // PrinterScan fails only when the library is missing, and it has already called End by then.
  if (!PrinterScan()) return false;
  SelectSavedPrinter();
  if (!setup_.iniPath.empty()) CardTypeLoad(setup_.iniPath, values_.record.cardKind);
  selectTab_ = std::make_unique<SelectTab>(SelectHosting());
  selectTab_->Init();
  PropertyInit(window_);
  maintenance_ = std::make_unique<MaintenanceTab>(window_, access_, state_);
  maintenance_->Init(ProgramFolderText(setup_.programFolder));
  MediaInit(window_);
  // The status tab is given the picture message id and a callback into PumpUntil, so it can wait
  // for its picture to load while messages keep flowing.
  statusTab_ = std::make_unique<StatusTab>(
      window_, setup_.programFolder, kPictureLoaded,
      [this](const std::function<bool()>& done, std::uint32_t boundMs) { PumpUntil(done, boundMs); });
  statusTab_->Init(setup_.rights, setup_.isAdministrator);
  ConditionInit(window_);
  gridTabs_ = std::make_unique<GridTabs>(window_, access_.ColourAdvisor(), values_.record);
  gridTabs_->Init();
  // Rights are applied after every tab is set up, so they act on the controls in their final
  // state.
  ApplyRights(window_, setup_.rights, setup_.isAdministrator);
  AddIcon();
  // Marked pending before the first Poll and TabRead, as ChooseFrom and OnSelectSearch also do
  // after a printer change.
  values_.firstReadPending = true;
  ShowTab(form::kStatusTab);
  Poll();
  TabRead();
  StatusShow();
  // The first status shown becomes the baseline for OnPollTimer's change test.
  StorePrevious();
  // The poll timer starts only after everything above is ready.
  SetTimer(window_, form::kPollTimer, form::kPollIntervalMs, nullptr);
  switch (setup_.mode) {
    // Hidden start: only the icon is shown. Open or the poll timer shows the window later.
    case StartMode::kHidden: break;
    case StartMode::kPrinterSelection:
      ShowTab(form::kSelectTab);
      // The tab shows what the printer holds: values never read would be
      // written back by "設定".
      TabRead();
      SelectShow();
      ShowWindowNow();
      break;
    case StartMode::kNormal: ShowWindowNow(); break;
  }
  return true;
}

int MainForm::Run() {
  MSG message{};
  // Ends when End sets ending_, or when GetMessageW takes the WM_QUIT that End posts.
  while (!ending_ && GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// waitBusy_ is passed to ticker_.Tick by the poll timer for the length of the wait. The wait timer
// makes sure a message arrives by the deadline, so that GetMessageW does not block past it.
void MainForm::WaitOneSecond() {
  waitBusy_ = true;
  SetTimer(window_, form::kWaitTimer, form::kWaitMs, nullptr);
  // Each wait ends at its own time, whatever another wait's timer does.
  const std::uint64_t deadline = CurrentClock().TickMs() + form::kWaitMs;
  MSG message{};
  while (!ending_ && CurrentClock().TickMs() < deadline && GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // A WM_QUIT taken here is posted again, so that Run's loop also sees it and stops.
  if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
  KillTimer(window_, form::kWaitTimer);
  waitBusy_ = false;
}

bool MainForm::WaitUntilIdle() {
  // The callback stops the poll timer while the printer is awaited (on false). It restarts the
  // timer afterwards, unless the program is ending.
  return statmon::WaitUntilIdle(access_, state_, window_, [this](bool on) {
    if (on && !ending_) {
      SetTimer(window_, form::kPollTimer, form::kPollIntervalMs, nullptr);
    } else {
      KillTimer(window_, form::kPollTimer);
    }
  });
}

void MainForm::PumpUntil(const std::function<bool()>& done, std::uint32_t boundMs) {
  const std::uint64_t deadline = CurrentClock().TickMs() + boundMs;
  // The picture timer wakes GetMessageW every 100 ms, so done() and the deadline are checked again
  // even when no other message comes. For example, a boundMs of 3000 gives about 30 ticks at most.
  SetTimer(window_, form::kPictureTimer, kPictureTickMs, nullptr);
  MSG message{};
  while (!ending_ && !done() && CurrentClock().TickMs() < deadline && GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
  KillTimer(window_, form::kPictureTimer);
}

// Handles whatever is already queued without blocking. A WM_QUIT is posted again and stops the
// draining.
void MainForm::ProcessMessages() {
  MSG message{};
  while (!ending_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

INT_PTR MainForm::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Messages that arrive before WM_INITDIALOG find no stored form and return FALSE.
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    return TRUE;
  }
  auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, DWLP_USER));
  return form != nullptr ? form->OnMessage(message, wParam, lParam) : FALSE;
}

LRESULT MainForm::IconProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Only the icon's callback message with this icon's id reaches the form. Anything else goes to
  // DefWindowProcW.
  if (form != nullptr && message == form::kIconCallback && wParam == form::kIconId) {
    form->OnIcon(static_cast<UINT>(lParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR MainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == form::kPollTimer) OnPollTimer();
      // The wait timer acts once. It is killed here and waitBusy_ is cleared, which is why
      // WaitOneSecond ends by its own deadline instead of by this flag. The picture timer has no
      // branch here: it only wakes the pump.
      if (wParam == form::kWaitTimer) {
        KillTimer(window_, form::kWaitTimer);
        waitBusy_ = false;
      }
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header != nullptr && header->idFrom == form::kTabs && header->code == TCN_SELCHANGE) OnTabChange();
      return TRUE;
    }
    case kPictureLoaded:
      if (statusTab_) statusTab_->PageLoadedSet(wParam);
      return TRUE;
    case WM_HSCROLL:
      // The folder browser gets the first chance at scroll messages. Anything else goes to the
      // condition tab's trackbars, with the scroll code in the low word of wParam and the position
      // in its high word.
      if (maintenance_ && maintenance_->OnBrowserMessage(message, wParam, lParam)) return TRUE;
      return ConditionScroll(window_, reinterpret_cast<HWND>(lParam), static_cast<WORD>(wParam & 0xFFFF),
                             static_cast<int>((wParam >> 16) & 0xFFFF))
                 ? TRUE
                 : FALSE;
    case WM_DRAWITEM:
      return gridTabs_ && lParam != 0 && gridTabs_->Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE
                                                                                                           : FALSE;
    case WM_CTLCOLORSTATIC:
      // wParam is the control's device context. Grid tabs are asked first, then the status tab's
      // captions. FALSE leaves the default colours.
      if (void* brush = gridTabs_ ? gridTabs_->LabelColours(reinterpret_cast<void*>(wParam),
                                                             reinterpret_cast<HWND>(lParam))
                                  : nullptr) {
        return reinterpret_cast<INT_PTR>(brush);
      }
      if (void* brush = statusTab_ ? statusTab_->CaptionColours(reinterpret_cast<void*>(wParam),
                                                                reinterpret_cast<HWND>(lParam))
                                   : nullptr) {
        return reinterpret_cast<INT_PTR>(brush);
      }
      return FALSE;
    case WM_COMMAND: {
      // Order matters here. Every id matched above is handled before the select tab's catch-all
      // for BN_CLICKED near the end.
      if (maintenance_ && maintenance_->OnBrowserMessage(message, wParam, lParam)) return TRUE;
      const int id = CommandId(wParam);
      const WORD code = CommandCode(wParam);
      if (id == form::kMinimise && code == BN_CLICKED) {
        ShowWindow(window_, SW_HIDE);
        return TRUE;
      }
      if (id == status_tab::kSearch && code == BN_CLICKED) {
        OnSearch();
        return TRUE;
      }
      if (id == status_tab::kCounterReset && code == BN_CLICKED) {
        OnCounterReset();
        return TRUE;
      }
      for (const SettingsButtons& b : kSettingsButtons) {
        if ((id == b.apply || id == b.show) && code == BN_CLICKED) {
          OnSettingsButton(b.tab, id == b.apply);
          return TRUE;
        }
      }
      if (gridTabs_ && gridTabs_->OnCommand(id, code)) return TRUE;
      if (id == rights_controls::kAdminOpen && code == BN_CLICKED) {
        // Only administrators get the admin form. For anyone else the click is consumed and
        // nothing happens.
        if (setup_.isAdministrator) ShowAdminForm(window_, setup_.rights, setup_.iniPath, setup_.isAdministrator);
        return TRUE;
      }
      if (id == maintenance_tab::kLogOpen && code == BN_CLICKED) {
        OnCommandLog();
        return TRUE;
      }
      if ((id == rights_controls::kTestPrint || id == rights_controls::kFirmwareStart) && code == BN_CLICKED) {
        OnMaintenance(id);
        return TRUE;
      }
      if (statusTab_ && statusTab_->OnJobList(id, code)) return TRUE;
      if (id == form::kStatusPrinters && code == CBN_SELCHANGE) {
        OnPrinterChosen();
        return TRUE;
      }
      if ((id == media_tab::kApply || id == media_tab::kShow) && code == BN_CLICKED) {
        const Operation operation(*this);
        if (operation.Took()) MediaCommand(MediaHosting(), id);
        return TRUE;
      }
      if (id == select_tab::kSearch && code == BN_CLICKED) {
        OnSelectSearch();
        return TRUE;
      }
      if (id == select_tab::kPrinters && code == CBN_SELCHANGE) {
        OnSelectChoose();
        return TRUE;
      }
      if (selectTab_ && code == BN_CLICKED) {
        const Operation operation(*this);
        // If the Operation could not be taken, or the tab does not handle the id, control falls
        // through to the IDCANCEL test.
        if (operation.Took() && selectTab_->OnCommand(id, code)) return TRUE;
      }
      if (id == IDCANCEL) {
        OnClose();
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_ENDSESSION:
      // wParam is nonzero only when the session really ends. In that case the program ends without
      // asking and without saving the printer choice.
      if (wParam != 0) End();
      return TRUE;
    default: return FALSE;
  }
}

void MainForm::OnIcon(UINT event) {
  // Icon events are ignored while the window shows or the program is ending. popupOpen_ stops a
  // second menu while TrackPopupMenuEx is pumping messages.
  if (Visible() || ending_) return;
  if (event == WM_LBUTTONDBLCLK) {
    Open();
  } else if (event == WM_RBUTTONDOWN && !popupOpen_) {
    Popup();
  }
}

void MainForm::Open() {
  const Operation operation(*this);
  if (!operation.Took()) {
    // The open is remembered. The running Operation's destructor posts it again through
    // AskOpenAgain.
    openAsked_ = true;
    return;
  }
  Poll();
  // The status tab comes to the front before the read, so the read is its.
  ShowTab(form::kStatusTab);
  TabRead();
  StatusShow();
  StorePrevious();
  ShowWindowNow();
  SetFocus(window_);
}

void MainForm::AskOpenAgain() {
  // The exchange clears the request in every case, so each blocked open is posted again at most
  // once.
  if (!std::exchange(openAsked_, false) || ending_ || iconWindow_ == nullptr) return;
  // As the icon's double click: it waits its turn behind what came before
  // it, and is let go if the window shows by then.
  PostMessageW(iconWindow_, form::kIconCallback, form::kIconId, WM_LBUTTONDBLCLK);
}

void MainForm::ShowVersionTab() {
  ShowTab(form::kOtherTab);
  ShowWindowNow();
}

void MainForm::Popup() {
  const ScreenSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The taskbar where the desktop really has it (its tray, where the icon
  // docked), so the menu opens beside the icon on the screen.
  const zk::windows::TaskbarView taskbar = zk::windows::Taskbar();
  // PlacePopup derives the menu position, alignment flags and the rectangle to keep clear from the
  // taskbar and tray rectangles and the screen size.
  const PopupPlacement place = PlacePopup(taskbar.taskbar, taskbar.notifyArea, screen);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, form::kMenuOpen, std::u16string(form::kMenuOpenText).c_str());
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, form::kMenuVersion, std::u16string(form::kMenuVersionText).c_str());
  // Pending messages are handled before the menu's own modal loop starts.
  ProcessMessages();
  popupOpen_ = true;
  SetMenuDefaultItem(menu, 0, TRUE);
  TPMPARAMS params{sizeof(TPMPARAMS), place.exclude};
  // With TPM_RETURNCMD the chosen id is returned instead of posted. A dismissed menu returns 0,
  // which matches no item.
  const auto chosen = static_cast<UINT_PTR>(
      TrackPopupMenuEx(menu, place.flags | TPM_RETURNCMD, place.x, place.y, iconWindow_, &params));
  popupOpen_ = false;
  DestroyMenu(menu);
  if (chosen == form::kMenuOpen) Open();
  if (chosen == form::kMenuVersion) ShowVersionTab();
}

void MainForm::OnPollTimer() {
  // ticker_ decides, given waitBusy_, whether this tick polls at all.
  if (!ticker_.Tick(waitBusy_)) return;
  const Operation operation(*this);
  if (!operation.Took() || ending_) return;
  polls_.fetch_add(1);
  // 2 means no scan this tick, 1 a scan that found printers, and 0 a scan that found none. For
  // example, a count of 0 followed by a scan finding two printers gives 1, so a visible select tab
  // is read and shown again.
  int scanResult = 2;
  if (state_.printerCount == 0) {
    if (!PrinterScan()) return;
    scanResult = state_.printerCount != 0 ? 1 : 0;
  }
  if (state_.printerCount != 0) {
    Poll();
    const int tab = CurrentTab();
    if (Visible() && tab == form::kStatusTab) TabRead();
    if (Visible() && tab == form::kSelectTab && scanResult == 1) {
      TabRead();
      SelectShow();
    }
  } else {
    state_.currentStatus = 0;
    state_.currentCondition = 0;
    if (Visible() && CurrentTab() == form::kSelectTab && scanResult != 0) SelectShow();
  }
  StatusSeverity severity = kSeverityNone;
  if (state_.currentStatus < 0) {
    // A negative status is a printer error. A lost code sets the count to 0, so the next tick
    // scans again.
    if (IsLostCode(state_.currentStatus)) state_.printerCount = 0;
    severity = SeverityOf(state_.currentStatus);
  }
  if (Visible()) {
    if (CurrentTab() == form::kStatusTab) {
      // The status tab is redrawn in full only when status, condition or count changed, or when an
      // error box follows. Otherwise it is only refreshed.
      if (state_.currentStatus != prevStatus_ || state_.currentCondition != prevCondition_ ||
          state_.printerCount != prevCount_ || severity >= kSeverityErrorBox) {
        StatusShow();
        StorePrevious();
      } else {
        statusTab_->Refresh(state_, values_);
      }
    }
  } else if (severity >= kSeverityShowWindow) {
    ShowTab(form::kStatusTab);
    StatusShow();
    StorePrevious();
    ShowWindowNow();
  }
  if (severity >= kSeverityErrorBox) {
    // The poll timer stops while the modal error box runs its own message loop, so that ticks
    // under it do not raise more boxes. It restarts afterwards unless the program is ending.
    KillTimer(window_, form::kPollTimer);
    errorBoxes_.fetch_add(1);
    MessageBoxW(window_, MessageOf(state_.currentStatus, state_.netError).c_str(), MessageTitle().c_str(),
                MB_ICONERROR);
    if (!ending_) SetTimer(window_, form::kPollTimer, form::kPollIntervalMs, nullptr);
  }
}

void MainForm::OnTabChange() {
  const int tab = CurrentTab();
  // The controls switch before the Operation is tried, so the tab changes even while an action
  // runs. Only the read is skipped in that case.
  ShowTab(tab);
  const Operation operation(*this);
  if (!operation.Took()) return;
  Poll();
  TabRead();
  // Sets the tab's list back to the selected printer when there is more than one. For example,
  // printer 2 chosen on the select tab while the status list shows 0 makes the status list show 2.
  // selectionChanging_ makes the selection handlers ignore the change.
  const auto correct = [&](int id) {
    const LRESULT shown = SendDlgItemMessageW(window_, id, CB_GETCURSEL, 0, 0);
    if (state_.printerCount > 1 && shown >= 0 && shown != state_.selectedIndex) {
      selectionChanging_ = true;
      SendDlgItemMessageW(window_, id, CB_SETCURSEL, static_cast<WPARAM>(state_.selectedIndex), 0);
      selectionChanging_ = false;
    }
  };
  if (tab == form::kStatusTab) {
    correct(form::kStatusPrinters);
    StatusShow();
    StorePrevious();
  } else if (tab == form::kMediaTab) {
    MediaShow(window_, state_.printerCount, values_.record);
  } else if (tab == form::kPropertiesTab) {
    PropertyShow(window_, state_.printerCount, values_);
  } else if (tab == form::kPrinterSettingsTab || tab == form::kRetransferTab || tab == form::kCurlTab) {
    SettingsShow(tab);
  } else if (tab == form::kSelectTab) {
    correct(form::kSelectPrinters);
    SelectShow();
  }
}

void MainForm::OnClose() {
  const int answer =
      MessageBoxW(window_, std::u16string(form::kCloseQuestion).c_str(), MessageTitle().c_str(), MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return;
  waitBusy_ = false;
  if (!setup_.iniPath.empty()) {
    // The printer choice is saved only when an ini path exists. A save failure is reported, but
    // the program still ends.
    TellSaveFailure(window_, setup_.iniPath, PrinterChoiceSave(setup_.iniPath, setup_.isAdministrator, state_));
  }
  End();
}

void MainForm::End() {
  // The icon goes first. ending_ then stops every pump loop and the poll and icon handlers, and
  // the posted quit ends Run.
  RemoveIcon();
  ending_ = true;
  KillTimer(window_, form::kPollTimer);
  ShowWindow(window_, SW_HIDE);
  PostQuitMessage(0);
}

// A missing library ends the program and returns false. In every other outcome, entry 0 becomes
// selected in both lists; only a built list refills the lists first.
bool MainForm::PrinterScan() {
  const ListBuild built = BuildPrinterList(access_, state_);
  if (built == ListBuild::kLibraryMissing) {
    MessageBoxW(Visible() ? window_ : nullptr, std::u16string(kPortManagerMissingText).c_str(), MessageTitle().c_str(),
                MB_ICONWARNING);
    End();
    return false;
  }
  if (built == ListBuild::kBuilt) FillPrinterBoxes();
  selectionChanging_ = true;
  state_.selectedIndex = 0;
  SendDlgItemMessageW(window_, form::kStatusPrinters, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(window_, form::kSelectPrinters, CB_SETCURSEL, 0, 0);
  if (state_.printerCount != 0) {
    SelectEntry(state_, 0);
  } else {
    // With no printer found, the connection is reset to none.
    state_.connection = ConnectionKind::kNone;
  }
  selectionChanging_ = false;
  return true;
}

void MainForm::FillPrinterBoxes() {
  for (const int id : {form::kStatusPrinters, form::kSelectPrinters}) {
    SendDlgItemMessageW(window_, id, CB_RESETCONTENT, 0, 0);
    // With no printer, each list is disabled and shows a single placeholder text instead of
    // entries.
    const bool any = state_.printerCount != 0;
    EnableWindow(GetDlgItem(window_, id), any ? TRUE : FALSE);
    if (!any) {
      SendDlgItemMessageW(window_, id, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(std::u16string(kNoPrinterText).c_str()));
      continue;
    }
    for (const PrinterEntry& entry : state_.entries) {
      SendDlgItemMessageW(window_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.displayName.c_str()));
    }
  }
}

void MainForm::SelectSavedPrinter() {
  if (state_.printerCount == 0 || setup_.iniPath.empty()) return;
  // The name comes from key PRINTER in section PRINTERSETTING. Each byte becomes one UTF-16 unit
  // before the case-insensitive comparison with each display name.
  const std::string saved = ReadProfileText(setup_.iniPath, "PRINTERSETTING", "PRINTER", kMaxIniPrinterLength);
  if (saved.empty()) return;
  const std::u16string name(saved.begin(), saved.end());
  for (int i = 0; i < state_.printerCount; ++i) {
    if (text::EqualsNoCase(state_.entries[static_cast<std::size_t>(i)].displayName, name)) {
      selectionChanging_ = true;
      SendDlgItemMessageW(window_, form::kStatusPrinters, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendDlgItemMessageW(window_, form::kSelectPrinters, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SelectEntry(state_, i);
      selectionChanging_ = false;
      return;
    }
  }
}

void MainForm::Poll() { StatusPoll(access_, state_); }

void MainForm::TabRead() { statmon::TabRead(Transferring(), CurrentTab()); }

void MainForm::StatusShow() { statusTab_->Show(state_, values_); }

void MainForm::OnPrinterChosen() {
  // Ignores selection changes made by code, which set selectionChanging_.
  if (selectionChanging_) return;
  const Operation operation(*this);
  if (!operation.Took()) return;
  if (!ChooseFrom(form::kStatusPrinters)) return;
  StatusShow();
  StorePrevious();
}

bool MainForm::ChooseFrom(int list) {
  const LRESULT chosen = SendDlgItemMessageW(window_, list, CB_GETCURSEL, 0, 0);
  // Rejects -1 (no selection) and any index at or past the printer count.
  if (chosen < 0 || chosen >= state_.printerCount) return false;
  SelectEntry(state_, static_cast<int>(chosen));
  values_.firstReadPending = true;
  Poll();
  TabRead();
  return true;
}

bool MainForm::AskSearch() {
  return MessageBoxW(window_, std::u16string(form::kSearchQuestion).c_str(), MessageTitle().c_str(),
                     MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void MainForm::OnSearch() {
  const Operation operation(*this);
  if (!operation.Took()) return;
  if (!AskSearch()) return;
  if (!PrinterScan()) return;
  // When the count equals the last one shown, the display is left as it is.
  if (state_.printerCount == prevCount_) return;
  if (state_.printerCount != 0) {
    Poll();
    TabRead();
  } else {
    state_.currentStatus = 0;
    state_.currentCondition = 0;
  }
  StatusShow();
  StorePrevious();
}

void MainForm::OnCounterReset() {
  const Operation operation(*this);
  if (!operation.Took()) return;
  if (state_.printerCount == 0) {
    MessageBoxW(window_, std::u16string(form::kNoPrinterConnected).c_str(), MessageTitle().c_str(), MB_ICONWARNING);
    return;
  }
  if (MessageBoxW(window_, std::u16string(form::kCounterResetQuestion).c_str(), MessageTitle().c_str(),
                  MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
    return;
  }
  // The counter is reset on the selected printer and then read again. A nonzero result is shown
  // with the network error and skips the reread.
  const ResultCode result = CounterReset(Transferring());
  if (result != 0) {
    FailureBox(window_, form::kCounterResetFailed, result, state_.netError);
    return;
  }
  CounterReread(Transferring());
}

// Cmd6(1) "ログ..", on a button the tab keeps hidden.
void MainForm::OnCommandLog() {
  const Operation operation(*this);
  if (!operation.Took()) return;
  if (state_.printerCount == 0) {
    ShowMessage(window_, form::kNoPrinterConnected, MB_ICONWARNING);
    return;
  }
  ShowCommandLogForm(window_, Transferring(), setup_.programFolder, setup_.iniPath);
}

void MainForm::OnMaintenance(int id) {
  const Operation operation(*this);
  if (!operation.Took() || !maintenance_) return;
  maintenance_->OnButton(id);
}

void MainForm::SettingsShow(int tab) {
  if (tab == form::kPrinterSettingsTab) ConditionShow(window_, state_.printerCount, values_.record);
  if (tab == form::kRetransferTab) gridTabs_->RetransferShow(state_.printerCount);
  if (tab == form::kCurlTab) gridTabs_->CurlShow(state_.printerCount);
}

void MainForm::OnSettingsButton(int tab, bool apply) {
  // Show reads only that tab from the printer and redraws it. Apply first stores the tab's
  // controls into values_.record, then writes them.
  const Operation operation(*this);
  if (!operation.Took()) return;
  if (state_.printerCount == 0) {
    ShowMessage(window_, form::kNoPrinterConnected, MB_ICONWARNING);
    return;
  }
  const std::u16string_view question = apply ? form::kChangeQuestion : form::kShowQuestion;
  if (ShowMessage(window_, question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  if (!apply) {
    Poll();
    statmon::TabRead(Transferring(), tab);
    SettingsShow(tab);
    return;
  }
  if (tab == form::kPrinterSettingsTab) ConditionStore(window_, values_.record);
  if (tab == form::kRetransferTab) StoreRetransferValues(values_.record);
  if (tab == form::kCurlTab) StoreCurlValues(values_.record);
  // WaitUntilIdle is passed down, so the write can pause the poll timer while it waits for the
  // printer.
  const ResultCode result = statmon::TabWrite(Transferring(), tab, [this] { return WaitUntilIdle(); });
  if (result != 0) {
    ShowMessage(window_, MessageOf(result, state_.netError), MB_ICONWARNING);
  }
}

// The callbacks capture this, so a host must not outlive the form.
TabHost MainForm::TabHosting() {
  TabHost host;
  host.window = window_;
  host.transfer = [this] { return Transferring(); };
  host.waitUntilIdle = [this] { return WaitUntilIdle(); };
  host.pollAndRead = [this] {
    Poll();
    TabRead();
  };
  host.isAdministrator = setup_.isAdministrator;
  return host;
}

MediaHost MainForm::MediaHosting() {
  MediaHost host{TabHosting()};
  host.iniPath = setup_.iniPath;
  // Lets the media tab reload the grid tabs' colour advice after it changes.
  host.reloadAdvice = [this] {
    if (gridTabs_) gridTabs_->LoadAdvice();
  };
  return host;
}

SelectHost MainForm::SelectHosting() {
  SelectHost host{TabHosting()};
  host.rights = setup_.rights;
  // Only IPsecForm's closing brings the download's IPsec state to the tab.
  host.openIpsecSetup = [this] {
    const IpsecStateKept kept = ShowIpsecForm(window_, Transferring(), setup_.programFolder);
    // The kept state is compared with the record, and the differences go to the select tab.
    if (selectTab_) selectTab_->IpsecChanged(IpsecChangesSince(kept, values_.record));
  };
  return host;
}

void MainForm::SelectShow() {
  if (selectTab_) selectTab_->Show();
}

void MainForm::OnSelectSearch() {
  const Operation operation(*this);
  if (!operation.Took()) return;
  if (!AskSearch()) return;
  // The scan selects entry 0 of both lists and makes it the selected printer.
  if (!PrinterScan()) return;
  if (state_.printerCount != 0) {
    values_.firstReadPending = true;
    Poll();
    TabRead();
  }
  SelectShow();
}

void MainForm::OnSelectChoose() {
  if (selectionChanging_) return;
  const Operation operation(*this);
  if (!operation.Took()) return;
  if (ChooseFrom(form::kSelectPrinters)) SelectShow();
}

// Stores the baseline that OnPollTimer compares with to decide between a full redraw and a
// refresh.
void MainForm::StorePrevious() {
  prevCount_ = state_.printerCount;
  prevStatus_ = state_.currentStatus;
  prevCondition_ = state_.currentCondition;
}

void MainForm::ShowTab(int tab) {
  SendDlgItemMessageW(window_, form::kTabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  const auto showOn = [&](int itemsTab, const std::vector<DialogItem>& items) {
    for (const DialogItem& item : items) ShowWindow(GetDlgItem(window_, item.id), itemsTab == tab ? SW_SHOW : SW_HIDE);
  };
  // The item lists are built once per process; the same table drives MainFormTemplate.
  static const std::vector<std::vector<DialogItem>> placed = [] {
    std::vector<std::vector<DialogItem>> items;
    for (const TabControls& c : kTabControls) items.push_back(c.items());
    return items;
  }();
  for (std::size_t i = 0; i < placed.size(); ++i) showOn(kTabControls[i].tab, placed[i]);
  static const std::vector<TabItem> guarded = RightsTabItems();
  for (const TabItem& place : guarded) {
    // A guarded control shows only on its own tab and only when the rights allow it for this user.
    const bool shown = place.tab == tab && RightsAllowShown(place.item.id, setup_.rights, setup_.isAdministrator);
    ShowWindow(GetDlgItem(window_, place.item.id), shown ? SW_SHOW : SW_HIDE);
  }
  static const std::vector<DialogItem> maintenance = MaintenanceTabItems();
  showOn(form::kOtherTab, maintenance);
  // The folder list's frame is the browser's own window, not an item.
  if (tab != form::kOtherTab) ShowWindow(GetDlgItem(window_, maintenance_tab::kBrowser.folderFrame), SW_HIDE);
  // The maintenance tab applies the rights itself each time it is shown.
  if (tab == form::kOtherTab && maintenance_) maintenance_->Show(setup_.rights, setup_.isAdministrator);
}

int MainForm::CurrentTab() const {
  // Returns -1 when the tab control has no selection.
  return static_cast<int>(SendDlgItemMessageW(window_, form::kTabs, TCM_GETCURSEL, 0, 0));
}

void MainForm::ShowWindowNow() { ShowWindow(window_, SW_SHOW); }

bool MainForm::Visible() const { return window_ != nullptr && IsWindowVisible(window_) != FALSE; }

void MainForm::AddIcon() {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = iconWindow_;
  data.uID = form::kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = form::kIconCallback;
  // The tip is cut to one unit less than the buffer, keeping the final zero from the zeroed
  // struct.
  MessageTitle().copy(data.szTip, std::size(data.szTip) - 1);
  // Records success, so RemoveIcon deletes only an icon that was really added.
  iconAdded_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void MainForm::RemoveIcon() {
  // Safe to call twice: End and the destructor both call it, and only the first call deletes the
  // icon.
  if (!iconAdded_) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = iconWindow_;
  data.uID = form::kIconId;
  Shell_NotifyIconW(NIM_DELETE, &data);
  iconAdded_ = false;
}

}  // namespace zk::statmon
