/*
 * Runs the Setup page's profile buttons. A common file dialog picks the path, the profile file
 * functions do the file work, and a failure becomes a message box captioned with the printer name
 * plus a refused page notification. Saving takes orientation, copies and turn-over from the page's
 * controls; loading fills the working record in place, then puts those three values back on the
 * controls.
 */
#include "driver/ui/profile.h"

#include "driver/ui/profile_file.h"
#include "driver/ui/string_table.h"
#include "platform/shell/shell_folders.h"
#include "platform/text/leading_integer.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messages.h"
#include "platform/windows/scroll_controls.h"

#include <optional>
#include <string>

namespace zk::ui {
namespace {

constexpr DWORD kFileChars = 260;
// A description and a pattern, each ending in a null; the literal's own terminator ends the list.
constexpr const WCHAR* kFilter = u"Printer Profile (*.dat)\0*.dat\0";
constexpr const WCHAR* kDefaultExtension = u"dat";

// The file dialog's whole path, or empty for Cancel. It starts in the user's
// Documents, a folder of the user's own, where a name typed alone is saved.
std::u16string AskForFile(HWND page, bool save) {
  std::u16string buffer(kFileChars, u'\0');
  const std::optional<std::u16string> documents = shell::UserDocumentsFolder();
  // Save leaves out OFN_FILEMUSTEXIST so a new name can be typed, while Open needs an existing
  // file. Without a Documents folder, no start folder is passed.
  OPENFILENAMEW request{sizeof(OPENFILENAMEW), page, nullptr, kFilter, buffer.data(), kFileChars, nullptr,
                        save ? 0u : OFN_FILEMUSTEXIST, kDefaultExtension, documents ? documents->c_str() : nullptr};
  const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
  // c_str() cuts the buffer at its first null, where the chosen path ends.
  return chosen ? std::u16string(buffer.c_str()) : std::u16string();
}

// A refused action: the box, the focus on `control`, and the page keeps its place.
int Refuse(HWND page, const ProfileSheet& sheet, int message, int control) {
  ShowMessage(page, std::u16string(sheet.printerName), message);
  SetFocus(GetDlgItem(page, control));
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
  // 0 is what SaveProfile and LoadProfile report for a refusal.
  return 0;
}

std::int32_t CopiesOf(HWND page) {
  WCHAR text[16] = {};
  GetDlgItemTextW(page, setup::kCopies, text, 16);
  // Text with no leading digits reads as 0 copies, which SaveProfileFile refuses as below its
  // minimum of 1.
  return text::LeadingInt32(text).value_or(0);
}

}  // namespace

int SaveProfile(HWND page, const ProfileSheet& sheet) {
  const std::u16string path = AskForFile(page, true);
  if (path.empty()) return 0;
  const profile::SetupValues values{IsDlgButtonChecked(page, setup::kPortrait) == BST_CHECKED, CopiesOf(page),
                                   IsDlgButtonChecked(page, setup::kTurnAfterLoading) == BST_CHECKED};
  // A cancel has already returned 0 with no message. Each refusal here focuses the control the
  // user has to change.
  switch (profile::SaveProfileFile(path, sheet.working->devmode, values)) {
    case profile::SaveResult::kSaved: return 1;
    case profile::SaveResult::kBadCopies: return Refuse(page, sheet, kMsgCopiesRange, setup::kCopies);
    case profile::SaveResult::kCannotCreate: return Refuse(page, sheet, kMsgCannotCreate, setup::kSave);
    case profile::SaveResult::kCannotWrite: return Refuse(page, sheet, kMsgCannotWrite, setup::kSave);
  }
  return 0;
}

int LoadProfile(HWND page, const ProfileSheet& sheet) {
  const std::u16string path = AskForFile(page, false);
  if (path.empty()) return 0;
  if (AskQuestion(page, std::u16string(sheet.printerName), kMsgLoadQuestion) != IDYES) {
    return 0;
  }
  settings::PrivateDevmode& record = sheet.working->devmode;
  if (!profile::LoadProfileFile(path, record)) return Refuse(page, sheet, kMsgInvalidFile, setup::kLoad);
  // Orientation 1 checks Portrait; any other value checks Landscape.
  const bool portrait = record.job.orientation == 1;
  CheckDlgButton(page, setup::kPortrait, portrait ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, setup::kLandscape, portrait ? BST_UNCHECKED : BST_CHECKED);
  // The spin control, not the edit, is given the loaded copies.
  SendDlgItemMessageW(page, setup::kCopiesSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(record.job.copies));
  CheckDlgButton(page, setup::kTurnAfterLoading, (record.job.cardFlags & settings::kCardTurnOverAfterLoad) ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

}  // namespace zk::ui
