#include "driver/ui/profile.h"

#include "driver/ui/profile_file.h"
#include "platform/text/leading_integer.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messages.h"
#include "platform/windows/scroll_controls.h"

#include <string>

namespace zk::ui {
namespace {

constexpr DWORD kFileChars = 260;
constexpr const WCHAR* kFilter = u"Printer Profile (*.dat)\0*.dat\0";
constexpr const WCHAR* kDefaultExtension = u"dat";

// The message texts (string-table ids 421, 651, 653, 654, 655).
constexpr const WCHAR* kBadCopies = u"Please enter an integer between 1 and 999.";
constexpr const WCHAR* kConfirmLoad = u"Are you sure you want to load the settings?";
constexpr const WCHAR* kInvalidFile = u"The file you specified is invalid.";
constexpr const WCHAR* kCannotCreate = u"The file you specified cannot be created.";
constexpr const WCHAR* kCannotWrite = u"The data cannot be written.";

constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;

// The file dialog's path, or empty for Cancel.
std::u16string AskForFile(HWND page, bool save) {
  std::u16string buffer(kFileChars, u'\0');
  OPENFILENAMEW request{sizeof(OPENFILENAMEW), page, nullptr, kFilter, buffer.data(), kFileChars, nullptr,
                        save ? 0u : OFN_FILEMUSTEXIST, kDefaultExtension};
  const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
  return chosen ? std::u16string(buffer.c_str()) : std::u16string();
}

// A refused action: the box, the focus on `control`, and the page keeps its place.
int Refuse(HWND page, const ProfileSheet& sheet, const WCHAR* text, int control) {
  const std::u16string caption(sheet.printerName);
  MessageBoxW(page, text, caption.c_str(), kErrorBox);
  SetFocus(GetDlgItem(page, control));
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
  return 0;
}

std::int32_t CopiesOf(HWND page) {
  WCHAR text[16] = {};
  GetDlgItemTextW(page, kCopiesEdit, text, 16);
  return text::LeadingInt32(text).value_or(0);
}

}  // namespace

int SaveProfile(HWND page, const ProfileSheet& sheet) {
  const std::u16string path = AskForFile(page, true);
  if (path.empty()) return 0;
  const profile::SetupValues setup{IsDlgButtonChecked(page, kPortraitButton) == BST_CHECKED, CopiesOf(page),
                                   IsDlgButtonChecked(page, kTurnOverBox) == BST_CHECKED};
  switch (profile::SaveProfileFile(path, sheet.working->devmode, setup)) {
    case profile::SaveResult::kSaved: return 1;
    case profile::SaveResult::kBadCopies: return Refuse(page, sheet, kBadCopies, kCopiesEdit);
    case profile::SaveResult::kCannotCreate: return Refuse(page, sheet, kCannotCreate, kSaveButton);
    case profile::SaveResult::kCannotWrite: return Refuse(page, sheet, kCannotWrite, kSaveButton);
  }
  return 0;
}

int LoadProfile(HWND page, const ProfileSheet& sheet) {
  const std::u16string path = AskForFile(page, false);
  if (path.empty()) return 0;
  const std::u16string caption(sheet.printerName);
  if (MessageBoxW(page, kConfirmLoad, caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) {
    return 0;
  }
  settings::PrivateDevmode& record = sheet.working->devmode;
  if (!profile::LoadProfileFile(path, record)) return Refuse(page, sheet, kInvalidFile, kLoadButton);
  const bool portrait = record.job.orientation == 1;
  CheckDlgButton(page, kPortraitButton, portrait ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kLandscapeButton, portrait ? BST_UNCHECKED : BST_CHECKED);
  SendDlgItemMessageW(page, kCopiesSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(record.job.copies));
  CheckDlgButton(page, kTurnOverBox, (record.job.cardFlags & 0x02) ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

}  // namespace zk::ui
