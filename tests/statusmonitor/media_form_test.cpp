// The media tab in the main window against the emulated USB printer: what
// it shows, what "設定" writes (the film and thickness together, a list
// without a selection keeping the printer's value), the card material in
// the INI file, and the right that opens "設定".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emulator/usb_printer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/grid_tabs.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/media_tab.h"
#include "statusmonitor/profile_text.h"
#include "statusmonitor/status_tab.h"
#include "platform/text/utf.h"
#include "tests/statusmonitor/form_fixture.h"
#include "tests/statusmonitor/tint_script.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using Bytes = std::vector<std::uint8_t>;

class MediaFormTest : public FormTest {
 protected:
  void TearDown() override {
    FormTest::TearDown();
    if (usb_) usb_->Stop();
  }
  // An administrator with CARDTYPE `cardType` in the INI file, on the media
  // tab of a USB printer with a tagless ribbon of `printsLeft`, 750-frame
  // film and thin cards.
  void StartOnMediaTab(std::uint8_t film = 2, const char* cardType = "1", std::uint16_t printsLeft = 77) {
    iniPath_ = IniPathOf(sysroot_.Path() / "program");
    std::filesystem::create_directories(iniPath_.parent_path());
    std::ofstream(iniPath_) << "[MEDIASETTING]\nCARDTYPE=" << cardType << "\n";
    isAdministrator_ = true;
    emu::UsbOptions options;
    options.setup.ribbonKind = 254;
    options.setup.ribbonRemaining = printsLeft;
    options.setup.ribbonBatch = "LOT123";
    options.setup.filmKind = film;
    options.setup.cardKind = 2;
    options.keepReceived = true;
    std::string problem;
    usb_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(usb_) << problem;
    state_.usbLibraryPresent = true;
    ASSERT_TRUE(StartForm(StartMode::kNormal));
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kMediaTab));
  }
  int Selection(int id) const { return driver::ViewOf(Window())->Control(id)->state.selection; }
  std::vector<Bytes> Selects() const {
    std::vector<Bytes> pages;
    for (const auto& command : usb_->Received()) {
      if (command.cdb[0] == usbcmd::kModeSelect) pages.push_back(command.dataOut);
    }
    return pages;
  }
  // Presses "設定" and answers its question with OK.
  void Apply() {
    ASSERT_TRUE(driver::Press(Window(), media_tab::kApply));
    const auto box = AwaitBox(u"プリンタの設定を変更します。");
    ASSERT_TRUE(box);
    ASSERT_TRUE(driver::Press(box->handle, IDOK));
  }
  std::string CardType() const { return ReadProfileText(iniPath_, "MEDIASETTING", "CARDTYPE", 16); }

  std::unique_ptr<emu::UsbPrinter> usb_;
};

TEST_F(MediaFormTest, PrintsLeftBeyond32767ShowAsTheNumberTheyAreOnBothTabs) {
  for (const std::uint16_t printsLeft : {std::uint16_t{32767}, std::uint16_t{40000}, std::uint16_t{65535}}) {
    SCOPED_TRACE(printsLeft);
    StartOnMediaTab(2, "1", printsLeft);
    const std::u16string shown = u" " + text::Widen(std::to_string(printsLeft));
    EXPECT_EQ(driver::ViewOf(Window())->Text(media_tab::Label(1)), shown);
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kStatusTab));
    EXPECT_EQ(driver::ViewOf(Window())->Text(status_tab::kPrintsLeft), shown);
    TearDown();
    usb_.reset();
    state_ = MonitorState{};
  }
}

