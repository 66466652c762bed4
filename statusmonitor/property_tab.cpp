/*
 * Builds and fills the read-only properties tab. PropertyTabItems lays out three group boxes of
 * caption and value labels in dialog units. PropertyTexts turns the unit versions and settings
 * record into texts keyed by value-label index. PropertyShow writes those texts into the window,
 * or empties every value label when no printer is listed. The value indexes in the row tables are
 * the ones PropertyTexts sets.
 */
#include "statusmonitor/property_tab.h"

#include <array>
#include <cstdio>

#include "platform/windows/controls.h"
#include "printeraccess/common/mode_pages.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

using property_tab::Frame;
using property_tab::Label;

constexpr std::u16string_view kNone = u"なし";
constexpr std::u16string_view kFitted = u"あり";

// Texts by value: the index is the value.
constexpr std::array<std::u16string_view, 3> kMagEncoderTexts{kNone, u"ISO", u"JIS"};
constexpr std::array<std::u16string_view, 3> kContactIcTexts{kNone, u"内蔵エンコーダ", u"外部ユニット"};
constexpr std::array<std::u16string_view, 4> kContactlessIcTexts{kNone, u"???", u"小型エンコーダ", u"外部ユニット"};

// One row: the caption label's index, its caption text, and the index of the value label beside
// it.
struct Row {
  int caption;
  std::u16string_view text;
  int value;
};

constexpr std::array<Row, 8> kVersionRows{{
    {16, u"プリンタ", 2},
    {17, u"コンフィグ", 3},
    {18, u"テーブル", 4},
    {19, u"磁気ユニット", 5},
    {20, u"外部ICユニット", 6},
    {21, u"ラミネータ１", 7},
    {28, u"ラミネータ２", 30},
    {29, u"反転機", 31},
}};
constexpr std::array<Row, 6> kEquipmentRows{{
    {22, u"磁気エンコーダ", 8},
    {23, u"接触エンコーダ", 9},
    {24, u"非接触エンコーダ", 10},
    {25, u"ラミネータ１", 11},
    {32, u"ラミネータ２", 34},
    {33, u"反転機", 35},
}};
constexpr std::array<Row, 2> kOtherRows{{
    {26, u"プリンタ発行枚数", 12},
    {27, u"ヘッド印刷数", 13},
}};

// Layout in dialog units, inside the tab.
constexpr int kRowHeight = 12;
constexpr int kFrameTop = 22;
constexpr int kCaptionWidth = 66;

// The group box is tall enough for its rows plus 16 units, and rows start 12 below its top. Each
// row has a caption 66 wide at x+6 and a value label, first showing "-", at x+74 that fills the
// width less 80. Six rows make the box 6*12+16 = 88 high.
void AddFrame(std::vector<DialogItem>& items, int index, std::u16string_view caption, std::span<const Row> rows, int x,
              int y, int width) {
  items.push_back({ControlClass::kButton, Frame(index), std::u16string(caption), BS_GROUPBOX, x, y, width,
                   static_cast<int>(rows.size()) * kRowHeight + 16});
  int rowY = y + 12;
  for (const Row& row : rows) {
    items.push_back({ControlClass::kStatic, Label(row.caption), std::u16string(row.text), SS_LEFT, x + 6, rowY,
                     kCaptionWidth, 10});
    items.push_back({ControlClass::kStatic, Label(row.value), u"-", SS_LEFT, x + 8 + kCaptionWidth, rowY,
                     width - kCaptionWidth - 14, 10});
    rowY += kRowHeight;
  }
}

template <std::size_t N>
void AddChoice(std::vector<std::pair<int, std::u16string>>& texts, int label, std::int16_t value,
               const std::array<std::u16string_view, N>& table) {
  // A negative or too large value adds no text, so that label keeps what it showed.
  if (value >= 0 && static_cast<std::size_t>(value) < N) texts.emplace_back(label, std::u16string(table[static_cast<std::size_t>(value)]));
}

// Formats the value as uppercase hex behind two zeros and keeps the last two characters: 0x5 gives
// "05", 0x1AB gives "AB", and -1, taken as 0xFFFF, gives "FF".
std::u16string TwoHexDigits(std::int16_t value) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "00%X", static_cast<unsigned>(static_cast<std::uint16_t>(value)));
  const std::string text(digits);
  return std::u16string(text.end() - 2, text.end());
}

// A version that begins with printer::kUnitNotFitted shows the none text; any other shows the
// fitted text.
std::u16string FittedText(const std::string& version) {
  const bool missing = version.size() >= printer::kUnitNotFitted.size() &&
                       std::equal(printer::kUnitNotFitted.begin(), printer::kUnitNotFitted.end(), version.begin());
  return std::u16string(missing ? kNone : kFitted);
}

}  // namespace

std::vector<DialogItem> PropertyTabItems() {
  std::vector<DialogItem> items;
  AddFrame(items, 0, u"バージョン", kVersionRows, 10, kFrameTop, 146);
  AddFrame(items, 1, u"機器構成", kEquipmentRows, 162, kFrameTop, 148);
  // The third frame sits below the second: six rows put it at 22 + 6*12 + 22 = 116, 6 units below
  // the second frame's bottom at 110.
  AddFrame(items, 2, u"その他", kOtherRows, 162, kFrameTop + static_cast<int>(kEquipmentRows.size()) * kRowHeight + 22,
           148);
  return items;
}

std::vector<std::pair<int, std::u16string>> PropertyTexts(const PrinterValues& values) {
  const UnitVersions& v = values.versions;
  const SettingsRecord& r = values.record;
  std::vector<std::pair<int, std::u16string>> texts{
      {2, TextFromAnsi(v.printer)},     {3, TwoHexDigits(v.config)},     {4, TwoHexDigits(v.table)},
      {5, TextFromAnsi(v.magUnit)},     {6, TextFromAnsi(v.icUnit)},     {7, TextFromAnsi(v.laminator1)},
      {30, TextFromAnsi(v.laminator2)}, {31, TextFromAnsi(v.flipper)},
  };
  AddChoice(texts, 8, r.magEncoderKind, kMagEncoderTexts);
  AddChoice(texts, 9, r.contactIcEncoder, kContactIcTexts);
  AddChoice(texts, 10, r.contactlessIcEncoder, kContactlessIcTexts);
  texts.emplace_back(11, FittedText(v.laminator1));
  texts.emplace_back(34, FittedText(v.laminator2));
  texts.emplace_back(35, FittedText(v.flipper));
  texts.emplace_back(12, DecimalText(r.totalCardCount));
  texts.emplace_back(13, DecimalText(r.headPrintCount));
  return texts;
}

void PropertyInit(HWND window) {
  // Only the value labels are emptied; captions and frames keep their text.
  for (const int index : property_tab::kValueLabels) SetDlgItemTextW(window, Label(index), u"");
}

void PropertyShow(HWND window, int printerCount, const PrinterValues& values) {
  if (printerCount == 0) {
    PropertyInit(window);
    return;
  }
  for (const auto& [index, text] : PropertyTexts(values)) SetDlgItemTextW(window, Label(index), text.c_str());
}

}  // namespace zk::statmon
