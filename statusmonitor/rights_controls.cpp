/*
 * One guard table ties each control that depends on a right to the right it needs. Its effect is
 * one of three: disable the control when the right is missing, hide it, or show it to
 * administrators only. RightsTabItems gives the template entries for these controls. ApplyRights
 * walks the table once over the created window, and RightsAllowShown answers the same showing
 * question for a single control. A disabled control stays visible. ApplyRights only ever hides
 * controls and never shows them again.
 */
#include "statusmonitor/rights_controls.h"

#include <array>

#include "platform/windows/controls.h"
#include "statusmonitor/grid_tabs.h"
#include "statusmonitor/main_form_ids.h"

namespace zk::statmon {
namespace {

using namespace rights_controls;

// kDisable greys the control out and kHide removes it from view. kAdministratorOnly ignores the
// right index and depends on administrator status alone.
enum class Effect { kDisable, kHide, kAdministratorOnly };

struct Guard {
  int id;
  std::size_t right;
  Effect effect;
};

// GuardOf returns the first row that has a given id, so each id has one row here. The right value
// 0 in the two administrator rows is never read.
constexpr std::array<Guard, 15> kGuards{{
    {kConditionApply, kRightPrinterSettings, Effect::kDisable},
    {kRetransferApply, kRightRetransfer, Effect::kDisable},
    {kCurlApply, kRightCurl, Effect::kDisable},
    {kMediaApply, kRightMedia, Effect::kDisable},
    {kSelectApply, kRightPrinterSelection, Effect::kDisable},
    {kIpsecSetup, kRightPrinterSelection, Effect::kDisable},
    {kClockSync, kRightPrinterSelection, Effect::kDisable},
    {kTestPrintFrame, kRightTestPrint, Effect::kHide},
    {kOneSide, kRightTestPrint, Effect::kHide},
    {kBothSides, kRightTestPrint, Effect::kHide},
    {kTestPrint, kRightTestPrint, Effect::kHide},
    {kFirmwareFrame, kRightFirmware, Effect::kHide},
    {kFirmwareStart, kRightFirmware, Effect::kHide},
    {kAdminFrame, 0, Effect::kAdministratorOnly},
    {kAdminOpen, 0, Effect::kAdministratorOnly},
}};

// A linear search that returns nullptr for a control without a guard. RightsAllowShown treats such
// a control as always shown.
const Guard* GuardOf(int id) {
  for (const Guard& g : kGuards) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

}  // namespace

std::vector<TabItem> RightsTabItems() {
  // The re-transfer and curl apply buttons take their placement from GridTabs::ButtonItem, while
  // the other controls have fixed coordinates here.
  constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
  return {
      {form::kPrinterSettingsTab, {ControlClass::kButton, kConditionApply, u"設定", kPush, 308, 190, 50, 14}},
      {form::kRetransferTab, GridTabs::ButtonItem(kRetransferApply, u"設定", 0)},
      {form::kCurlTab, GridTabs::ButtonItem(kCurlApply, u"設定", 0)},
      {form::kMediaTab, {ControlClass::kButton, kMediaApply, u"設定", kPush, 256, 172, 50, 14}},
      {form::kSelectTab, {ControlClass::kButton, kSelectApply, u"設定", kPush, 256, 172, 50, 14}},
      {form::kSelectTab, {ControlClass::kButton, kIpsecSetup, u"詳細設定...", kPush, 190, 150, 60, 14}},
      {form::kSelectTab, {ControlClass::kButton, kClockSync, u"時刻同期", kPush, 256, 150, 50, 14}},
      {form::kOtherTab, {ControlClass::kButton, kTestPrintFrame, u"テスト印刷", BS_GROUPBOX, 10, 22, 140, 50}},
      {form::kOtherTab, {ControlClass::kButton, kOneSide, u"片面", BS_AUTORADIOBUTTON | WS_TABSTOP, 18, 36, 40, 10}},
      {form::kOtherTab, {ControlClass::kButton, kBothSides, u"両面", BS_AUTORADIOBUTTON, 18, 52, 40, 10}},
      {form::kOtherTab, {ControlClass::kButton, kTestPrint, u"実行", kPush, 94, 50, 50, 14}},
      {form::kOtherTab,
       {ControlClass::kButton, kFirmwareFrame, u"ファームウェア\u3000ダウンロード", BS_GROUPBOX, 156, 22, 154, 168}},
      {form::kOtherTab, {ControlClass::kButton, kFirmwareStart, u"開始", kPush, 254, 168, 50, 14}},
      {form::kOtherTab, {ControlClass::kButton, kAdminFrame, u"", BS_GROUPBOX, 10, 150, 140, 36}},
      {form::kOtherTab, {ControlClass::kButton, kAdminOpen, u"管理者設定...", kPush, 40, 162, 80, 14}},
  };
}

bool RightsAllowShown(int id, const RightsTable& rights, bool isAdministrator) {
  const Guard* guard = GuardOf(id);
  // A kDisable control answers true because it always stays visible; only whether it is enabled
  // depends on the right.
  if (guard == nullptr || guard->effect == Effect::kDisable) return true;
  if (guard->effect == Effect::kAdministratorOnly) return isAdministrator;
  // For example, the test print button is hidden when HasRight gives false for kRightTestPrint.
  return HasRight(rights, isAdministrator, guard->right);
}

void ApplyRights(HWND window, const RightsTable& rights, bool isAdministrator) {
  for (const Guard& g : kGuards) {
    HWND control = GetDlgItem(window, g.id);
    if (g.effect == Effect::kDisable) {
      // Enabling is set in both directions, so a later call with granted rights enables the apply
      // buttons again. Hiding below goes one way only.
      EnableWindow(control, HasRight(rights, isAdministrator, g.right) ? TRUE : FALSE);
    } else if (!RightsAllowShown(g.id, rights, isAdministrator)) {
      ShowWindow(control, SW_HIDE);
    }
  }
}

}  // namespace zk::statmon
