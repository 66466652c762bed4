/*
 * Builds the controls of the re-transfer and curl tabs and runs them once they are on the window.
 * Each grid's colours and marks live in front_, back_ and curl_. Clicks arrive through OnCommand,
 * move the marks, store the cell numbers in record_, and then ask the advisor for fresh colours
 * through TintAdviceLoad. Draw paints each owner-drawn cell from that state, and LabelColours
 * supplies the card labels' brush. GridTabs keeps references to the advisor and the record, so
 * both must outlive it; it owns the card brush and deletes it in its destructor.
 */
#include "statusmonitor/grid_tabs.h"

#include <string>

#include "platform/gdi/dc.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/modal_form.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/tint_advisor.h"
#include "statusmonitor/twips.h"

namespace zk::statmon {
namespace {

using namespace grid_tabs;

// The form's places are in twips from the tab control's corner, under a
// strip 840 twips tall: its pages begin where the other tabs' do.
constexpr int kFormPageTop = 840;

// Converts the tab control's corner from the form face's dialog units into pixels. It then lifts
// the origin by the strip's height, so a control placed at y 840 twips lands exactly on
// form::kPageTop.
TwipOrigin Origin() {
  const windows::DialogUnits units = windows::DialogUnitsOf(std::u16string(kFormFace), kFormPoints);
  return {windows::PixelsAcross(form::kTabsX, units),
          windows::PixelsDown(form::kPageTop, units) - TwipsToPixels(kFormPageTop)};
}

// A cell is as wide and as tall as the step to the next one: cells that
// overlapped their neighbours by a pixel hid part of a marked cell's border.
constexpr int kColumnStep = 240;
// Cells sit exactly one step apart, 240 x 210 twips, and never overlap.
constexpr int kRowStep = 210;
constexpr int kCellWidth = kColumnStep;
constexpr int kCellHeight = kRowStep;

// Statics that only show text, one id each.
constexpr int kRetransferTexts = 5300;
constexpr int kCurlTexts = 5400;
// Ids 5290..5294, one per legend row; Draw tells them apart from grid cells by this range.
constexpr int kLegendSquares = 5290;  // Label59..Label63

// A 0x00BBGGRR colour, used both for the card brush and as the labels' text background.
constexpr std::uint32_t kCardBackground = 0xFFFFC0;

// The colour painted in the legend square and the text beside it. The text's leading blanks leave
// room for the square laid over them.
struct LegendRow {
  std::uint32_t colour;
  std::u16string_view text;
};
constexpr std::array<LegendRow, 5> kLegend{{
    {kTintStandard, u"       ：標準値(最適)"},
    {kTintSuitable, u"       ：適正範囲"},
    {kTintCurlRisk, u"       ：反りが大きくなります"},
    {kTintTransferRisk, u"       ：転写不良が発生します"},
    {kTintDoNotUse, u"       ：設定しないでください"},
}};

// Captions run left to right across the grid. GridItems puts higher columns further left, so
// caption 0 sits above the last cell column.
constexpr std::array<std::u16string_view, 13> kSpeedCaptions{u"+2", u"+1", u"0",  u"-1", u"-2", u"-3", u"-4",
                                                             u"-5", u"-6", u"-7", u"-8", u"-9", u"-10"};
constexpr std::array<std::u16string_view, 6> kTemperatureCaptions{u"+2", u"+1", u" 0", u"-1", u"-2", u"-3"};
constexpr std::array<std::u16string_view, 5> kCurlSpeedCaptions{u"+2", u"+1", u"0", u"-1", u"-2"};
constexpr std::array<std::u16string_view, 6> kCurlTemperatureCaptions{u" 0", u"-1", u"-2", u"-3", u"-4", u"-5"};
// Indexed by the record's cardKind; CardText gives an empty string outside 0..2.
constexpr std::array<std::u16string_view, 3> kCardTexts{u"PVC", u"PET-G", u"PET(0.25mm)"};

// Hands out consecutive ids starting at `first`. The re-transfer tab uses 58 of them (5300..5357),
// which stays below the curl tab's 5400.
class TextIds {
 public:
  explicit TextIds(int first) : next_(first) {}
  int Next() { return next_++; }

