/*
 * Builds the status tab's controls and redraws them. StatusTabItems supplies the template items.
 * StatusTab must be built after the window has those controls, because its neutral bitmaps take
 * their sizes from the placed controls. Init empties the tab. Show redraws everything, waits
 * through the message pump for a changed state picture, then calls Refresh for the values.
 * PageLoadedSet is reached through that pump while Show waits, and OnJobList keeps the two job
 * lists on the same row.
 */
#include "statusmonitor/status_tab.h"

#include <algorithm>
#include <utility>

#include "platform/windows/control_look.h"
#include "platform/windows/controls.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/window_place.h"
#include "platform/windows/render/dialog_render.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/status_caption.h"
#include "statusmonitor/status_values.h"
#include "statusmonitor/tab_layout.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

using namespace status_tab;

// Frame ids are kFrame plus the frame's index in kFrames, so the state frame is kFrame + 1.
constexpr int kFrame = 1130;  // the frames, one id each from here
// Captions take ids from kCaptions onward, in the order of kFixedCaptions.
constexpr int kCaptions = 1150;  // fixed captions, one id each from here
// The scale text appears under both bars, as two entries of kFixedCaptions.
constexpr std::u16string_view kScale = u"0             50          100";

// The state caption's frame is as wide as the longest state on one line
// at 14 points and a long message in five lines at 11 points need, with the
// state picture beside them.
constexpr FrameBox kFrames[] = {
    {u"プリンタの選択", 10, 44, 198, 32}, {u"プリンタ状態", 10, 78, 198, 62}, {u"インク", 10, 142, 198, 30},
    {u"フィルム", 10, 174, 198, 22},     {u"メディア状態", 214, 20, 148, 90}, {u"インク量", 218, 28, 140, 28},
    {u"フィルム量", 218, 58, 140, 28},   {u"カード量", 218, 88, 140, 19},     {u"発行枚数", 214, 112, 148, 26},
    {u"ドキュメント情報", 214, 140, 148, 54},
};

// A fixed caption's text with its place and size in the template's units.
struct Caption {
  std::u16string_view text;
  int x, y, cx, cy;
};
constexpr Caption kFixedCaptions[] = {
    {u"プリンタ名", 14, 58, 36, 8}, {u"枚数", 64, 157, 20, 8},  {u"%", 347, 38, 8, 8},      {kScale, 222, 47, 124, 8},
    {u"%", 347, 68, 8, 8},        {kScale, 222, 77, 124, 8}, {u"所有者", 218, 150, 50, 8}, {u"ドキュメント名", 274, 150, 80, 8},
};

// The pictures' places.
constexpr DialogItem PictureItem(int id, int x, int y, int cx, int cy) {
  // A bitmap static with no text; its picture is set at run time.
  return {ControlClass::kStatic, id, u"", SS_BITMAP, x, y, cx, cy};
}

// The frame it lies in: "プリンタ状態".
constexpr std::size_t kStateFrame = 1;

// Where control `id` of the window lies, in pixels: its pictures are drawn
// for it.
PlacedBox BoxOf(HWND window, int id) {
  // A control without a placed item gives an empty box, so its bitmaps have zero size.
  const auto item = windows::ItemOf(GetDlgItem(window, id));
  return item ? windows::PixelBoxOf(*item) : PlacedBox{};
}
// A blank bitmap the size of control `id`, used while that control has no picture.
OwnedBitmap NeutralFor(HWND window, int id) {
  const PlacedBox box = BoxOf(window, id);
  return NeutralBitmap(box.cx, box.cy);
}

void SetText(HWND window, int id, std::u16string_view text) {
  // Copied into a std::u16string because a string_view need not end in a terminator and the call
  // needs one.
  SetDlgItemTextW(window, id, std::u16string(text).c_str());
}

// A control of the tab shows only while the tab is in front: a redraw that
// ends after the user turned to another tab must not show it there.
void ShowControl(HWND window, int id, bool shown) {
  // The tab's selection is read on each call, so a redraw that runs while another tab is in front
  // hides the control.
  const bool inFront = SendDlgItemMessageW(window, form::kTabs, TCM_GETCURSEL, 0, 0) == form::kStatusTab;
  ShowWindow(GetDlgItem(window, id), shown && inFront ? SW_SHOW : SW_HIDE);
}

void ClearCombo(HWND window, int id) { SendDlgItemMessageW(window, id, CB_RESETCONTENT, 0, 0); }

