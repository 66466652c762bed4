// The printers window through the monitors' real user interfaces: a port
// added, listed, and deleted after the question, headless and on a real X
// display by clicks; and zkspool's port actions for scripts.
#include "tests/portmon/monitorui/port_ui_fixture.h"

#include "platform/desktop/desktop_host.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/windows/remote_driver.h"
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_task.h"
#include "tests/support/printer_setup.h"
#include "tools/zkprinters/printers_window.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace zk::portmon::test {
namespace {

using printers::kWindowCaption;

// The newest dialog that carries `caption`, once there is one.
std::optional<driver::DialogView> AwaitDialog(std::u16string_view caption) {
  // Drives the printers window, and the monitors' sheets it opens, as a user would. It does so
  // through the window driver in the same process, through zkspool run as a child process with a
  // remote driver connected to it, and on an Xvfb server by xdotool clicks and keys at places
  // taken from the dialog templates. Each test opens the window in a modal task, finds it by
  // caption and acts on it. It then checks both the window's lists and what the spooler and
  // registry hold. Closing with Cancel ends the modal task, whose result is checked last.
  const auto limit = std::chrono::steady_clock::now() + zk::test::kDisplayWait;
  while (std::chrono::steady_clock::now() < limit) {
    const auto open = driver::OpenDialogs();
    const auto found = std::find_if(open.rbegin(), open.rend(), [&](const auto& d) { return d.caption == caption; });
    if (found != open.rend()) return *found;
    std::this_thread::yield();
  }
  return std::nullopt;
}

// The first page of a sheet, once it has filled its list.
HWND AwaitPage(HWND sheet) {
  const auto limit = std::chrono::steady_clock::now() + zk::test::kDisplayWait;
  while (driver::ShownPage(sheet) == nullptr && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  // A sheet that never went idle gives nullptr, and so does one whose page never showed within the
  // bound.
  return windows::AwaitIdle(sheet) ? driver::ShownPage(sheet) : nullptr;
}

std::vector<std::u16string> ListItems(HWND window, int id) {
  const auto view = driver::ViewOf(window);
  const auto* control = view ? view->Control(id) : nullptr;
  // A missing window or control reads as an empty list.
  return control != nullptr ? control->state.items : std::vector<std::u16string>{};
}

bool Lists(HWND window, int id, std::u16string_view start) {
  const auto items = ListItems(window, id);
  // A prefix match, so an item that carries more text after the port name still counts.
  return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.starts_with(start); });
}

class PrintersWindowTest : public PortUiTest {
 protected:
  static zk::test::ModalTask<INT_PTR> OpenWindow() {
    // get on the returned task yields the window's result, IDCANCEL when the tests close it with
    // Cancel.
    return zk::test::ModalTask<INT_PTR>([] { return printers::ShowPrintersWindow(nullptr); });
  }
};

