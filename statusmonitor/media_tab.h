// Tab 4, the media: the ribbon with its tag's state, the card material
// (kept by this program) and the re-transfer film and card thickness
// (printer settings).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/settings_transfer.h"
#include "statusmonitor/tab_layout.h"

namespace zk::statmon {

namespace media_tab {
inline constexpr int kApply = rights_controls::kMediaApply;  // Cmd4(0)
inline constexpr int kShow = 1405;                           // Cmd4(1)
// Label4_0(n): ribbon name, prints left, lot number.
constexpr int Label(int index) { return 1402 + index; }
// Combo4(n): card material, film, thickness.
constexpr int Combo(int index) { return 1410 + index; }
inline constexpr int kMaterial = Combo(0);
inline constexpr int kFilm = Combo(1);
inline constexpr int kThickness = Combo(2);
}  // namespace media_tab

// A list's entries and the field value each stands for.
struct MediaEntry {
  std::u16string_view text;
  std::int16_t value;
};
inline constexpr std::array<MediaEntry, 3> kMaterialEntries{{{u"PVC", 0}, {u"PET-G", 1}, {u"PET(0.25mm)", 2}}};
inline constexpr std::array<MediaEntry, 2> kFilmEntries{{{u"標準1000画面", 0}, {u"標準750画面", 2}}};
inline constexpr std::array<MediaEntry, 2> kThicknessEntries{{{u"標準", 0}, {u"薄型", 2}}};

// The tab's controls (but "設定", which the rights place) for the main
// window's template.
std::vector<DialogItem> MediaTabItems();

// The ribbon's name, or its tag's state for 252 to 255; empty for values
// that name nothing.
std::u16string RibbonName(std::int16_t ribbonType);

// What the tab asks of the main window besides a tab's.
struct MediaHost : TabHost {
  // The colour advice for the card material now in the record.
  std::function<void()> reloadAdvice;
  std::filesystem::path iniPath;
};

// Fills the lists and empties the labels.
void MediaInit(HWND window);
// The record to the tab; with no printer, empty labels and no selections.
void MediaShow(HWND window, int printerCount, const SettingsRecord& record);
// The choices into the record and to the printer. A list without a
// selection keeps its field.
void MediaApply(const MediaHost& host);
// Cmd4's click: "設定" or "表示", each asked first.
void MediaCommand(const MediaHost& host, int id);

}  // namespace zk::statmon
