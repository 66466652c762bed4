// The licence page and the welcome page.
#include "platform/win32/errors.h"
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/page_layout.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {
namespace {

// The licence page has no logo, so its controls start at the left edge; WS_GROUP on Agree puts
// both radio buttons in one group, so checking one unchecks the other.
DialogTemplate LicenseTemplate() {
  DialogTemplate layout = PageFrame(false);
  layout.items.push_back(PageItem(ControlClass::kStatic, page::kLicenseNote, SS_LEFT, 5, 5, 275, 32));
  layout.items.push_back(PageItem(ControlClass::kEdit, page::kLicenseText,
                                  ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP, 5, 40, 276, 110, u" "));
  layout.items.push_back(
      PageItem(ControlClass::kButton, page::kAgree, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 155, 200, 10));
  layout.items.push_back(PageItem(ControlClass::kButton, page::kDisagree, BS_AUTORADIOBUTTON, 10, 170, 200, 10));
  return layout;
}

DialogTemplate GuideTemplate() {
  const auto& texts = TheApp().Texts();
  DialogTemplate layout = PageFrame();
  layout.items.push_back(PageItem(ControlClass::kStatic, page::kWelcomeText, SS_LEFT, 100, 10, 175, 90, u" "));
  // The note's top and height come from the build's texts, like the hint line's.
  layout.items.push_back(PageItem(ControlClass::kStatic, page::kWelcomeNote, SS_LEFT | SS_SUNKEN, 10,
                                  texts.welcomeNoteY, 270, texts.welcomeNoteHeight, u" "));
  layout.items.push_back(HintItem(page::kGuideHint));
  return layout;
}

}  // namespace

CIWzLicense::CIWzLicense(CIWzSheet& sheet) : InstallPage(sheet, LicenseTemplate()) {}

void CIWzLicense::OnInitDialog() {
  font_.Apply(Window(), {page::kLicenseNote, page::kLicenseText, page::kAgree, page::kDisagree});
  if (SetupInfo* info = TheApp().setupInfo) info->ReadLicenseText(Item(page::kLicenseText));
  // Disagree starts checked, and the page opens with the same SetButtons(0, 1) call that a
  // Disagree click makes, so only a click on Agree gives the (1, 1) state.
  CheckDlgButton(Window(), page::kDisagree, BST_CHECKED);
  CheckDlgButton(Window(), page::kAgree, BST_UNCHECKED);
  owner_.NoteActive(*this);
  owner_.SetButtons(0, 1);
}

bool CIWzLicense::OnSetActive() {
  owner_.NoteActive(*this);
  // The buttons stay as the radio buttons left them.
  owner_.ShowTitle();
  return true;
}

void CIWzLicense::OnCommand(int id, WORD code) {
  // Only clicks count, and each radio button makes its own call, so a second click on the same
  // button repeats the same state.
  if (code != BN_CLICKED) return;
  if (id == page::kAgree) owner_.SetButtons(1, 1);
  if (id == page::kDisagree) owner_.SetButtons(0, 1);
}

CIWzGuide::CIWzGuide(CIWzSheet& sheet) : InstallPage(sheet, GuideTemplate()) {}

void CIWzGuide::OnInitDialog() { font_.Apply(Window(), {page::kWelcomeText, page::kWelcomeNote, page::kGuideHint}); }

bool CIWzGuide::OnSetActive() {
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  const CQLSetupApp& app = TheApp();
  const SetupSupportLibrary* support = app.supportLibrary;
  // The welcome text appears only when a support library is loaded and CheckEnvironment returns
  // exactly 1; any other result shows an error in the same text control.
  if (support != nullptr && support->CheckEnvironment() == 1) {
    SetDlgItemTextW(Window(), page::kWelcomeText, app.ProductString(text::kWelcome).c_str());
    SetDlgItemTextW(Window(), page::kWelcomeNote, std::u16string(app.Texts().String(text::kWelcomeNote)).c_str());
    owner_.SetButtons(1, 0);
    return true;
  }
  std::int32_t detail = 0;
  // Without a library the status is 0, so the message is kNoSpooler; ERROR_ACCESS_DENIED alone
  // selects kNoAdminRight, and the hint line is emptied.
  const std::uint32_t error = support != nullptr ? support->GetLastStatus(&detail) : 0;
  const int message = error == ERROR_ACCESS_DENIED ? text::kNoAdminRight : text::kNoSpooler;
  SetDlgItemTextW(Window(), page::kWelcomeText, std::u16string(app.Texts().String(message)).c_str());
  SetDlgItemTextW(Window(), page::kGuideHint, u"");
  owner_.SetButtons(0, 0);
  return true;
}

}  // namespace zk::setup