TEST_F(PrintersWindowTest, APortIsAddedListedAndDeletedAfterTheQuestion) {
  StartNetworkPrinter();
  spooler::PrinterSetup setup;
  setup.name = kPrinter;
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  auto closed = OpenWindow();
  const auto window = AwaitDialog(kWindowCaption);
  ASSERT_TRUE(window);
  const HWND main = window->handle;
  ASSERT_TRUE(windows::AwaitIdle(main));
  EXPECT_EQ(ListItems(main, printers::kPrinterList), std::vector<std::u16string>{kPrinter});
  EXPECT_TRUE(ListItems(main, printers::kPortList).empty());
  const auto monitors = ListItems(main, printers::kMonitorCombo);
  const auto tcpIp = std::find(monitors.begin(), monitors.end(), kMonitorName);
  ASSERT_NE(tcpIp, monitors.end());
  EXPECT_NE(std::find(monitors.begin(), monitors.end(), kUsbMonitorName), monitors.end());
  // A chosen printer offers its driver's sheets.
  EXPECT_FALSE(driver::ViewOf(main)->Control(printers::kPreferencesButton)->enabled);
  ASSERT_TRUE(driver::Select(main, printers::kPrinterList, 0));
  EXPECT_TRUE(driver::ViewOf(main)->Control(printers::kPreferencesButton)->enabled);
  EXPECT_TRUE(driver::ViewOf(main)->Control(printers::kPropertiesButton)->enabled);

  // The index is the TCP/IP monitor's position in the list read above, so the test does not depend
  // on the order of the monitors.
  ASSERT_TRUE(driver::Select(main, printers::kMonitorCombo, static_cast<int>(tcpIp - monitors.begin())));
  ASSERT_TRUE(driver::Press(main, printers::kAddPortButton));
  const auto sheet = AwaitDialog(kMonitorName);
  ASSERT_TRUE(sheet);
  const HWND page = AwaitPage(sheet->handle);
  ASSERT_NE(page, nullptr);
  // The emulator answers the search from the loopback address, so its item ends with that address
  // in brackets.
  const int emulator = ItemEndingWith(*driver::ViewOf(page), u"[127.0.0.1]");
  ASSERT_GE(emulator, 0);
  ASSERT_TRUE(driver::Type(page, portui::kNameEdit, u"ZKNET8"));
  ASSERT_TRUE(driver::Select(page, portui::kPrinterCombo, emulator));
  ASSERT_TRUE(driver::Press(sheet->handle, IDOK));
  ASSERT_TRUE(zk::test::Await([&] { return Lists(main, printers::kPortList, u"ZKNET8"); }));
  EXPECT_EQ(StoredProperty(kMonitorName, u"ZKNET8")->Ipv4(), 0x7F000001u);

  // Deleting asks first: No keeps the port, Yes deletes it.
  ASSERT_TRUE(driver::Select(main, printers::kPortList, 0));
  {
    zk::test::UiUser user;
    user.Expect(kWindowCaption, [](const driver::DialogView& box) {
      EXPECT_EQ(box.Text(kMessageBoxTextId), u"Delete the port \"ZKNET8\"?");
      EXPECT_TRUE(driver::Press(box.handle, IDNO));
    });
    ASSERT_TRUE(driver::Press(main, printers::kDeletePortButton));
    ASSERT_TRUE(user.AnswerAll());
  }
  ASSERT_TRUE(windows::AwaitIdle(main));
  // Still one port: answering No left ZKNET8 in place.
  EXPECT_EQ(PortCount(), 1u);
  {
    zk::test::UiUser user;
    user.Expect(kWindowCaption, [](const driver::DialogView& box) { EXPECT_TRUE(driver::Press(box.handle, IDYES)); });
    ASSERT_TRUE(driver::Press(main, printers::kDeletePortButton));
    ASSERT_TRUE(user.AnswerAll());
  }
  // The list refreshes after the deletion, so it is awaited rather than read once.
  ASSERT_TRUE(zk::test::Await([&] { return ListItems(main, printers::kPortList).empty(); }));
  EXPECT_EQ(PortCount(), 0u);
  ASSERT_TRUE(driver::Press(main, IDCANCEL));
  EXPECT_EQ(closed.get(), IDCANCEL);
}

