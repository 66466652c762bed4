// Tabs 2 and 3: the re-transfer grids (front and back, one shared
// temperature row) and the curl-correction grid with its "no correction"
// choice. A cell is an owner-drawn button painted in the colour the advisor
// gives it; the marked cell of each grid has a border and the caption "*".
// The marks are the record's cell numbers; "設定" turns them into the five
// settings.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/windows/dialogs.h"
#include "platform/windows/owner_draw.h"
#include "statusmonitor/grid_cells.h"
#include "statusmonitor/library_binding.h"
#include "statusmonitor/settings_record.h"
#include "statusmonitor/tint_tables.h"

namespace zk::statmon {

namespace grid_tabs {
// Label2_3(i), Label2_4(i), Label3_1(i).
constexpr int FrontCell(int cell) { return 5000 + cell; }
constexpr int BackCell(int cell) { return 5100 + cell; }
constexpr int CurlCell(int cell) { return 5200 + cell; }
inline constexpr int kRetransferShow = 1302;  // Cmd2(1); Cmd2(0) is rights_controls::kRetransferApply
inline constexpr int kRetransferCard = 1320;  // Label2_5(0)
inline constexpr int kCurlShow = 1352;        // Cmd3(1); Cmd3(0) is rights_controls::kCurlApply
inline constexpr int kNoCorrection = 1365;    // Opt3_1
inline constexpr int kCurlCard = 1366;        // Label3_2(0)
inline constexpr std::uint32_t kRed = 0x0000FF;
}  // namespace grid_tabs

enum class Grid { kFront, kBack, kCurl };

class GridTabs {
 public:
  GridTabs(HWND window, BoundLibrary& advisor, SettingsRecord& record);
  ~GridTabs();
  GridTabs(const GridTabs&) = delete;
  GridTabs& operator=(const GridTabs&) = delete;

  // The controls of each tab for the main window's template (the apply
  // buttons are the rights table's).
  static std::vector<DialogItem> RetransferItems();
  static std::vector<DialogItem> CurlItems();
  // A button of either tab's buttons frame: index 0 the first ("設定"),
  // 1 the second ("表示").
  static DialogItem ButtonItem(int id, std::u16string_view caption, int index);

  // Every cell red, unmarked and without caption; "no correction" cleared.
  void Init();
  // The record's values marked in colours just asked for; with no printer
  // every cell red and unmarked.
  void RetransferShow(int printerCount);
  void CurlShow(int printerCount);
  // The user's click on a cell (the other re-transfer mark follows into the
  // same row), or kNoCorrectionCell for the curl grid's option.
  void FrontClick(int cell);
  void BackClick(int cell);
  void CurlClick(int cell);
  // Asks the advisor for the colours of the marks (Media_Apply too).
  void LoadAdvice();

  // A button of the tabs: a cell or the option. False for any other.
  bool OnCommand(int id, WORD code);
  // Paints a cell or a legend square; false for another control.
  bool Draw(const DRAWITEMSTRUCT& item) const;
  // The card labels' background; null for another control.
  void* LabelColours(void* dc, HWND control) const;

  // What a cell shows now.
  std::uint32_t Colour(Grid grid, int cell) const;
  bool Bordered(Grid grid, int cell) const;
  const TintTables& Tints() const { return tints_; }

 private:
  struct Cells {
    std::vector<std::uint32_t> colour;
    std::vector<bool> border;
  };
  Cells& Of(Grid grid);
  const Cells& Of(Grid grid) const;
  int IdOf(Grid grid, int cell) const;
  void Mark(Grid grid, int cell, bool on);
  void Move(Grid grid, int from, int to);
  void Clear(Grid grid);
  void RetransferClick(Grid side, int cell);
  void RetransferColours();
  void CurlColours();
  void ShowCard(int id);

  HWND window_;
  BoundLibrary& advisor_;
  SettingsRecord& record_;
  TintTables tints_;
  Cells front_;
  Cells back_;
  Cells curl_;
  void* cardBrush_;
};

}  // namespace zk::statmon