TEST_F(MediaFormTest, ShowsTheRibbonAndTheChoicesAndWritesFilmAndThicknessTogether) {
  StartOnMediaTab();
  const auto view = driver::ViewOf(Window());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Text(media_tab::Label(0)), u"(254:TAGなし)");
  EXPECT_EQ(view->Text(media_tab::Label(1)), u" 77");
  EXPECT_EQ(view->Text(media_tab::Label(2)), u"LOT123");
  EXPECT_EQ(view->Control(media_tab::kMaterial)->state.items,
            (std::vector<std::u16string>{u"PVC", u"PET-G", u"PET(0.25mm)"}));
  EXPECT_EQ(Selection(media_tab::kMaterial), 1);
  EXPECT_EQ(Selection(media_tab::kFilm), 1);
  EXPECT_EQ(Selection(media_tab::kThickness), 1);
  EXPECT_FALSE(view->Control(form::kStateLabel)->visible);

  // Only the film changes; the whole page goes with the thickness in it.
  ASSERT_TRUE(driver::Select(Window(), media_tab::kFilm, 0));
  Apply();
  ASSERT_TRUE(Until([&] { return Selects().size() == 1; }));
  const Bytes page = Selects()[0];
  EXPECT_EQ(page[0], printer::kPrintSettingsPageCode);
  EXPECT_EQ(page[17], 0);
  EXPECT_EQ(page[19], 2);
  EXPECT_EQ(*usb_->State().Setting(printer::setting::kFilmKind, emu::SettingSet::kSaved), Bytes{0});
  EXPECT_EQ(CardType(), "1");

  // Another material reaches the INI file.
  ASSERT_TRUE(driver::Select(Window(), media_tab::kMaterial, 2));
  Apply();
  ASSERT_TRUE(Until([&] { return CardType() == "2"; }));
}

TEST_F(MediaFormTest, AnotherCardMaterialReloadsTheColourAdvice) {
  ScriptTintAdvisor("-1 7");  // no advice while the window loads
  StartOnMediaTab();
  const GridTabs& grids = *form_.load()->GridPages();
  EXPECT_EQ(grids.Tints().front[77], 0u);

  // The same material asks the advisor nothing; another asks it for the
  // new card's colours.
  ScriptTintAdvisor("5 7");
  Apply();
  ASSERT_TRUE(Until([&] { return Selects().size() == 1; }));
  EXPECT_EQ(TintAdvisorLog(), "");
  ASSERT_TRUE(driver::Select(Window(), media_tab::kMaterial, 0));
  Apply();
  ASSERT_TRUE(Until([&] { return Selects().size() == 2; }));
  EXPECT_EQ(TintAdvisorLog().rfind("GetTintAdvisorID 0 ", 0), 0u) << TintAdvisorLog();
  EXPECT_EQ(grids.Tints().front[77], 5000u);
  EXPECT_EQ(grids.Tints().back[0], 5077u);
}

TEST_F(MediaFormTest, AFilmWithoutAnEntryKeepsThePrintersValue) {
  // The printer's film value 1 has no entry: the list shows none, and
  // "設定" sends the printer's own value back, not the card material's.
  StartOnMediaTab(1, "2");
  EXPECT_EQ(Selection(media_tab::kFilm), -1);
  EXPECT_EQ(Selection(media_tab::kMaterial), 2);
  Apply();
  ASSERT_TRUE(Until([&] { return Selects().size() == 1; }));
  EXPECT_EQ(Selects()[0][17], 1);
  EXPECT_EQ(Selects()[0][19], 2);
}

TEST_F(MediaFormTest, ShowAsksFirstAndReadsAgain) {
  StartOnMediaTab();
  ASSERT_TRUE(driver::Select(Window(), media_tab::kFilm, 0));
  ASSERT_TRUE(driver::Press(Window(), media_tab::kShow));
  const auto box = AwaitBox(u"プリンタの設定を表示します。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
  ASSERT_TRUE(Until([&] { return Selection(media_tab::kFilm) == 1; }));
  EXPECT_TRUE(Selects().empty());
}

TEST_F(FormTest, WithoutTheMediaRightTheApplyButtonIsClosed) {
  rights_ = RightsFromText("0123");  // all but the media tab's right 4
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kMediaTab));
  const auto view = driver::ViewOf(Window());
  EXPECT_FALSE(view->Control(media_tab::kApply)->enabled);
  EXPECT_TRUE(view->Control(media_tab::kShow)->enabled);
  EXPECT_TRUE(view->Control(media_tab::kApply)->visible);
}

}  // namespace
}  // namespace zk::statmon
