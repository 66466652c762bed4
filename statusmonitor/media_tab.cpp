/*
 * Builds and runs the media tab. MediaTabItems lays out the frames, three labels, three drop-down
 * lists and "表示", and MediaInit fills the lists from the header's entry tables. MediaShow writes
 * the settings record into the labels and list selections. MediaApply reads the selections back
 * into the record, saves the card material to the ini file and writes the record through TabWrite.
 * MediaCommand confirms each click, then either applies, or polls, reloads the material from the
 * ini file and shows.
 */
#include "statusmonitor/media_tab.h"

#include <span>

#include "platform/windows/controls.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/status_table.h"
#include "statusmonitor/tab_layout.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

using namespace media_tab;

constexpr int kFrames = 1420;    // the frames, one id each from here
constexpr std::size_t kLabels = 3;

struct RibbonText {
  std::int16_t type;
  std::u16string_view text;
};
// A type missing here, such as 1, gives RibbonName an empty name.
constexpr RibbonText kRibbonTexts[] = {
    {0, u"YMCK"},   {2, u"YMCK-PO"}, {3, u"K"},
    {4, u"YMCKK"},  {5, u"YMCK-UV"}, {252, u"(252:TAGデータ不良)"},
    {253, u"(253:TAG不良)"},         {254, u"(254:TAGなし)"},
    {255, u"(255:R/W不良)"},
};

constexpr FrameBox kFrameList[] = {
    {u"インク詳細", 10, 22, 146, 112}, {u"名称", 16, 34, 134, 26},     {u"枚数", 16, 64, 134, 26},
    {u"ロット番号", 16, 94, 134, 26},  {u"使用フィルム", 162, 22, 148, 36}, {u"使用カード", 162, 62, 148, 72},
    {u"材質", 168, 72, 136, 28},        {u"厚み", 168, 102, 136, 28},
};

void FillEntries(HWND window, int id, std::span<const MediaEntry> entries) {
  // The list is emptied first, so calling MediaInit again does not duplicate entries.
  SendDlgItemMessageW(window, id, CB_RESETCONTENT, 0, 0);
  for (const MediaEntry& e : entries) {
    // The lists lack CBS_SORT, so list index i stays table entry i; SelectValue and SelectedValue
    // rely on this. The temporary string lives until the send returns.
    SendDlgItemMessageW(window, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::u16string(e.text).c_str()));
  }
}

// Selects the entry of `value`; a value without an entry leaves the list as it was.
void SelectValue(HWND window, int id, std::span<const MediaEntry> entries, std::int16_t value) {
  // For example, filmKind 2 selects index 1, "標準750画面".
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].value == value) {
      SendDlgItemMessageW(window, id, CB_SETCURSEL, i, 0);
      return;
    }
  }
}

std::optional<std::int16_t> SelectedValue(HWND window, int id, std::span<const MediaEntry> entries) {
  const LRESULT index = SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative index when nothing is selected, and that becomes nullopt.
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return std::nullopt;
  return entries[static_cast<std::size_t>(index)].value;
}

void EmptyLabels(HWND window) {
  for (std::size_t i = 0; i < kLabels; ++i) SetDlgItemTextW(window, Label(static_cast<int>(i)), u"");
}

}  // namespace

std::vector<DialogItem> MediaTabItems() {
  std::vector<DialogItem> items;
  AddFrames(items, kFrames, kFrameList);
  for (int i = 0; i < static_cast<int>(kLabels); ++i) {
    // At y 45, 75 and 105, each label sits inside the name, count and lot frames that begin at 34,
    // 64 and 94.
    items.push_back({ControlClass::kStatic, Label(i), u"", SS_LEFT, 22, 45 + 30 * i, 122, 10});
  }
  constexpr DWORD kList = CBS_DROPDOWNLIST | WS_TABSTOP;
  items.push_back({ControlClass::kComboBox, kFilm, u"", kList, 168, 36, 136, 60});
  items.push_back({ControlClass::kComboBox, kMaterial, u"", kList, 174, 82, 124, 60});
  items.push_back({ControlClass::kComboBox, kThickness, u"", kList, 174, 112, 124, 60});
  items.push_back({ControlClass::kButton, kShow, u"表示", BS_PUSHBUTTON | WS_TABSTOP, 200, 172, 50, 14});
  return items;
}

std::u16string RibbonName(std::int16_t ribbonType) {
  for (const RibbonText& r : kRibbonTexts) {
    if (r.type == ribbonType) return std::u16string(r.text);
  }
  return {};
}

void MediaInit(HWND window) {
  EmptyLabels(window);
  FillEntries(window, kMaterial, kMaterialEntries);
  FillEntries(window, kFilm, kFilmEntries);
  FillEntries(window, kThickness, kThicknessEntries);
}

void MediaShow(HWND window, int printerCount, const SettingsRecord& record) {
  if (printerCount == 0) {
    EmptyLabels(window);
    // An index of -1 clears each list's selection.
    for (const int id : {kMaterial, kFilm, kThickness}) SendDlgItemMessageW(window, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  SetDlgItemTextW(window, Label(0), RibbonName(record.ribbonType).c_str());
  SetDlgItemTextW(window, Label(1), SpacedNumber(record.ribbonRemaining).c_str());
  SetDlgItemTextW(window, Label(2), TextFromAnsi(record.ribbonLot).c_str());
  SelectValue(window, kMaterial, kMaterialEntries, record.cardKind);
  SelectValue(window, kFilm, kFilmEntries, record.filmKind);
  SelectValue(window, kThickness, kThicknessEntries, record.cardThickness);
}

void MediaApply(const MediaHost& host) {
  const Transfer t = host.transfer();
  SettingsRecord& record = t.values.record;
  // No material selection counts as 0 (PVC). Only a real change calls reloadAdvice, and only when
  // one is set.
  const std::int16_t material = SelectedValue(host.window, kMaterial, kMaterialEntries).value_or(0);
  if (material != record.cardKind) {
    record.cardKind = material;
    if (host.reloadAdvice) host.reloadAdvice();
  }
  // The material is saved on every apply, changed or not, when an ini path is known.
  if (!host.iniPath.empty()) {
    TellSaveFailure(host.window, host.iniPath, CardTypeSave(host.iniPath, host.isAdministrator, material));
  }
  // A list shows no selection only for a printer value no entry names:
  // that value is kept.
  if (const auto film = SelectedValue(host.window, kFilm, kFilmEntries)) record.filmKind = *film;
  if (const auto thickness = SelectedValue(host.window, kThickness, kThicknessEntries)) record.cardThickness = *thickness;
  // The write goes through the media tab's number and may wait for the printer to go idle; any
  // nonzero result shows its message with the network error.
  const ResultCode result = TabWrite(t, form::kMediaTab, host.waitUntilIdle);
  if (result != 0) ShowMessage(host.window, MessageOf(result, t.state.netError), MB_ICONWARNING);
}

void MediaCommand(const MediaHost& host, int id) {
  const Transfer t = host.transfer();
  // Both buttons stop here when ConfirmTabButton declines; the flag picks the change question or
  // the show question.
  if (!ConfirmTabButton(host.window, t.state.printerCount, id == kApply)) return;
  if (id == kApply) {
    MediaApply(host);
  } else {
    // The printer's values are read first. The ini file's card material then replaces the
    // record's, since the program keeps that value itself.
    host.pollAndRead();
    if (!host.iniPath.empty()) CardTypeLoad(host.iniPath, t.values.record.cardKind);
    MediaShow(host.window, t.state.printerCount, t.values.record);
  }
}

}  // namespace zk::statmon
