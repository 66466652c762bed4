/*
 * Runs the install wizard's three property-sheet pages (destination folder, shortcuts, copy) and
 * the uninstall dialog. They all share one Session, whose pointer each window keeps in its
 * DWLP_USER slot from WM_INITDIALOG on. On Next, the destination page normalises the typed folder,
 * checks it and test-creates it. The shortcut page stores the menu and desktop choices and the
 * Start Menu folder in the plan. The copy page drives CopyStep one posted command at a time and
 * ends by showing the finished texts. The uninstall dialog starts from a timer, runs UninstallAll
 * once and reports the outcome.
 */
#include "setup/installer/install_wizard.h"

#include "platform/fileapi/fileapi.h"
#include "platform/windows/folder_browser.h"
#include "platform/windows/property_sheet.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/copy_files.h"
#include "setup/installer/copy_sequence.h"
#include "setup/installer/install_dialogs.h"
#include "setup/installer/shortcuts.h"
#include "setup/installer/system_folders.h"
#include "setup/installer/uninstall.h"

#include <array>

namespace zk::installer {

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr int kStepCommand = 1;
// One less than kMaxPath leaves room for the terminating null in ItemText's buffer.
constexpr int kFolderLimit = static_cast<int>(kMaxPath) - 1;

// Null until WM_INITDIALOG stores it, which is why each procedure checks it before use.
Session* SessionOf(HWND window) { return reinterpret_cast<Session*>(GetWindowLongPtrW(window, DWLP_USER)); }

// A page keeps the session its page record carries.
Session* TakeSession(HWND page, LPARAM lParam) {
  // The page record's lParam is the Session pointer that RunInstallWizard gave every page.
  auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* session = reinterpret_cast<Session*>(record->lParam);
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
  return session;
}

std::string ItemText(const Session& session, HWND dialog, int id) {
  std::array<WCHAR, kMaxPath> buffer{};
  // Text longer than the buffer is cut off; the returned length bounds the view, so no scan for
  // the terminator is needed.
  const UINT length = GetDlgItemTextW(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
  return Narrow(session, std::u16string_view(buffer.data(), length));
}

void SetItemText(const Session& session, HWND dialog, int id, std::string_view text) {
  SetDlgItemTextW(dialog, id, Wide(session, text).c_str());
}

UINT NotifyCode(LPARAM lParam) { return reinterpret_cast<const NMHDR*>(lParam)->code; }

// For notifications, the reply is the value set through SetDialogResult; returning TRUE says the
// message was handled.
INT_PTR Answer(HWND page, LONG_PTR result) {
  SetDialogResult(page, result);
  return TRUE;
}

int BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  // TRUE tells the browser that `data` is a path string, the wide start folder passed in lParam.
  if (message == BFFM_INITIALIZED) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

// The platform's folder browser, starting at the edit text made a full
// path; the chosen folder replaces the text.
void BrowseForFolder(Session& session, HWND page, int edit) {
  const std::string typed = ItemText(session, page, edit);
  // A relative entry is resolved against the base folder; when that fails, the typed text is used
  // as is.
  const std::string start = FullPath(typed, session.plan.baseFolder, session.plan.codePage).value_or(typed);
  const std::u16string wideStart = Wide(session, start);
  std::array<WCHAR, kMaxPath> name{};
  BROWSEINFOW request{};
  request.hwndOwner = page;
  request.pszDisplayName = name.data();
  request.lpszTitle = wideStart.c_str();
  request.ulFlags = BIF_RETURNONLYFSDIRS;
  request.lpfn = &BrowseCallback;
  // wideStart must outlive SHBrowseForFolderW, because both the title and the callback's data
  // point into it.
  request.lParam = reinterpret_cast<LPARAM>(wideStart.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&request);
  if (chosen == nullptr) return;
  std::array<WCHAR, kMaxPath> path{};
  // The edit changes only when the chosen item has a file-system path; the item list is freed
  // either way.
  if (SHGetPathFromIDListW(chosen, path.data())) SetDlgItemTextW(page, edit, path.data());
  CoTaskMemFree(chosen);
}

// Next on the destination page: whether the folder typed will do.
bool AcceptDestination(Session& session, HWND page) {
  InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  session.owner = page;
  std::string folder = ItemText(session, page, kFolderEdit);
  // Slashes become backslashes and a trailing backslash is added, so "C:/Soft" becomes "C:\Soft\".
  ReplaceChar(folder, '/', '\\', codePage);
  if (!EndsWithSeparator(folder, codePage)) folder += '\\';
  if (!FitsPath(folder)) {
    ShowError(session, TextId::kBadFolder);
    return false;
  }
  // installFolder takes the normalised text even when a check below rejects it.
  plan.installFolder = folder;
  const std::size_t root = RootEnd(folder, codePage);
  if (root == npos) {
    ShowError(session, TextId::kBadFolder);
    return false;
  }
  // Rejected when nothing follows the root but the added backslash, as for a drive root.
  if (root + 1 >= folder.size()) {
    ShowError(session, TextId::kRootFolder);
    return false;
  }
  if (!FolderExists(folder, codePage)) {
    // Made to prove it can be; the last level goes again until the copy.
    if (!MakeDirectoryChain(session, folder)) return false;
    RemoveDirectoryW(Wide(session, folder).c_str());
  }
  const std::uint32_t free = FreeSpaceMegabytes(session);
  // Low free space only asks; answering Yes goes on anyway.
  if (free < kEnoughFreeMegabytes &&
      ShowText(session, page, Caption::kTitle, MB_YESNO | MB_ICONQUESTION, TextId::kFreeSpace, free) != IDYES) {
    return false;
  }
  return true;
}

void ShowFinished(Session& session, HWND page) {
  InstallPlan& plan = session.plan;
  ShowWindow(GetDlgItem(page, kProgressBar), SW_HIDE);
  SetItemText(session, page, kCopyingText, LoadText(TextId::kInstallSucceeded, session.language, plan.codePage));
  if (!plan.uninstallItemName.empty()) {
    SetItemText(session, page, kRemoveHintText,
                FormatText(TextId::kUseMenuItem, session.language, plan.codePage, plan.uninstallItemName));
  }
  // The hint is shown even when no uninstall menu item was made; it then keeps the template's
  // text.
  ShowWindow(GetDlgItem(page, kRemoveHintText), SW_SHOW);
  // Once completed, later step commands are ignored, and only Finish is offered.
  plan.completed = true;
  PropSheet_SetWizButtons(GetParent(page), PSWIZB_FINISH);
}

}  // namespace

INT_PTR DestinationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Session& session = *TakeSession(page, lParam);
    const unsigned codePage = session.plan.codePage;
    SendDlgItemMessageW(page, kFolderEdit, EM_LIMITTEXT, kFolderLimit, 0);
    SetItemText(session, page, kPromptText,
                FormatText(TextId::kAssignFolder, session.language, codePage, session.plan.title));
    SetWindowTextW(GetParent(page),
                   Wide(session, FormatText(TextId::kInstallTitle, session.language, codePage, session.plan.title))
                       .c_str());
    return TRUE;
  }
  Session* session = SessionOf(page);
  if (session == nullptr) return FALSE;
  if (message == WM_COMMAND && CommandId(wParam) == kBrowseButton && CommandCode(wParam) == BN_CLICKED) {
    BrowseForFolder(*session, page, kFolderEdit);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  switch (NotifyCode(lParam)) {
    case PSN_SETACTIVE:
      PropSheet_SetWizButtons(GetParent(page), PSWIZB_NEXT);
      // Refilled from installFolder each time the page shows, so coming Back shows the normalised
      // folder.
      SetItemText(*session, page, kFolderEdit, session->plan.installFolder);
      return Answer(page, 0);
    case PSN_WIZNEXT:
      // -1 keeps the wizard on this page.
      return Answer(page, AcceptDestination(*session, page) ? 0 : -1);
    default:
      return FALSE;
  }
}