// A port a printer uses is not deleted: the user is told why, in words.
TEST_F(PrintersWindowTest, APortInUseIsKeptAndTheUserToldWhy) {
  // The printer is put on the port first, so the spooler refuses to delete the port.
  ASSERT_EQ(AddUsbPort(u"USB005"), ERROR_SUCCESS);
  spooler::PrinterSetup setup;
  setup.name = kPrinter;
  setup.port = u"USB005";
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  auto closed = OpenWindow();
  const auto window = AwaitDialog(kWindowCaption);
  ASSERT_TRUE(window);
  const HWND main = window->handle;
  ASSERT_TRUE(windows::AwaitIdle(main));
  ASSERT_TRUE(driver::Select(main, printers::kPortList, 0));
  std::u16string told;
  {
    zk::test::UiUser user;
    // The first box is the question, answered Yes; the second reports the failure, and its text is
    // kept for the check below.
    user.Expect(kWindowCaption, [](const driver::DialogView& box) { EXPECT_TRUE(driver::Press(box.handle, IDYES)); });
    user.Expect(kWindowCaption, [&](const driver::DialogView& box) {
      told = box.Text(kMessageBoxTextId);
      EXPECT_FALSE(windows::RenderDialogToPng(box.handle, sysroot::Root() / "port-in-use.png"));
      EXPECT_TRUE(driver::Press(box.handle, IDOK));
    });
    ASSERT_TRUE(driver::Press(main, printers::kDeletePortButton));
    ASSERT_TRUE(user.AnswerAll());
  }
  EXPECT_EQ(told, u"Deleting the port failed: The requested resource is in use.");
  EXPECT_EQ(PortCount(), 1u);
  ASSERT_TRUE(driver::Press(main, IDCANCEL));
  EXPECT_EQ(closed.get(), IDCANCEL);
}

TEST_F(PrintersWindowTest, ScriptsDeleteAndRefuseThroughZkspool) {
  ASSERT_EQ(AddUsbPort(u"USB004"), ERROR_SUCCESS);
  // -1 marks a child that could not be run at all, apart from zkspool's own exit codes.
  auto run = [](const std::vector<std::string>& arguments) {
    const auto result = zk::test::RunChild(ZKSPOOL_PATH, arguments);
    return result ? result->exitCode : -1;
  };
  // The lower-case name still deletes USB004, as the registry read below shows.
  EXPECT_EQ(run({"delete-port-ui", "usb004"}), 0);
  // This process's monitor keeps the ports it read; the registry tells.
  EXPECT_FALSE(StoredValue(kUsbMonitorName, u"USB004", u"Property"));
  // A second deletion fails with exit code 1 because the port is gone; configure-port-ui without a
  // port gives 2 instead.
  EXPECT_EQ(run({"delete-port-ui", "USB004"}), 1);
  EXPECT_EQ(run({"configure-port-ui"}), 2);

  // A port a printer uses stays, and zkspool says why in words.
  ASSERT_EQ(AddUsbPort(u"USB005"), ERROR_SUCCESS);
  spooler::PrinterSetup setup;
  setup.name = kPrinter;
  setup.port = u"USB005";
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  // Standard error is joined to standard output, so the captured output holds zkspool's message.
  const auto refused = zk::test::RunChild(ZKSPOOL_PATH, {"delete-port-ui", "USB005"},
                                          {.standardError = STDOUT_FILENO});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->exitCode, 1);
  EXPECT_NE(refused->output.find("error 170: The requested resource is in use."), std::string::npos)
      << refused->output;
  // The refused port's property is still in the registry.
  EXPECT_TRUE(StoredValue(kUsbMonitorName, u"USB005", u"Property"));
}

