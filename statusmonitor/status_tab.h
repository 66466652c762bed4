// Tab 0, the printer's status: the state caption and its picture, the logo
// or cleaning reminder, the ribbon picture and prints left, the ink and
// film bars, the card supply, the cards issued with their reset, the film
// kind and the jobs the printer works on.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/monitor_state.h"
#include "statusmonitor/picture_files.h"
#include "statusmonitor/settings_record.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

namespace status_tab {
// The state caption Label0_1 and the printer box Combo0 are
// form::kStateLabel and form::kStatusPrinters.
inline constexpr int kLogo = 1102;            // Pic0(0)
inline constexpr int kInkBar = 1103;          // Pic0(1)
inline constexpr int kFilmBar = 1104;         // Pic0(2)
inline constexpr int kRibbon = 1105;          // Pic0(3)
inline constexpr int kStatePicture = 1106;    // WebBrowser1
inline constexpr int kCardSupply = 1107;      // Label0_2
inline constexpr int kInkPercent = 1108;      // Label0_3(0)
inline constexpr int kFilmPercent = 1111;     // Label0_4(0)
inline constexpr int kPrintsLeft = 1115;      // Label0_5(1)
inline constexpr int kFilmKind = 1116;        // Label0_7
inline constexpr int kCardCount = 1117;       // Label0_8
inline constexpr int kCounterReset = 1119;    // Cmd0(0)
inline constexpr int kSearch = 1120;          // Cmd0(1)
inline constexpr int kJobOwners = 1121;       // Combo2(0)
inline constexpr int kJobDocuments = 1122;    // Combo2(1)

// The state caption's colours.
inline constexpr std::uint32_t kRed = 0x0000FF;   // RGB 255, 0, 0
inline constexpr std::uint32_t kBlue = 0xFF0000;  // RGB 0, 0, 255
inline constexpr std::uint32_t kBarColour = 0xFF8080;  // RGB 128, 128, 255
// The longest wait for the state picture to load.
inline constexpr std::uint32_t kPictureWaitMs = 3000;
}  // namespace status_tab

// How the state caption is drawn: its colour, and its place in its frame
// and font size (twips, points); a long error message takes the frame.
struct CaptionLook {
  std::uint32_t colour = status_tab::kBlue;
  int topTwips = 600;
  int heightTwips = 360;
  int pointSize = 14;
  friend bool operator==(const CaptionLook&, const CaptionLook&) = default;
};

// The tab's controls for the main window's template.
std::vector<DialogItem> StatusTabItems();

class StatusTab {
 public:
  // Runs the window's messages until the predicate holds or `boundMs` have
  // passed on the program's clock.
  using MessagePump = std::function<void(const std::function<bool()>& done, std::uint32_t boundMs)>;

  // `loadedMessage`: what the state picture posts to `window` once loaded.
  StatusTab(HWND window, std::filesystem::path programFolder, UINT loadedMessage, MessagePump pump);

  // Empties the tab; the counter reset is open only with its right.
  void Init(const RightsTable& rights, bool isAdministrator);
  // Redraws the whole tab, the state picture when it changed, then the values.
  void Show(const MonitorState& state, const PrinterValues& values);
  // Redraws the values.
  void Refresh(const MonitorState& state, const PrinterValues& values);
  // The state picture reports load `number` done.
  void PageLoadedSet(WPARAM number);
  // A choice or a drop-down of a job list; false for other controls.
  bool OnJobList(int id, WORD code);

  const CaptionLook& Look() const { return look_; }
  // The form's answer to WM_CTLCOLORSTATIC for `control`: the state
  // caption's colour from Look() on a hollow brush; null for other controls.
  void* CaptionColours(void* dc, HWND control) const;
  // The state picture last asked for; empty after a load that did not end in time.
  const std::filesystem::path& PagePath() const { return pagePath_; }
  // Whether a redraw waits for the state picture now.
  bool Waiting() const { return waiting_.load(); }

 private:
  void ShowBar(int id, int level, int range, int percentId);
  void ShowJobs(const JobLists& jobs);
  // Gives the state caption a font of the dialog's face at `pointSize`.
  void UseCaptionFont(int pointSize);
  // Moves the state caption to where look_ places it in its frame.
  void PlaceCaption();

  struct FontDeleter {
    void operator()(void* font) const;
  };

  HWND window_;
  std::filesystem::path programFolder_;
  MessagePump pump_;
  StatePictureLoader loader_;
  std::filesystem::path pagePath_;
  bool pageLoaded_ = false;
  std::atomic<bool> waiting_{false};
  WPARAM loading_ = 0;
  CaptionLook look_;
  std::unique_ptr<void, FontDeleter> captionFont_;
  int captionPoints_ = 0;
  OwnedBitmap neutralLogo_, neutralState_, neutralRibbon_;
  OwnedBitmap inkBar_, filmBar_;
};

}  // namespace zk::statmon
