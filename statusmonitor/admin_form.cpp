/*
 * Builds the administrator's dialog template and runs it modally. ShowAdminForm bundles the
 * caller's rights table, INI path and administrator flag into a Context. Its address reaches
 * AdminProcedure through WM_INITDIALOG and is kept in DWLP_USER. The check boxes are set from the
 * table when the dialog opens. Only the apply button copies them back into the caller's table and
 * saves them; each closing path ends the dialog with the button's id.
 */
#include "statusmonitor/admin_form.h"

#include <string>

#include "platform/windows/controls.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/modal_form.h"

namespace zk::statmon {
namespace {

using namespace admin_form;

// Captions are in the same order as kUsedRights; the shared array size keeps the two counts equal.
constexpr std::array<std::u16string_view, kUsedRights.size()> kCheckCaptions{
    u"発行枚数 初期化",     u"プリンタ設定 - タブ", u"再転写設定 - タブ",
    u"反り矯正設定 - タブ", u"メディア設定 - タブ", u"プリンタ選択 - タブ",
    u"テスト印刷",          u"ファームウェア ダウンロード", u"起動時に注意を表示しない"};

struct Context {
  RightsTable& rights;
  const std::filesystem::path& ini;
  bool isAdministrator;
};

}  // namespace

DialogTemplate AdminFormTemplate() {
  DialogTemplate t = ModalFormTemplate(kCaption, 200, 170);
  t.items.push_back({ControlClass::kButton, kFrame, u"管理者権限がないユーザの設定項目", BS_GROUPBOX, 8, 6, 184, 134});
  // Check boxes stack 13 units apart from y 20, one row per used right.
  int y = 20;
  for (std::size_t i = 0; i < kUsedRights.size(); ++i) {
    t.items.push_back({ControlClass::kButton, Check(kUsedRights[i]), std::u16string(kCheckCaptions[i]),
                       BS_AUTOCHECKBOX | WS_TABSTOP, 16, y, 168, 10});
    y += 13;
  }
  t.items.push_back({ControlClass::kButton, kApply, u"設定", BS_DEFPUSHBUTTON | WS_TABSTOP, 82, 148, 50, 14});
  t.items.push_back({ControlClass::kButton, kClose, u"閉じる", BS_PUSHBUTTON | WS_TABSTOP, 140, 148, 50, 14});
  return t;
}

namespace {

// Rights_To_Checks.
void RightsToChecks(HWND dialog, const RightsTable& rights) {
  for (const std::size_t right : kUsedRights) {
    CheckDlgButton(dialog, Check(right), rights[right] == 1 ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Checks_To_Rights: the unused rights are cleared, then the file written.
void ChecksToRights(HWND dialog, const Context& context) {
  // Starting from an all-zero table is what clears the rights outside kUsedRights, both in the
  // caller's table and in the saved file.
  RightsTable rights{};
  for (const std::size_t right : kUsedRights) {
    rights[right] = IsDlgButtonChecked(dialog, Check(right)) == BST_CHECKED ? 1 : 0;
  }
  context.rights = rights;
  // The caller's table is replaced before saving, so it holds the new checks whatever the save's
  // result, which goes to TellSaveFailure.
  TellSaveFailure(dialog, context.ini, RightsSave(context.ini, context.isAdministrator, rights));
}

INT_PTR AdminProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the Context pointer given to DialogBoxIndirectParamW. It lives in ShowAdminForm's
    // frame, which lasts until the modal loop returns.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    RightsToChecks(dialog, reinterpret_cast<Context*>(lParam)->rights);
    return TRUE;
  }
  const auto* context = reinterpret_cast<const Context*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no Context and are left to default handling.
  if (context == nullptr) return FALSE;
  if (message == WM_CLOSE) {
    EndDialog(dialog, kClose);
    return TRUE;
  }
  // Only button clicks matter: the high word of wParam is the notification code and the low word
  // the control id.
  if (message != WM_COMMAND || static_cast<WORD>((wParam >> 16) & 0xFFFF) != BN_CLICKED) return FALSE;
  const int id = static_cast<int>(wParam & 0xFFFF);
  if (id == kApply) ChecksToRights(dialog, *context);
  // Apply, close and Cancel (IDCANCEL) end the dialog. Clicks on the check boxes themselves fall
  // through as unhandled.
  if (id == kApply || id == kClose || id == IDCANCEL) {
    EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void ShowAdminForm(HWND owner, RightsTable& rights, const std::filesystem::path& ini, bool isAdministrator) {
  const DialogTemplate form = AdminFormTemplate();
  Context context{rights, ini, isAdministrator};
  DialogBoxIndirectParamW(nullptr, &form, owner, &AdminProcedure, reinterpret_cast<LPARAM>(&context));
}

}  // namespace zk::statmon