 private:
  int next_;
};

// Every item is converted from twips with a freshly computed Origin.
void Add(std::vector<DialogItem>& items, DialogItem item, const TwipBox& box) {
  items.push_back(PlacedInTwips(std::move(item), box, Origin()));
}

void Text(std::vector<DialogItem>& items, TextIds& ids, std::u16string_view text, const TwipBox& box,
          DWORD style = SS_LEFT) {
  Add(items, {ControlClass::kStatic, ids.Next(), std::u16string(text), style}, box);
}

void Group(std::vector<DialogItem>& items, int id, std::u16string_view caption, const TwipBox& box) {
  Add(items, {ControlClass::kButton, id, std::u16string(caption), BS_GROUPBOX}, box);
}

// A grid of cells inside the frame at (x, y): cell i at left
// firstLeft - 240 x column, top firstTop - 210 x row; its axis captions
// above and right, its titles at the left and below.
template <std::size_t Columns, std::size_t Rows>
void GridItems(std::vector<DialogItem>& items, TextIds& ids, int (*idOf)(int), int x, int y, int firstLeft,
               int firstTop, const std::array<std::u16string_view, Columns>& columnCaptions,
               const std::array<std::u16string_view, Rows>& rowCaptions) {
  constexpr int columns = static_cast<int>(Columns);
  for (int cell = 0; cell < columns * static_cast<int>(Rows); ++cell) {
    // Cell 0 is at the bottom right (firstLeft, firstTop); higher columns go left and higher rows
    // go up. For the front grid, cell 0's left is 1170 + 2880 = 4050, and column 12's left is 4050
    // - 2880 = 1170.
    const int left = x + firstLeft - kColumnStep * (cell % columns);
    const int top = y + firstTop - kRowStep * (cell / columns);
    // Owner-drawn, so Draw paints it; idOf turns the cell index into the control id that OnCommand
    // later decodes.
    Add(items, {ControlClass::kButton, idOf(cell), u"", BS_OWNERDRAW | WS_TABSTOP}, {left, top, kCellWidth, kCellHeight});
  }
  // The grid's outer edges: the left and top come from the farthest column and row, the right and
  // bottom from cell 0.
  const int gridLeft = x + firstLeft - kColumnStep * (columns - 1);
  const int gridTop = y + firstTop - kRowStep * (static_cast<int>(Rows) - 1);
  const int gridRight = x + firstLeft + kCellWidth;
  const int gridBottom = y + firstTop + kCellHeight;
  for (int c = 0; c < columns; ++c) {
    // Each caption is 360 wide and shifted 60 left, so its centre (60 + 180) matches the 240-wide
    // cell's centre.
    Text(items, ids, columnCaptions[static_cast<std::size_t>(c)], {gridLeft + kColumnStep * c - 60, gridTop - 225, 360, 210},
         SS_CENTER);
  }
  for (std::size_t r = 0; r < Rows; ++r) {
    // Row captions run down the right side, with caption 0 beside the topmost row, Rows-1.
    Text(items, ids, rowCaptions[r], {gridRight + 60, gridTop + kRowStep * static_cast<int>(r), 300, 210});
  }
  // Titles: high temperature at the top left and low at the bottom left, fast speed under the left
  // end and slow under the right end.
  const int titleLeft = gridLeft - 700;
  Text(items, ids, u"(高)", {titleLeft, gridTop, 600, 210});
  Text(items, ids, u"温度", {titleLeft + 150, (gridTop + gridBottom) / 2 - 210, 270, 420}, SS_CENTER);
  Text(items, ids, u"(低)", {titleLeft, gridBottom - 210, 600, 210});
  Text(items, ids, u"(速い)", {gridLeft - 560, gridBottom + 30, 700, 210}, SS_RIGHT);
  Text(items, ids, u"速度", {(gridLeft + gridRight) / 2 - 300, gridBottom + 30, 600, 210}, SS_CENTER);
  Text(items, ids, u"(遅い)", {gridRight - 140, gridBottom + 30, 600, 210});
}

// The card frame and the buttons frame, at the same places on both tabs.
constexpr TwipBox kButtonsFrame{5520, 4560, 2400, 700};
void CardAndButtons(std::vector<DialogItem>& items, int cardFrame, int card, int buttonsFrame) {
  // Both tabs place the card frame above the buttons frame at the same spot, so they line up when
  // the user switches tabs.
  Group(items, cardFrame, u"使用カード", {5520, 3720, 2400, 700});
  Add(items, {ControlClass::kStatic, card, u"", SS_LEFT}, {5640, 3990, 2140, 300});
  Group(items, buttonsFrame, u"", kButtonsFrame);
}

// The mark's ink on a cell of `colour` (0x00BBGGRR): black on a light
// cell, white on a dark one, so that it shows on every colour the advisor
// may give (and on the black of no advice).
std::uint32_t MarkInkOn(std::uint32_t colour) {
  // Splits 0x00BBGGRR into its channels.
  const std::uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  // Perceived lightness, 0..255 000.
  const std::uint32_t lightness = 299 * red + 587 * green + 114 * blue;
  // The threshold is half of the 255 000 scale. kRed gives 299 x 255 = 76 245, which is below 128
  // 000, so the ink is white.
  return lightness >= 128 * 1000 ? 0x000000 : 0xFFFFFF;
}

std::u16string CardText(std::int16_t kind) {
  return kind >= 0 && kind < static_cast<int>(kCardTexts.size()) ? std::u16string(kCardTexts[static_cast<std::size_t>(kind)])
                                                                  : std::u16string();
}

}  // namespace

std::vector<DialogItem> GridTabs::RetransferItems() {
  std::vector<DialogItem> items;
  TextIds ids(kRetransferTexts);
  // The front group sits at y 840 and the back group 2280 lower; each grid starts 360 twips under
  // its group's top.
  Group(items, 1310, u"表面設定", {120, 840, 4700, 2120});
  GridItems(items, ids, &FrontCell, 1170, 1200, 2880, 1140, kSpeedCaptions, kTemperatureCaptions);
  Group(items, 1312, u"裏面設定", {120, 3120, 4700, 2120});
  GridItems(items, ids, &BackCell, 1170, 3480, 2880, 1140, kSpeedCaptions, kTemperatureCaptions);
  constexpr int kNotesLeft = 5040;
  // The notes reach the buttons frame's right edge: 5520 + 2400 - 5040 = 2880 twips wide.
  constexpr int kNotesWidth = kButtonsFrame.x + kButtonsFrame.cx - kNotesLeft;
  Text(items, ids, u"升目の色は設定の目安です。", {kNotesLeft, 1020, kNotesWidth, 240});
  // The installed face's seven blanks are narrower than the square: each
  // text starts a little right of it, so that the square leaves its "：".
  constexpr int kLegendShift = 120;
  for (std::size_t i = 0; i < kLegend.size(); ++i) {
    // Legend rows are 240 twips apart from 1320. The square is disabled, so clicking it does
    // nothing; it only shows a colour.
    const int top = 1320 + 240 * static_cast<int>(i);
    Text(items, ids, kLegend[i].text, {kNotesLeft + kLegendShift, top, kNotesWidth - kLegendShift, 210});
    Add(items, {ControlClass::kButton, kLegendSquares + static_cast<int>(i), u"", BS_OWNERDRAW | WS_DISABLED},
        {kNotesLeft, top, 360, 210});
  }
  Text(items, ids, u"説明：", {kNotesLeft, 2580, kNotesWidth, 240});
  Text(items, ids, u"右上ほどカードへの転写力は強くなりますが、熱によるカードの変形が大きくなります。",
       {kNotesLeft, 2820, kNotesWidth, 840});
  CardAndButtons(items, 1315, kRetransferCard, 1314);
  // Slot 1 of the buttons frame. Slot 0 is left for the apply button that comes from the rights
  // table.
  items.push_back(ButtonItem(kRetransferShow, u"表示", 1));
  return items;
}

std::vector<DialogItem> GridTabs::CurlItems() {
  std::vector<DialogItem> items;
  TextIds ids(kCurlTexts);
  Group(items, 1360, u"反り矯正設定", {1920, 840, 4400, 2600});
  // WS_GROUP starts a radio group of its own for the option.
  Add(items, {ControlClass::kButton, kNoCorrection, u"矯正しない", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
      {4920, 1200, 1200, 315});
  // Curl cell 0's left is 3120 + 1080 = 4200, and column 4 sits at 4200 - 4 x 240 = 3240.
  GridItems(items, ids, &CurlCell, 3120, 1320, 1080, 1230, kCurlSpeedCaptions, kCurlTemperatureCaptions);
  Text(items, ids, u"説明：", {1920, 3560, 3400, 240});
  Text(items, ids,
       u"反り矯正力は左下から右上に向かい強くなります。色はおおよその矯正力の強さを示しています。同じ色は、同じ矯正力であることを意味します。",
       {1920, 3800, 3400, 1200});
  CardAndButtons(items, 1363, kCurlCard, 1362);
  items.push_back(ButtonItem(kCurlShow, u"表示", 1));
  return items;
}

DialogItem GridTabs::ButtonItem(int id, std::u16string_view caption, int index) {
  // Index 0 sits 120 twips inside the frame; any other index sits at 1305. Both are 240 below the
  // frame's top.
  const int left = kButtonsFrame.x + (index == 0 ? 120 : 1305);
  return PlacedInTwips({ControlClass::kButton, id, std::u16string(caption), BS_PUSHBUTTON | WS_TABSTOP},
                       {left, kButtonsFrame.y + 240, 975, 315}, Origin());
}

// Every cell starts red and unmarked, and the border vectors start all false. The brush created
// here is the one LabelColours hands out.
GridTabs::GridTabs(HWND window, BoundLibrary& advisor, SettingsRecord& record)
    : window_(window),
      advisor_(advisor),
      record_(record),
      front_{std::vector<std::uint32_t>(kRetransferCells, kRed), std::vector<bool>(kRetransferCells)},
      back_{std::vector<std::uint32_t>(kRetransferCells, kRed), std::vector<bool>(kRetransferCells)},
      curl_{std::vector<std::uint32_t>(kCurlCells, kRed), std::vector<bool>(kCurlCells)},
      cardBrush_(CreateSolidBrush(kCardBackground)) {}

GridTabs::~GridTabs() { DeleteObject(cardBrush_); }

// Any grid other than front and back resolves to the curl cells.
GridTabs::Cells& GridTabs::Of(Grid grid) { return grid == Grid::kFront ? front_ : grid == Grid::kBack ? back_ : curl_; }
const GridTabs::Cells& GridTabs::Of(Grid grid) const {
  return grid == Grid::kFront ? front_ : grid == Grid::kBack ? back_ : curl_;
}

int GridTabs::IdOf(Grid grid, int cell) const {
  return grid == Grid::kFront ? FrontCell(cell) : grid == Grid::kBack ? BackCell(cell) : CurlCell(cell);
}

// at() throws std::out_of_range for a cell outside the grid.
std::uint32_t GridTabs::Colour(Grid grid, int cell) const { return Of(grid).colour.at(static_cast<std::size_t>(cell)); }
bool GridTabs::Bordered(Grid grid, int cell) const { return Of(grid).border.at(static_cast<std::size_t>(cell)); }

// The mark on or off a cell; its colour stays. No cell (outside the grid,
// or "no correction") has nothing to mark.
void GridTabs::Mark(Grid grid, int cell, bool on) {
  Cells& cells = Of(grid);
  // Skips kNoCell (-1) and kNoCorrectionCell (one past the curl grid), so callers may pass either.
  if (cell < 0 || static_cast<std::size_t>(cell) >= cells.border.size()) return;
  cells.border[static_cast<std::size_t>(cell)] = on;
  SetDlgItemTextW(window_, IdOf(grid, cell), on ? u"*" : u"");
  // Repaints the button so Draw picks up the new border; Draw draws the star from the border flag,
  // not from the caption.
  InvalidateRect(GetDlgItem(window_, IdOf(grid, cell)), nullptr, TRUE);
}

void GridTabs::Move(Grid grid, int from, int to) {
  // Unmarks before marking, so moving a mark onto its own cell leaves it marked.
  Mark(grid, from, false);
  Mark(grid, to, true);
}

void GridTabs::Clear(Grid grid) {
  Cells& cells = Of(grid);
  for (std::size_t i = 0; i < cells.colour.size(); ++i) {
    cells.colour[i] = kRed;
    // Resets the colour as well as the mark; Mark also repaints each cell.
    Mark(grid, static_cast<int>(i), false);
  }
}

void GridTabs::Init() {
  Clear(Grid::kFront);
  Clear(Grid::kBack);
  Clear(Grid::kCurl);
  SendDlgItemMessageW(window_, kNoCorrection, BM_SETCHECK, BST_UNCHECKED, 0);
}

// Fills tints_ from the advisor using the record's current cells, so callers must store new cells
// before calling this.
void GridTabs::LoadAdvice() { TintAdviceLoad(advisor_, record_, tints_); }

void GridTabs::RetransferColours() {
  LoadAdvice();
  for (int i = 0; i < kRetransferCells; ++i) {
    front_.colour[static_cast<std::size_t>(i)] = tints_.front[static_cast<std::size_t>(i)];
    back_.colour[static_cast<std::size_t>(i)] = tints_.back[static_cast<std::size_t>(i)];
    // Colours change only in memory here; the cells repaint later through Draw.
    InvalidateRect(GetDlgItem(window_, FrontCell(i)), nullptr, TRUE);
    InvalidateRect(GetDlgItem(window_, BackCell(i)), nullptr, TRUE);
  }
}

void GridTabs::CurlColours() {
  LoadAdvice();
  for (int i = 0; i < kCurlCells; ++i) {
    curl_.colour[static_cast<std::size_t>(i)] = tints_.curl[static_cast<std::size_t>(i)];
    InvalidateRect(GetDlgItem(window_, CurlCell(i)), nullptr, TRUE);
  }
}

// The clicked side's mark moves to `cell`; the other side's keeps its column
// and takes the row.
void GridTabs::RetransferClick(Grid side, int cell) {
  const bool front = side == Grid::kFront;
  std::int16_t& mine = front ? record_.retransferFrontCell : record_.retransferBackCell;
  std::int16_t& theirs = front ? record_.retransferBackCell : record_.retransferFrontCell;
  // The old mark may be kNoCell, which Mark ignores.
  Move(side, mine, cell);
  mine = static_cast<std::int16_t>(cell);
  // If the other side has no cell, `follow` is kNoCell as well and that side stays unmarked. For
  // example, a front click on 40 with the back at 5 moves the back to 44.
  const int follow = RetransferSameRow(cell, theirs);
  Move(front ? Grid::kBack : Grid::kFront, theirs, follow);
  theirs = static_cast<std::int16_t>(follow);
  // Runs after both record fields are updated, so the advisor sees the new pair.
  RetransferColours();
}

void GridTabs::FrontClick(int cell) { RetransferClick(Grid::kFront, cell); }
void GridTabs::BackClick(int cell) { RetransferClick(Grid::kBack, cell); }

void GridTabs::CurlClick(int cell) {
  const int old = record_.curlCell;
  if (cell == kNoCorrectionCell) {
    // The no-correction choice has no button, so only the old mark is removed.
    Mark(Grid::kCurl, old, false);
  } else {
    Move(Grid::kCurl, old, cell);
  }
  record_.curlCell = static_cast<std::int16_t>(cell);
  // Keeps the radio option in step with the record, whether the change came from a cell or from
  // the option.
  SendDlgItemMessageW(window_, kNoCorrection, BM_SETCHECK, cell == kNoCorrectionCell ? BST_CHECKED : BST_UNCHECKED, 0);
  CurlColours();
}

void GridTabs::ShowCard(int id) { SetDlgItemTextW(window_, id, CardText(record_.cardKind).c_str()); }

void GridTabs::RetransferShow(int printerCount) {
  if (printerCount == 0) {
    Clear(Grid::kFront);
    Clear(Grid::kBack);
    SetDlgItemTextW(window_, kRetransferCard, u"");
    return;
  }
  RetransferColours();
  const int temperature = record_.retransferTemperature;
  // The stored pair may have no cell; FrontClick then clears the front mark and leaves the back's
  // column with no row. Each click here asks the advisor again, on top of the call just before.
  FrontClick(RetransferCellOf(temperature, record_.retransferSpeedFront));
  const int back = RetransferCellOf(temperature, record_.retransferSpeedBack);
  if (back != kNoCell) {
    // The back shares the front's temperature, so following the row keeps the front mark in place.
    BackClick(back);
  } else {
    // No back cell: the front mark keeps its cell, the back has none.
    Move(Grid::kBack, record_.retransferBackCell, kNoCell);
    record_.retransferBackCell = kNoCell;
  }
  ShowCard(kRetransferCard);
}

void GridTabs::CurlShow(int printerCount) {
  if (printerCount == 0) {
    Clear(Grid::kCurl);
    SendDlgItemMessageW(window_, kNoCorrection, BM_SETCHECK, BST_UNCHECKED, 0);
    SetDlgItemTextW(window_, kCurlCard, u"");
    return;
  }
  CurlColours();
  // A row outside the grid gives the no-correction choice and checks the option. A bad column
  // gives kNoCell, which removes the mark and leaves the option unchecked.
  CurlClick(CurlCellOf(record_.curlRow, record_.curlColumn));
  ShowCard(kCurlCard);
}

bool GridTabs::OnCommand(int id, WORD code) {
  if (code != BN_CLICKED) return false;
  // The three id ranges end before the next begins (5078 < 5100, 5178 < 5200), so at most one of
  // them matches.
  if (id >= FrontCell(0) && id < FrontCell(kRetransferCells)) {
    FrontClick(id - FrontCell(0));
  } else if (id >= BackCell(0) && id < BackCell(kRetransferCells)) {
    BackClick(id - BackCell(0));
  } else if (id >= CurlCell(0) && id < CurlCell(kCurlCells)) {
    CurlClick(id - CurlCell(0));
  } else if (id == kNoCorrection) {
    CurlClick(kNoCorrectionCell);
  } else {
    return false;
  }
  return true;
}

bool GridTabs::Draw(const DRAWITEMSTRUCT& item) const {
  const int id = static_cast<int>(item.CtlID);
  std::uint32_t colour = 0;
  bool border = false;
  bool star = false;
  // Legend squares show only their colour, with no border or star.
  if (id >= kLegendSquares && id < kLegendSquares + static_cast<int>(kLegend.size())) {
    colour = kLegend[static_cast<std::size_t>(id - kLegendSquares)].colour;
  } else {
    const auto cellOf = [&](Grid grid, int first, int count) {
      if (id < first || id >= first + count) return false;
      colour = Colour(grid, id - first);
      // A marked cell gets both the border and the star.
      border = star = Bordered(grid, id - first);
      return true;
    };
    if (!cellOf(Grid::kFront, FrontCell(0), kRetransferCells) && !cellOf(Grid::kBack, BackCell(0), kRetransferCells) &&
        !cellOf(Grid::kCurl, CurlCell(0), kCurlCells)) {
      return false;
    }
  }
  // The fill brush is created and deleted on every paint.
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(item.hDC, &item.rcItem, brush);
  DeleteObject(brush);
  const std::uint32_t ink = MarkInkOn(colour);
  if (border) {
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldPen = SelectObject(item.hDC, pen);
    // The null brush makes Rectangle draw only the outline over the fill. The old objects are
    // selected back in before the pen is deleted.
    HGDIOBJ oldBrush = SelectObject(item.hDC, GetStockObject(NULL_BRUSH));
    Rectangle(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
    SelectObject(item.hDC, oldBrush);
    SelectObject(item.hDC, oldPen);
    DeleteObject(pen);
  }
  if (star) {
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, ink);
    SetTextAlign(item.hDC, TA_CENTER);
    // The star is centred across the cell and drawn from the cell's top.
    TextOutW(item.hDC, (item.rcItem.left + item.rcItem.right) / 2, item.rcItem.top, u"*", 1);
  }
  return true;
}

void* GridTabs::LabelColours(void* dc, HWND control) const {
  // Only the two card labels get the light background; for any other control it returns null.
  if (control == nullptr ||
      (control != GetDlgItem(window_, kRetransferCard) && control != GetDlgItem(window_, kCurlCard))) {
    return nullptr;
  }
  SetBkColor(static_cast<HDC>(dc), kCardBackground);
  // The brush stays owned by GridTabs, so callers must not delete it.
  return cardBrush_;
}

}  // namespace zk::statmon
