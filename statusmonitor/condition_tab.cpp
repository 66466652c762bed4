/*
 * Lays out and drives the printer-condition tab. ConditionTabItems builds the frames, scroll bars,
 * option pairs and lists, and ConditionInit sets ranges and fills the lists. ConditionShow copies
 * a SettingsRecord into the controls, ConditionStore copies them back, and ConditionScroll moves a
 * bar on user requests. Tables of member pointers (kScrollRows and the OptionPair constants) tie
 * each control to its record field. Bar values travel through the value labels: MoveScroll shows
 * position minus labelOffset, and ConditionStore reads the label and adds labelOffset back, so a
 * blanked label stores just the offset.
 */
#include "statusmonitor/condition_tab.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/windows/controls.h"
#include "statusmonitor/tab_layout.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

using namespace condition_tab;
using R = SettingsRecord;

// Scroll bars: the field, its range, what its label shows below the position.
struct ScrollRow {
  // Member pointer to the record field the bar edits.
  std::int16_t R::*field;
  // Highest bar position; positions start at 0.
  int max;
  // Subtracted from the position for display, so with 3, positions 0 to 8 show -3 to 5.
  int labelOffset;
};
// Indexed by scroll number k, the same k that Scroll, LowEnd, HighEnd and Value turn into control
// ids.
constexpr std::array<ScrollRow, kScrolls> kScrollRows{{
    {&R::resinKDensity, 8, 3},
    {&R::uvDensity, 8, 3},
    {&R::specialInk2Density, 8, 3},
    {&R::coolingWait, 15, 0},
    {&R::magRetries, 3, 0},
}};
// The retry bar sits in the magnetic-encoder frames and is enabled with them in ShowMagnetic.
constexpr int kMagRetryScroll = 4;

// Option pairs: which of the field's values selects the first button, and
// what each button stores.
struct OptionPair {
  // Pair number handed to Option to find the pair's two buttons.
  int pair;
  std::int16_t R::*field;
  std::int16_t firstValue;   // this value selects button 0, any other button 1
  std::int16_t secondValue;  // what button 1 stores
};
constexpr OptionPair kResinKMode{1, &R::resinKMode, 0, 1};
constexpr OptionPair kBuzzer{3, &R::buzzer, 0, 1};
// With firstValue 1 and secondValue 0, a field of 1 selects button 0 and button 1 stores 0, the
// reverse of the pairs whose firstValue is 0.
constexpr OptionPair kKYmcSaving{4, &R::kYmcSaving, 1, 0};
constexpr OptionPair kLowTemp{5, &R::lowTempStandby, 1, 0};
constexpr OptionPair kFilmPeel{6, &R::filmPeel, 1, 0};
constexpr OptionPair kLaminate{7, &R::laminateStandby, 0, 1};
// The ISO pair has no OptionPair; ShowMagnetic and ConditionStore handle its values 1 and 2
// directly.
constexpr int kIsoPair = 2;
// Pairs are numbered 1 to 7, so the loops over pairs start at 1.
constexpr int kAllPairs = 7;

// The list index is stored as powerSaveDelay itself, so the entries' order fixes the stored
// values.
constexpr std::array<std::u16string_view, 9> kPowerSaveEntries{u"5分",  u"10分", u"15分", u"20分", u"25分",
                                                               u"30分", u"45分", u"60分", u"無効"};
constexpr std::array<std::u16string_view, 3> kContactIcEntries{u"なし", u"内蔵エンコーダ", u"外部ユニット"};
constexpr std::array<std::u16string_view, 3> kContactlessIcEntries{u"なし", u"小型エンコーダ", u"外部ユニット"};
// The contactless encoder's values by list index.
constexpr std::array<std::int16_t, 3> kContactlessValues{0, 2, 3};

constexpr DWORD kGroup = BS_GROUPBOX;
// WS_GROUP on each pair's first button starts a new radio group, so the auto radio buttons of
// different pairs don't clear each other.
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;