TEST_F(PrintersWindowTest, ZkspoolsPortSheetIsDrivenAndPicturedFromAnotherProcess) {
  const std::string name = "zkspool-port-ui";
  // The environment variable names the channel on which the child offers its windows to a remote
  // driver; the test connects under the same name.
  auto child = zk::test::ChildProcess::Start(
      ZKSPOOL_PATH, {"add-port-ui", text::Narrow(kUsbMonitorName)},
      {.environment = {std::string(driver::kRemoteDriverVariable) + "=" + name}});
  ASSERT_TRUE(child);
  std::optional<driver::RemoteDriver> user;
  // Connecting is retried until the child has opened the channel.
  ASSERT_TRUE(zk::test::Await([&] { return (user = driver::RemoteDriver::Connect(name)).has_value(); }));
  std::optional<driver::DialogView> sheet;
  HWND page = nullptr;
  ASSERT_TRUE(zk::test::Await([&] {
    for (const auto& dialog : user->OpenDialogs()) {
      // The loop keeps the last visible dialog with the USB monitor's caption, and succeeds once
      // that sheet shows a page.
      if (dialog.caption == kUsbMonitorName && dialog.visible) sheet = dialog;
    }
    return sheet && (page = user->ShownPage(sheet->handle)) != nullptr;
  }));
  ASSERT_TRUE(user->Type(page, portui::kNameEdit, u"USBAWAY"));

  // Its picture, as zkwindowshot asks for it.
  const auto picture = sysroot_.Path() / "sheet.png";
  ASSERT_TRUE(user->WritePicture(sheet->handle, picture));
  std::ifstream png(picture, std::ios::binary);
  std::string signature(8, '\0');
  png.read(signature.data(), 8);
  // The first eight bytes must be the PNG file signature.
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");

  ASSERT_TRUE(user->Press(sheet->handle, IDOK));
  const auto result = child->Wait();
  ASSERT_TRUE(result);
  // OK lets the child's add call succeed, so it exits with 0 and the new port's property is
  // stored.
  EXPECT_EQ(result->exitCode, 0);
  EXPECT_TRUE(StoredProperty(kUsbMonitorName, u"USBAWAY"));
}

// The same window on a real X server, used by clicks and keys.
class DesktopPrintersWindowTest : public PrintersWindowTest {
 protected:
  void SetUp() override {
    // Without both programs the test is skipped rather than failed.
    if (!zk::test::FindProgram("Xvfb") || !zk::test::FindProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
    }
    std::string problem;
    server_ = zk::test::XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    ::setenv("DISPLAY", server_->Name().c_str(), 1);
    // DISPLAY was set just above, overwriting any inherited value, before the base setup runs, so
    // the windows opened from here on are found on this server.
    PrintersWindowTest::SetUp();
  }