INT_PTR ShortcutPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Session& session = *TakeSession(page, lParam);
    CheckDlgButton(page, kMenuCheck, BST_CHECKED);
    FillMenuCombo(session, GetDlgItem(page, kMenuCombo));
    return TRUE;
  }
  Session* session = SessionOf(page);
  if (session == nullptr || message != WM_NOTIFY) return FALSE;
  InstallPlan& plan = session->plan;
  switch (NotifyCode(lParam)) {
    case PSN_SETACTIVE:
      // A resident application gets its one Startup shortcut: no choice.
      if (plan.tsr) return Answer(page, -1);
      PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_NEXT);
      return Answer(page, 0);
    case PSN_WIZNEXT: {
      plan.wantMenu = IsDlgButtonChecked(page, kMenuCheck) == BST_CHECKED;
      plan.wantDesktop = IsDlgButtonChecked(page, kDesktopCheck) == BST_CHECKED;
      std::string menu = PlanShellFolder(plan, "Start Menu");
      const std::string chosen = ItemText(*session, page, kMenuCombo);
      // An empty combo puts the shortcuts in the Start Menu folder itself; with no Start Menu
      // folder, or a failed join, menuFolder stays as it was.
      if (!menu.empty() && (chosen.empty() || AppendPath(menu, chosen, plan.codePage))) plan.menuFolder = menu;
      return Answer(page, 0);
    }
    default:
      return FALSE;
  }
}

