// The colour dialog on a display of the test's own: a basic colour clicked
// through the display is chosen, shows framed, and OK gives it back.
#include "platform/desktop/desktop_host.h"
#include "platform/windows/colour_dialog.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/support/modal_task.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <future>

namespace {

namespace driver = zk::windows::driver;

TEST(ColourGridDesktopTest, ABasicColourClickedOnTheDisplayIsChosen) {
  if (!zk::test::FindProgram("Xvfb") || !zk::test::FindProgram("xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
  }
  std::string problem;
  const auto server = zk::test::XServer::Start(problem);
  ASSERT_TRUE(server) << problem;
  ::setenv("DISPLAY", server->Name().c_str(), 1);

  std::array<COLORREF, kCustomColourCount> custom{};
  CHOOSECOLORW request{sizeof(CHOOSECOLORW), nullptr, nullptr, 0, custom.data(), CC_FULLOPEN, 0, nullptr, nullptr};
  zk::test::ModalTask chosen([&] { return ChooseColorW(&request); });
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server->FindWindow("Color");
  ASSERT_TRUE(window);
  const auto open = driver::OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  const HWND dialog = open[0].handle;
  const auto layout = zk::windows::LayoutOf(dialog);
  ASSERT_TRUE(layout);
  const auto swatch = [&](int index) {
    const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                   [&](const DialogItem& i) { return i.id == kFirstBasicColour + index; });
    return zk::windows::ItemRect(*item);
  };
  // Blue, then red: the second click wins.
  constexpr int kBlue = 13, kRed = 8;
  for (const int index : {kBlue, kRed}) {
    const auto box = swatch(index);
    ASSERT_TRUE(server->Click(*window, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  }
  // The dialog's thread checks the swatches one by one while the test
  // looks: the choice is made once red alone is checked.
  EXPECT_TRUE(zk::test::Await([&] {
    const auto view = driver::ViewOf(dialog);
    return view && view->Control(kFirstBasicColour + kRed)->state.checked &&
           !view->Control(kFirstBasicColour + kBlue)->state.checked && view->Text(kRedField) == u"255" &&
           view->Text(kBlueField) == u"0";
  }));
  // The display shows the chosen swatch in its colour, framed in black.
  const auto red = swatch(kRed);
  EXPECT_TRUE(zk::test::Await([&] {
    const auto shot = server->Screenshot(*window);
    if (!shot) return false;
    const auto at = [&](int x, int y) {
      const std::uint8_t* p = shot->rgb.data() + (static_cast<std::size_t>(y) * shot->width + x) * 3;
      return RGB(p[0], p[1], p[2]);
    };
    return at((red.left + red.right) / 2, (red.top + red.bottom) / 2) == RGB(255, 0, 0) &&
           at(red.left, red.top) == RGB(0, 0, 0);
  }));
  const auto ok = std::find_if(layout->items.begin(), layout->items.end(),
                               [](const DialogItem& i) { return i.id == IDOK; });
  const auto button = zk::windows::ItemRect(*ok);
  ASSERT_TRUE(server->Click(*window, (button.left + button.right) / 2, (button.top + button.bottom) / 2));
  ASSERT_EQ(chosen.wait_for(zk::test::kDisplayWait), std::future_status::ready);
  EXPECT_EQ(chosen.get(), TRUE);
  EXPECT_EQ(request.rgbResult, RGB(255, 0, 0));
}

}  // namespace