  // A click in the middle of `item` of the window's picture.
  bool ClickAt(zk::test::XWindow window, const windows::PixelRect& box) const {
    // For a box from 10 to 110 across, the click lands at x 60, and likewise down the box.
    return server_->Click(window, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }

  // Drops the combo box's list with a click on its drop button (a field of
  // its own takes a click elsewhere as the caret's place) and clicks on row
  // `row` of the list's own window.
  bool ChooseRow(zk::test::XWindow window, const DialogItem& item, windows::ClientOrigin origin, HWND dialog,
                 int row) const {
    const auto state = [&] { return driver::ViewOf(dialog)->Control(item.id)->state; };
    const auto box = windows::HitRect(item, origin);
    // The click goes four pixels inside the right edge, on the drop button, and the list must show
    // as dropped before going on.
    if (!server_->Click(window, box.right - 4, (box.top + box.bottom) / 2) ||
        !zk::test::Await([&] { return state().dropped; })) {
      return false;
    }
    const auto list = server_->FindWindow("Drop-down list");
    if (!list) return false;
    const auto place = windows::DropListRect(item, origin);
    // y climbs from 0 to the first pixel row that DropRowAt maps to `row`, and the click lands 4
    // pixels below it, inside that row; `row` must be a row the list shows.
    int y = 0;
    while (windows::DropRowAt(y) != row) ++y;
    // x is the middle of the list's width, in the list window's own coordinates; success needs the
    // list closed again with `row` selected.
    return server_->Click(*list, (place.right - place.left) / 2, y + 4) &&
           zk::test::Await([&] { return !state().dropped && state().selection == row; });
  }

  std::unique_ptr<zk::test::XServer> server_;
};

const DialogItem* ItemOf(const std::vector<DialogItem>& items, int id) {
  const auto found = std::find_if(items.begin(), items.end(), [id](const DialogItem& item) { return item.id == id; });
  // nullptr when no item has the id.
  return found != items.end() ? &*found : nullptr;
}

TEST_F(DesktopPrintersWindowTest, APortIsAddedThroughTheRealWindowsByClicks) {
  StartNetworkPrinter();
  auto closed = OpenWindow();
  const auto window = AwaitDialog(kWindowCaption);
  ASSERT_TRUE(window);
  const HWND main = window->handle;
  ASSERT_TRUE(windows::AwaitIdle(main));
  std::string problem;
  auto host = desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  // The X window is found by the narrowed caption so that clicks can be aimed at it.
  const auto shown = server_->FindWindow(text::Narrow(kWindowCaption));
  ASSERT_TRUE(shown);

  // The TCP/IP monitor is chosen from the monitor box's list.
  const auto& form = printers::PrintersWindowTemplate();
  const auto monitors = ListItems(main, printers::kMonitorCombo);
  const auto tcpIp = std::find(monitors.begin(), monitors.end(), kMonitorName);
  ASSERT_NE(tcpIp, monitors.end());
  // The printers window's template items are placed from the top origin, while the sheet page's
  // items below use the origin found inside the sheet.
  ASSERT_TRUE(ChooseRow(*shown, *ItemOf(form.items, printers::kMonitorCombo), windows::TopOrigin(), main,
                        static_cast<int>(tcpIp - monitors.begin())));
  ASSERT_TRUE(ClickAt(*shown, windows::ItemRect(*ItemOf(form.items, printers::kAddPortButton))));

  // The monitor's sheet: the search list shows the emulated printer.
  const auto sheet = AwaitDialog(kMonitorName);
  ASSERT_TRUE(sheet);
  const HWND page = AwaitPage(sheet->handle);
  ASSERT_NE(page, nullptr);
  const auto sheetWindow = server_->FindWindow(text::Narrow(kMonitorName));
  ASSERT_TRUE(sheetWindow);
  const int emulator = ItemEndingWith(*driver::ViewOf(page), u"ZK-710 [127.0.0.1]");
  ASSERT_GE(emulator, 0) << "the search list does not show the emulated printer";
  windows::ClientOrigin origin;
  // The page's origin within the sheet comes from the sheet's shown parts; it is needed because
  // the page layout's item places are relative to the page.
  for (const auto& [part, at] : windows::ShownParts(sheet->handle)) {
    if (part == page) origin = at;
  }
  const auto layout = windows::LayoutOf(page);
  ASSERT_TRUE(layout);
  // Clicking the name field gives it the focus, so the keys xdotool types 30 ms apart reach that
  // field.
  ASSERT_TRUE(ClickAt(*sheetWindow, windows::ItemRect(*ItemOf(layout->items, portui::kNameEdit), origin)));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "ZKNET9"}));
  ASSERT_TRUE(zk::test::Await([&] { return driver::ViewOf(page)->Text(portui::kNameEdit) == u"ZKNET9"; }));
  // The printer found is chosen from the list.
  ASSERT_TRUE(ChooseRow(*sheetWindow, *ItemOf(layout->items, portui::kPrinterCombo), origin, page, emulator));
  const auto sheetLayout = windows::LayoutOf(sheet->handle);
  ASSERT_TRUE(sheetLayout);
  // OK is placed by the sheet's own layout, relative to the sheet window, so no page origin is
  // applied.
  ASSERT_TRUE(ClickAt(*sheetWindow, windows::ItemRect(*ItemOf(sheetLayout->items, IDOK))));

  // The new port appears in the window's list.
  ASSERT_TRUE(zk::test::Await([&] { return Lists(main, printers::kPortList, u"ZKNET9"); }))
      << "the port list does not show the new port";
  EXPECT_EQ(StoredProperty(kMonitorName, u"ZKNET9")->Ipv4(), 0x7F000001u);
  ASSERT_TRUE(ClickAt(*shown, windows::ItemRect(*ItemOf(form.items, IDCANCEL))));
  EXPECT_EQ(closed.get(), IDCANCEL);
}

}  // namespace
}  // namespace zk::portmon::test