INT_PTR CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Session& session = *TakeSession(page, lParam);
    session.owner = page;
    ShowWindow(GetDlgItem(page, kRemoveHintText), SW_HIDE);
    // Turns the Cancel button into Close; PSN_QUERYCANCEL below then refuses it while copying.
    SendMessageW(GetParent(page), PSM_CANCELTOCLOSE, 0, 0);
    return TRUE;
  }
  Session* session = SessionOf(page);
  if (session == nullptr) return FALSE;
  InstallPlan& plan = session->plan;
  switch (message) {
    case WM_TIMER:
      // The timer only delays the first step until the page is on screen; it is killed first so
      // that it fires once.
      KillTimer(page, kStartTimer);
      PostMessageW(page, WM_COMMAND, kStepCommand, 0);
      return TRUE;
    case WM_COMMAND: {
      if (CommandId(wParam) != kStepCommand || plan.completed) return FALSE;
      const bool first = plan.stepIndex == 0;
      const bool more = CopyStep(*session);
      HWND progress = GetDlgItem(page, kProgressBar);
      // The range runs from 0 in the low word to LastCopyStep in the high word; it is set once,
      // after the first step has run.
      if (first) SendMessageW(progress, PBM_SETRANGE, 0, static_cast<LPARAM>(LastCopyStep(plan)) << 16);
      SendMessageW(progress, PBM_DELTAPOS, 1, 0);
      if (more) {
        // Each step posts the next instead of looping, so the window keeps painting and the bar
        // moves between steps.
        PostMessageW(page, WM_COMMAND, kStepCommand, 0);
      } else {
        ShowFinished(*session, page);
      }
      return TRUE;
    }
    case WM_NOTIFY:
      switch (NotifyCode(lParam)) {
        case PSN_SETACTIVE:
          PropSheet_SetWizButtons(GetParent(page), 0);
          // Started only before the first step, so showing the page again does not restart the
          // copy.
          if (plan.stepIndex == 0) SetTimer(page, kStartTimer, kStartDelayMs, nullptr);
          return Answer(page, 0);
        case PSN_QUERYCANCEL:
          return Answer(page, TRUE);  // copying cannot be cancelled
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

INT_PTR UninstallDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* session = reinterpret_cast<Session*>(lParam);
    // Unlike the wizard pages, lParam here is the Session itself.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    session->owner = dialog;
    // Finish stays disabled until UninstallAll has returned.
    EnableWindow(GetDlgItem(dialog, kFinishButton), FALSE);
    SetWindowTextW(dialog, Wide(*session, FormatText(TextId::kUninstallTitle, session->language,
                                                     session->plan.codePage, session->plan.title))
                               .c_str());
    SetTimer(dialog, kStartTimer, kStartDelayMs, nullptr);
    return TRUE;
  }
  Session* session = SessionOf(dialog);
  if (session == nullptr) return FALSE;
  switch (message) {
    case WM_TIMER: {
      KillTimer(dialog, kStartTimer);
      const InstallPlan& plan = session->plan;
      const bool removed = UninstallAll(*session);
      // When UninstallAll returns false, the message names the install folder where files were
      // left.
      SetItemText(*session, dialog, kUninstallText,
                  removed ? FormatText(TextId::kUninstalled, session->language, plan.codePage, plan.title)
                          : FormatText(TextId::kFilesLeft, session->language, plan.codePage, plan.installFolder));
      HWND finish = GetDlgItem(dialog, kFinishButton);
      EnableWindow(finish, TRUE);
      SetFocus(finish);
      return TRUE;
    }
    case WM_COMMAND:
      // Any other command, Esc's IDCANCEL among them, is reported handled but ignored, so only
      // Finish closes the dialog.
      if (CommandId(wParam) == kFinishButton) EndDialog(dialog, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

void RunInstallWizard(Session& session) {
  const std::array<DialogTemplate, 3> templates = {InstallerDialog(kDestinationPage, session.language),
                                                    InstallerDialog(kShortcutPage, session.language),
                                                    InstallerDialog(kCopyPage, session.language)};
  const std::array<DLGPROC, 3> procedures = {&DestinationPageProc, &ShortcutPageProc, &CopyPageProc};
  std::array<PROPSHEETPAGEW, 3> pages{};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].pResource = &templates[i];
    pages[i].pfnDlgProc = procedures[i];
    // Every page gets the same Session, which TakeSession takes from here.
    pages[i].lParam = reinterpret_cast<LPARAM>(&session);
  }
  const std::u16string caption = Wide(
      session, FormatText(TextId::kInstallTitle, session.language, session.plan.codePage, session.plan.title));
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_WIZARD | PSH_NOAPPLYNOW | PSH_PROPSHEETPAGE;
  header.pszCaption = caption.c_str();
  header.nPages = static_cast<UINT>(pages.size());
  header.ppsp = pages.data();
  // Returns only when the wizard closes, so the templates, pages and caption above live long
  // enough.
  PropertySheetW(&header);
}

void RunUninstallDialog(Session& session) {
  const DialogTemplate dialog = InstallerDialog(kUninstallDialog, session.language);
  // Modal: returns after EndDialog on Finish.
  DialogBoxIndirectParamW(nullptr, &dialog, nullptr, &UninstallDlgProc, reinterpret_cast<LPARAM>(&session));
}

}  // namespace zk::installer