void Frame(std::vector<DialogItem>& items, int index, std::u16string_view caption, int x, int y, int cx, int cy) {
  items.push_back({ControlClass::kButton, condition_tab::Frame(index), std::u16string(caption), kGroup, x, y, cx, cy});
}

// The frames inside the columns' frames are this wide, the right column's
// wider; a column's frame holds them with 4 units each side.
constexpr int kInnerWidth = 142;
constexpr int kRightInnerWidth = 194;
// 202 units: the inner width plus 4 units on each side.
constexpr int kRightOuterWidth = kRightInnerWidth + 8;

// A frame with a scroll bar, its end labels and its value label.
void ScrollFrame(std::vector<DialogItem>& items, int frame, std::u16string_view caption, int k,
                 std::u16string_view low, std::u16string_view high, int x, int y, int cx = kInnerWidth) {
  // The frame is 20 units high; the bar and its three labels share one row at y + 9.
  Frame(items, frame, caption, x, y, cx, 20);
  items.push_back({ControlClass::kStatic, LowEnd(k), std::u16string(low), SS_RIGHT, x + 4, y + 9, 20, 8});
  items.push_back({ControlClass::kScrollBar, Scroll(k), u"", SBS_HORZ | WS_TABSTOP, x + 26, y + 9, 70, 8});
  items.push_back({ControlClass::kStatic, HighEnd(k), std::u16string(high), SS_LEFT, x + 98, y + 9, 20, 8});
  // These starting texts match ConditionInit's positions: the density bars at 3, minus offset 3,
  // show 0, cooling shows 0 and retries show 1.
  items.push_back({ControlClass::kStatic, Value(k), k == kMagRetryScroll ? u"1" : u"0", SS_RIGHT, x + 118, y + 9, 18, 8});
}

void OptionFrame(std::vector<DialogItem>& items, int frame, std::u16string_view caption, int pair,
                 std::u16string_view first, std::u16string_view second, int x, int y, int cx = kInnerWidth) {
  Frame(items, frame, caption, x, y, cx, 18);
  items.push_back({ControlClass::kButton, Option(pair, 0), std::u16string(first), kRadioFirst, x + 8, y + 8, 60, 9});
  items.push_back({ControlClass::kButton, Option(pair, 1), std::u16string(second), kRadio, x + 72, y + 8, 60, 9});
}

void EnablePair(HWND window, int pair, bool on) {
  EnableItem(window, Option(pair, 0), on);
  EnableItem(window, Option(pair, 1), on);
}
void ShowPair(HWND window, const OptionPair& p, const R& record) {
  CheckPair(window, Option(p.pair, 0), record.*p.field != p.firstValue);
}
// Button 1 selected stores its value, anything else (button 0, or neither)
// the first value; or, for the pairs whose first button must be chosen,
// the other way round.
void StorePair(HWND window, const OptionPair& p, R& record, bool byFirstButton) {
  if (byFirstButton) {
    // Button 0 checked stores firstValue; anything else, including neither checked, stores
    // secondValue.
    record.*p.field = ItemChecked(window, Option(p.pair, 0)) ? p.firstValue : p.secondValue;
  } else {
    // Only button 1 checked stores secondValue; neither checked stores firstValue.
    record.*p.field = ItemChecked(window, Option(p.pair, 1)) ? p.secondValue : p.firstValue;
  }
}

void SetLabel(HWND window, int id, const std::u16string& text) { SetDlgItemTextW(window, id, text.c_str()); }

// The thumb to `position`, kept in the bar's range, and the label after it.
void MoveScroll(HWND window, int k, int position) {
  const ScrollRow& row = kScrollRows[static_cast<std::size_t>(k)];
  // For example, position 10 on a density bar is kept at 8, and the label shows 8 - 3 = 5.
  const int kept = std::clamp(position, 0, row.max);
  SetScrollPos(GetDlgItem(window, Scroll(k)), SB_CTL, kept, TRUE);
  SetLabel(window, Value(k), DecimalText(kept - row.labelOffset));
}