std::u16string ComboText(HWND window, int id, LRESULT index) {
  // A CB_ERR length, which is negative, gives empty text.
  const LRESULT length = SendDlgItemMessageW(window, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  // One extra unit for the terminator that CB_GETLBTEXT writes; it is trimmed off afterwards.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendDlgItemMessageW(window, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The value labels that Init and Refresh empty together.
constexpr int kValueLabels[] = {kCardSupply, kInkPercent, kFilmPercent, kPrintsLeft, kFilmKind, kCardCount};

}  // namespace

std::vector<DialogItem> StatusTabItems() {
  std::vector<DialogItem> items;
  AddFrames(items, kFrame, kFrames);
  int id = kCaptions;
  for (const Caption& c : kFixedCaptions) {
    items.push_back({ControlClass::kStatic, id++, std::u16string(c.text), SS_LEFT, c.x, c.y, c.cx, c.cy});
  }
  // Each picture box holds its picture: the logo 120 by 30 pixels, the
  // state 48 by 48, the ribbon 64 by 24.
  items.push_back(PictureItem(kLogo, 12, 20, 80, 20));
  items.push_back(PictureItem(kStatePicture, 168, 88, 36, 34));
  items.push_back(PictureItem(kRibbon, 14, 152, 44, 16));
  items.push_back(PictureItem(kInkBar, 222, 38, 104, 8));
  items.push_back(PictureItem(kFilmBar, 222, 68, 104, 8));
  // The state caption as made; Show places it in its frame.
  items.push_back({ControlClass::kStatic, form::kStateLabel, u"", SS_LEFT, 14, 85, 152, 43});
  items.push_back({ControlClass::kComboBox, form::kStatusPrinters, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 50, 56, 66, 80});
  items.push_back({ControlClass::kButton, kSearch, u"更新", BS_PUSHBUTTON | WS_TABSTOP, 120, 55, 32, 14});
  items.push_back({ControlClass::kStatic, kPrintsLeft, u"", SS_LEFT, 86, 157, 40, 8});
  items.push_back({ControlClass::kStatic, kFilmKind, u"", SS_LEFT, 14, 184, 130, 8});
  items.push_back({ControlClass::kStatic, kInkPercent, u"", SS_RIGHT, 328, 38, 18, 8});
  items.push_back({ControlClass::kStatic, kFilmPercent, u"", SS_RIGHT, 328, 68, 18, 8});
  items.push_back({ControlClass::kStatic, kCardSupply, u"", SS_LEFT, 222, 97, 130, 8});
  items.push_back({ControlClass::kStatic, kCardCount, u"", SS_LEFT, 218, 123, 60, 8});
  items.push_back({ControlClass::kButton, kCounterReset, u"初期化", BS_PUSHBUTTON | WS_TABSTOP, 314, 120, 44, 14});
  items.push_back({ControlClass::kComboBox, kJobOwners, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 218, 160, 52, 60});
  items.push_back({ControlClass::kComboBox, kJobDocuments, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 274, 160, 84, 60});
  return items;
}

// The neutral bitmaps are sized in the initialisers, so the window must already hold the picture
// controls. The members are initialised in their declared order, with pump_ before loader_.
StatusTab::StatusTab(HWND window, std::filesystem::path programFolder, UINT loadedMessage, MessagePump pump)
    : window_(window),
      programFolder_(std::move(programFolder)),
      pump_(std::move(pump)),
      loader_(GetDlgItem(window, kStatePicture), window, loadedMessage),
      neutralLogo_(NeutralFor(window, kLogo)),
      neutralState_(NeutralFor(window, kStatePicture)),
      neutralRibbon_(NeutralFor(window, kRibbon)) {}

void StatusTab::Init(const RightsTable& rights, bool isAdministrator) {
  SetText(window_, form::kStateLabel, u"");
  for (const int id : kValueLabels) SetText(window_, id, u"");
  // The pictures stay hidden until Show.
  for (const int id : {kLogo, kInkBar, kFilmBar, kRibbon, kStatePicture}) ShowControl(window_, id, false);
  ClearCombo(window_, kJobOwners);
  ClearCombo(window_, kJobDocuments);
  // The counter reset is enabled only when HasRight allows kRightCounterReset for this user.
  EnableWindow(GetDlgItem(window_, kCounterReset), HasRight(rights, isAdministrator, kRightCounterReset) ? TRUE : FALSE);
}

void StatusTab::Show(const MonitorState& state, const PrinterValues& values) {
  ShowControl(window_, kLogo, true);
  // Which logo picture is used depends on the record's cleaning count.
  ShowPictureOrNeutral(GetDlgItem(window_, kLogo), programFolder_ / LogoPicture(values.record.cleaningCount),
                       neutralLogo_);

  const StatusCaption caption = CaptionOf(state);
  // A long error is red, 180 twips down and 1140 high at 11 points. Any other caption is red or
  // blue by its error flag, 600 down and 360 high at 14 points.
  look_ = caption.longMessage ? CaptionLook{kRed, 180, 1140, 11}
                              : CaptionLook{caption.error ? kRed : kBlue, 600, 360, 14};
  // The font is set first, then the caption is placed, and the text is set last.
  UseCaptionFont(look_.pointSize);
  PlaceCaption();
  SetText(window_, form::kStateLabel, caption.text);

  ShowControl(window_, kStatePicture, true);
  const std::filesystem::path page = programFolder_ / StatePictureFile(caption.picture);
  // The picture reloads only when its path changes; the same path keeps the picture already shown.
  if (page != pagePath_) {
    pagePath_ = page;
    pageLoaded_ = false;
    // PageLoadedSet counts only a report carrying this number, so a late report of an earlier load
    // is ignored.
    loading_ = loader_.Navigate(page);
    // Atomic, so Waiting() can be read while the pump runs.
    waiting_ = true;
    // The pump delivers the loaded message to PageLoadedSet. The wait ends when that sets
    // pageLoaded_ or after kPictureWaitMs.
    pump_([this] { return pageLoaded_; }, kPictureWaitMs);
    waiting_ = false;
    // Not loaded in time: the next full redraw asks again.
    if (!pageLoaded_) pagePath_.clear();
  }

  ShowControl(window_, kRibbon, true);
  // With no printer, the ribbon picture is removed instead of showing a file or the neutral
  // bitmap.
  if (state.printerCount != 0) {
    ShowPictureOrNeutral(GetDlgItem(window_, kRibbon), programFolder_ / RibbonPicture(values.record.ribbonType),
                         neutralRibbon_);
  } else {
    SetPictureBitmap(GetDlgItem(window_, kRibbon), nullptr);
  }
  Refresh(state, values);
}

// Frees a font made by CreateFontW when captionFont_ lets it go.
void StatusTab::FontDeleter::operator()(void* font) const { DeleteObject(static_cast<HFONT>(font)); }

void StatusTab::UseCaptionFont(int pointSize) {
  // The same size keeps the current font, so redraws do not create fonts.
  if (pointSize == captionPoints_) return;
  const auto layout = windows::LayoutOf(window_);
  // Falls back to Arial when the window has no layout or the layout's font face is empty.
  const std::u16string face = layout && !layout->fontFace.empty() ? layout->fontFace : u"Arial";
  // A negative height asks for the character height rather than the cell height.
  std::unique_ptr<void, FontDeleter> font(CreateFontW(-windows::PointsToPixels(pointSize), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                                      0, 0, 0, 0, 0, face.c_str()));
  // On failure the old font and captionPoints_ stay, so the next call tries again.
  if (!font) return;
  SendDlgItemMessageW(window_, form::kStateLabel, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  // The former font goes once the caption no longer draws with it.
  captionFont_ = std::move(font);
  captionPoints_ = pointSize;
}

void StatusTab::PlaceCaption() {
  // Its top and height in its frame, its left and width as made.
  const PlacedBox label = BoxOf(window_, form::kStateLabel);
  const int frameTop = BoxOf(window_, kFrame + static_cast<int>(kStateFrame)).y;
  // Pixels come from twips by integer division by kTwipsPerPixel; the left edge and width stay as
  // they were.
  MoveWindow(GetDlgItem(window_, form::kStateLabel), label.x, frameTop + look_.topTwips / kTwipsPerPixel, label.cx,
             look_.heightTwips / kTwipsPerPixel, TRUE);
}

void* StatusTab::CaptionColours(void* dc, HWND control) const {
  // Null for any other control, so those are drawn the normal way.
  if (control == nullptr || control != GetDlgItem(window_, form::kStateLabel)) return nullptr;
  SetTextColor(static_cast<HDC>(dc), look_.colour);
  SetBkMode(static_cast<HDC>(dc), TRANSPARENT);
  // A hollow brush lets the frame behind show through the caption.
  return GetStockObject(NULL_BRUSH);
}

void StatusTab::PageLoadedSet(WPARAM number) {
  // Complete runs only for the current load. If it fails, pageLoaded_ stays false and Show's wait
  // runs to its bound.
  if (number != loading_ || !loader_.Complete(number, neutralState_)) return;
  pageLoaded_ = true;
}

void StatusTab::ShowBar(int id, int level, int range, int percentId) {
  // Only the ink bar uses inkBar_; any other id draws into filmBar_.
  OwnedBitmap& bitmap = id == kInkBar ? inkBar_ : filmBar_;
  ShowControl(window_, id, true);
  const PlacedBox size = BoxOf(window_, id);
  // LevelBarOf works on the width in twips. When it gives no bar, both the bar and its percent are
  // cleared.
  const auto bar = LevelBarOf(size.cx * kTwipsPerPixel, level, range);
  if (!bar) {
    SetPictureBitmap(GetDlgItem(window_, id), nullptr);
    SetText(window_, percentId, u"");
    return;
  }
  // Fill width and height are converted to pixels; the height is the control's height less
  // kBarBottomTwips.
  OwnedBitmap drawn = BarBitmap(size.cx, size.cy, bar->fillTwips / kTwipsPerPixel,
                                (size.cy * kTwipsPerPixel - kBarBottomTwips) / kTwipsPerPixel, kBarColour);
  // The new bitmap is stored in the member only after the control shows it, so the old one is
  // released once the control no longer uses it.
  SetPictureBitmap(GetDlgItem(window_, id), &drawn);
  bitmap = std::move(drawn);
  SetText(window_, percentId, bar->percent);
}

void StatusTab::Refresh(const MonitorState& state, const PrinterValues& values) {
  const SettingsRecord& r = values.record;
  if (state.printerCount == 0) {
    for (const int id : kValueLabels) SetText(window_, id, u"");
    // The bars stay shown but empty.
    for (const int id : {kInkBar, kFilmBar}) {
      ShowControl(window_, id, true);
      SetPictureBitmap(GetDlgItem(window_, id), nullptr);
    }
    ClearCombo(window_, kJobOwners);
    ClearCombo(window_, kJobDocuments);
    return;
  }
  // The card supply and film kind labels change only when their text is known; otherwise they keep
  // their earlier text.
  if (const auto text = CardLevelText(r.cardLevel)) SetText(window_, kCardSupply, *text);
  ShowBar(kInkBar, r.inkLevel, kInkLevelRange, kInkPercent);
  ShowBar(kFilmBar, r.filmLevel, kFilmLevelRange, kFilmPercent);
  SetText(window_, kPrintsLeft, SpacedNumber(r.ribbonRemaining));
  if (const auto text = FilmKindText(r.filmKind)) SetText(window_, kFilmKind, *text);
  SetText(window_, kCardCount, SpacedNumber(r.cardCount));
  ShowJobs(values.jobs);
}

void StatusTab::ShowJobs(const JobLists& jobs) {
  // A count of zero or less disables both lists and empties them.
  const bool any = jobs.count > 0;
  for (const int id : {kJobOwners, kJobDocuments}) EnableWindow(GetDlgItem(window_, id), any ? TRUE : FALSE);
  if (!any) {
    ClearCombo(window_, kJobOwners);
    ClearCombo(window_, kJobDocuments);
    return;
  }
  const auto count = static_cast<std::size_t>(jobs.count);
  // A single job is always rebuilt, since its only row is row 0 anyway.
  if (count >= 2) {
    // The user's choice of a later job survives while the jobs stay the same.
    const LRESULT items = SendDlgItemMessageW(window_, kJobDocuments, CB_GETCOUNT, 0, 0);
    const LRESULT chosen = SendDlgItemMessageW(window_, kJobDocuments, CB_GETCURSEL, 0, 0);
    // Kept only when the list holds the same number of rows, a row after the first is chosen, and
    // that row's text still matches the job there. For example, with 3 jobs and row 2 chosen under
    // the same name, nothing is rebuilt.
    if (items == static_cast<LRESULT>(count) && chosen > 0 && static_cast<std::size_t>(chosen) < jobs.documentNames.size() &&
        ComboText(window_, kJobDocuments, chosen) == jobs.documentNames[static_cast<std::size_t>(chosen)]) {
      return;
    }
  }
  ClearCombo(window_, kJobOwners);
  ClearCombo(window_, kJobDocuments);
  for (std::size_t i = 0; i < count; ++i) {
    // A missing name becomes an empty row, so both lists keep the same row count.
    const std::u16string owner = i < jobs.userNames.size() ? jobs.userNames[i] : std::u16string();
    const std::u16string document = i < jobs.documentNames.size() ? jobs.documentNames[i] : std::u16string();
    SendDlgItemMessageW(window_, kJobOwners, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(owner.c_str()));
    SendDlgItemMessageW(window_, kJobDocuments, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(document.c_str()));
  }
  // After a rebuild both lists show the first job.
  SendDlgItemMessageW(window_, kJobOwners, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(window_, kJobDocuments, CB_SETCURSEL, 0, 0);
}

bool StatusTab::OnJobList(int id, WORD code) {
  // Other controls or notifications return false so the caller can handle them.
  if ((id != kJobOwners && id != kJobDocuments) || (code != CBN_SELCHANGE && code != CBN_DROPDOWN)) return false;
  // The two lists are the columns of one list of jobs: a row picked in one,
  // or the one a list drops down on, is the other's row too.
  const LRESULT row = SendDlgItemMessageW(window_, id, CB_GETCURSEL, 0, 0);
  // When nothing is chosen, row is CB_ERR, and passing -1 to CB_SETCURSEL clears the other list's
  // choice too.
  SendDlgItemMessageW(window_, id == kJobOwners ? kJobDocuments : kJobOwners, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  return true;
}

}  // namespace zk::statmon