// The number a value label shows: leading blanks skipped, an empty or
// unreadable text is 0.
int LabelNumber(HWND window, int id) {
  // Reads up to 31 characters. Non-ASCII characters become '?', which stops from_chars.
  WCHAR text[32] = {};
  GetDlgItemTextW(window, id, text, 32);
  std::string narrow;
  for (const WCHAR* c = text; *c != 0; ++c) narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  const auto first = narrow.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  int value = 0;
  // from_chars reads a leading '-', so "-3" gives -3; unreadable text leaves value at 0.
  std::from_chars(narrow.data() + first, narrow.data() + narrow.size(), value);
  return value;
}

// With nothing selected this is CB_ERR (-1), which ConditionStore skips.
int Selection(HWND window, int id) { return static_cast<int>(SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0)); }
void Select(HWND window, int id, int index) {
  // An index of -1 clears the selection.
  SendDlgItemMessageW(window, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The magnetic encoder's controls by its kind.
void ShowMagnetic(HWND window, const R& record) {
  const int kind = record.magEncoderKind;
  // Kinds 1 and 2 both enable the retry controls; only kind 1 enables the ISO frame and pair.
  const bool encoder = kind == 1 || kind == 2;
  for (const int id : {condition_tab::Frame(6), condition_tab::Frame(7), Scroll(kMagRetryScroll),
                       LowEnd(kMagRetryScroll), HighEnd(kMagRetryScroll), Value(kMagRetryScroll)}) {
    EnableItem(window, id, encoder);
  }
  EnableItem(window, condition_tab::Frame(8), kind == 1);
  EnablePair(window, kIsoPair, kind == 1);
  if (kind == 1) {
    // Only isoCoercivity 1 or 2 sets the ISO buttons; other values leave them as they were.
    if (record.isoCoercivity == 1 || record.isoCoercivity == 2) {
      CheckPair(window, Option(kIsoPair, 0), record.isoCoercivity == 2);
    }
    return;
  }
  // Any kind but 1 clears the ISO pair. Without an encoder the retry label is also blanked, so a
  // later store gives magRetries 0.
  ClearPair(window, Option(kIsoPair, 0));
  if (!encoder) SetLabel(window, Value(kMagRetryScroll), u"");
}

}  // namespace

std::vector<DialogItem> ConditionTabItems() {
  std::vector<DialogItem> items;
  constexpr int kLeft = 10;
  constexpr int kRight = 164;
  Frame(items, 0, u"印刷設定", 6, 18, 150, 164);
  ScrollFrame(items, 1, u"レジンKインク 印刷濃度", 0, u"薄い", u"濃い", kLeft, 26);
  ScrollFrame(items, 2, u"UVインク 印刷濃度", 1, u"薄い", u"濃い", kLeft, 46);
  ScrollFrame(items, 3, u"特殊インク２ 印刷濃度", 2, u"薄い", u"濃い", kLeft, 66);
  ScrollFrame(items, 5, u"カード冷却待ち時間", 3, u"短い", u"長い", kLeft, 86);
  OptionFrame(items, 4, u"レジンKインク 印刷モード", 1, u"標準", u"精細", kLeft, 106);
  OptionFrame(items, 13, u"K-YMC 節約モード", 4, u"有効", u"無効", kLeft, 124);
  OptionFrame(items, 15, u"ラミネート待機位置", 7, u"表面待ち", u"裏面待ち", kLeft, 142);
  OptionFrame(items, 16, u"再転写フィルム剥がし方(MG JIS)", 6, u"有効", u"無効", kLeft, 160);
  // The right column is wider: its frames hold a drop-down list each, and
  // the two encoders' frames their captions and lists side by side.
  Frame(items, 6, u"磁気エンコーダ", 160, 18, kRightOuterWidth, 48);
  // The ISO pair and the retry bar sit inside frame 6 at the right column's inner offset.
  OptionFrame(items, 8, u"ISOモード", 2, u"Lo-Co", u"Hi-Co", kRight, 26, kRightInnerWidth);
  ScrollFrame(items, 7, u"リトライ数", kMagRetryScroll, u"0", u"3", kRight, 44, kRightInnerWidth);
  Frame(items, 9, u"その他", 160, 68, kRightOuterWidth, 74);
  OptionFrame(items, 14, u"低温待機モード", 5, u"有効", u"無効", kRight, 76, kRightInnerWidth);
  Frame(items, 11, u"パワーセーブ(有効時間)", kRight, 94, kRightInnerWidth, 27);
  items.push_back({ControlClass::kComboBox, kPowerSave, u"", CBS_DROPDOWNLIST | WS_TABSTOP, kRight + 8, 104, 80, 80});
  OptionFrame(items, 10, u"ブザー音", 3, u"有効", u"無効", kRight, 121, kRightInnerWidth);
  Frame(items, 17, u"エンコーダ ユニット", 160, 144, kRightOuterWidth, 38);
  Frame(items, 19, u"非接触ICエンコーダ", kRight, 152, 96, 27);
  items.push_back({ControlClass::kComboBox, kContactlessIc, u"", CBS_DROPDOWNLIST | WS_TABSTOP, kRight + 4, 162, 88, 60});
  Frame(items, 18, u"接触ICエンコーダ", kRight + 98, 152, 96, 27);
  items.push_back({ControlClass::kComboBox, kContactIc, u"", CBS_DROPDOWNLIST | WS_TABSTOP, kRight + 102, 162, 88, 60});
  Frame(items, 12, u"", 248, 186, 114, 22);
  items.push_back({ControlClass::kButton, kShow, u"表示", BS_PUSHBUTTON | WS_TABSTOP, 252, 190, 50, 14});
  // Each scroll bar also starts a group, so the radio group before a bar ends there.
  for (DialogItem& item : items) {
    if (item.controlClass == ControlClass::kScrollBar) item.style |= WS_GROUP;
  }
  return items;
}

void ConditionInit(HWND window) {
  for (int k = 0; k < kScrolls; ++k) {
    SetScrollRange(GetDlgItem(window, Scroll(k)), SB_CTL, 0, kScrollRows[static_cast<std::size_t>(k)].max, FALSE);
    // Start positions: 3 for the three density bars, 1 for retries, 0 for cooling.
    SetScrollPos(GetDlgItem(window, Scroll(k)), SB_CTL, k < 3 ? 3 : (k == kMagRetryScroll ? 1 : 0), FALSE);
  }
  for (int pair = 1; pair <= kAllPairs; ++pair) ClearPair(window, Option(pair, 0));
  FillList(window, kPowerSave, kPowerSaveEntries);
  FillList(window, kContactIc, kContactIcEntries);
  FillList(window, kContactlessIc, kContactlessIcEntries);
}

void ConditionShow(HWND window, int printerCount, const SettingsRecord& record) {
  // With no printer, the bars still follow the record, clamped without MoveScroll, so every label
  // is blanked, every pair cleared and every list unselected.
  if (printerCount == 0) {
    for (int k = 0; k < kScrolls; ++k) {
      const ScrollRow& row = kScrollRows[static_cast<std::size_t>(k)];
      SetScrollPos(GetDlgItem(window, Scroll(k)), SB_CTL, std::clamp<int>(record.*row.field, 0, row.max), TRUE);
      SetLabel(window, Value(k), u"");
    }
    for (int pair = 1; pair <= kAllPairs; ++pair) ClearPair(window, Option(pair, 0));
    for (const int id : {kPowerSave, kContactIc, kContactlessIc}) Select(window, id, -1);
    return;
  }
  // Scrolls 0 to 2 are the density bars; cooling and retries follow separately.
  for (int k = 0; k < 3; ++k) MoveScroll(window, k, record.*kScrollRows[static_cast<std::size_t>(k)].field);
  ShowPair(window, kResinKMode, record);
  MoveScroll(window, 3, record.coolingWait);
  // Film peel is enabled only for magEncoderKind 2; otherwise its pair is cleared.
  const bool jis = record.magEncoderKind == 2;
  EnableItem(window, condition_tab::Frame(16), jis);
  EnablePair(window, kFilmPeel.pair, jis);
  if (jis) {
    ShowPair(window, kFilmPeel, record);
  } else {
    ClearPair(window, Option(kFilmPeel.pair, 0));
  }
  EnableItem(window, condition_tab::Frame(15), true);
  EnablePair(window, kLaminate.pair, true);
  ShowPair(window, kLaminate, record);
  ShowPair(window, kKYmcSaving, record);
  ShowPair(window, kLowTemp, record);
  // The retry bar is set before ShowMagnetic, which blanks its label again when there is no
  // encoder.
  MoveScroll(window, kMagRetryScroll, record.magRetries);
  ShowMagnetic(window, record);
  ShowPair(window, kBuzzer, record);
  // An out-of-range delay or encoder value leaves the list's current selection.
  if (record.powerSaveDelay >= 0 && record.powerSaveDelay < static_cast<int>(kPowerSaveEntries.size())) {
    Select(window, kPowerSave, record.powerSaveDelay);
  }
  if (record.contactIcEncoder >= 0 && record.contactIcEncoder < static_cast<int>(kContactIcEntries.size())) {
    Select(window, kContactIc, record.contactIcEncoder);
  }
  const auto contactless = std::find(kContactlessValues.begin(), kContactlessValues.end(), record.contactlessIcEncoder);
  if (contactless != kContactlessValues.end()) {
    Select(window, kContactlessIc, static_cast<int>(contactless - kContactlessValues.begin()));
  }
}

void ConditionStore(HWND window, SettingsRecord& record) {
  for (int k = 0; k < kScrolls; ++k) {
    const ScrollRow& row = kScrollRows[static_cast<std::size_t>(k)];
    // The field comes from the label text, not the bar position.
    record.*row.field = static_cast<std::int16_t>(LabelNumber(window, Value(k)) + row.labelOffset);
  }
  StorePair(window, kResinKMode, record, true);
  // Only for kind 1: button 0 checked gives 1, anything else gives 2.
  if (record.magEncoderKind == 1) record.isoCoercivity = ItemChecked(window, Option(kIsoPair, 0)) ? 1 : 2;
  StorePair(window, kBuzzer, record, true);
  if (const int index = Selection(window, kPowerSave); index >= 0) record.powerSaveDelay = static_cast<std::int16_t>(index);
  // Stored whether or not the pair was enabled; with both buttons cleared the field takes
  // firstValue 1.
  StorePair(window, kFilmPeel, record, false);
  StorePair(window, kLaminate, record, true);
  StorePair(window, kKYmcSaving, record, false);
  StorePair(window, kLowTemp, record, false);
  if (const int index = Selection(window, kContactIc); index >= 0) record.contactIcEncoder = static_cast<std::int16_t>(index);
  // An index past the table is skipped as well as -1.
  if (const int index = Selection(window, kContactlessIc);
      index >= 0 && index < static_cast<int>(kContactlessValues.size())) {
    record.contactlessIcEncoder = kContactlessValues[static_cast<std::size_t>(index)];
  }
}

bool ConditionScroll(HWND window, HWND bar, WORD request, int thumb) {
  for (int k = 0; k < kScrolls; ++k) {
    // Finds which of the tab's bars sent the request; the result is false when none did.
    if (GetDlgItem(window, Scroll(k)) != bar) continue;
    int position = GetScrollPos(bar, SB_CTL);
    switch (request) {
      case SB_LINELEFT:
      // Page steps move by one position, like line steps.
      case SB_PAGELEFT: --position; break;
      case SB_LINERIGHT:
      case SB_PAGERIGHT: ++position; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: position = thumb; break;
      case SB_TOP: position = 0; break;
      case SB_BOTTOM: position = kScrollRows[static_cast<std::size_t>(k)].max; break;
      // Other requests, such as SB_ENDSCROLL, count as handled without moving the bar.
      default: return true;
    }
    // MoveScroll clamps, so stepping left from 0 stays at 0.
    MoveScroll(window, k, position);
    return true;
  }
  return false;
}

}  // namespace zk::statmon
