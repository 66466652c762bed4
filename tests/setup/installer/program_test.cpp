// The program install as people run it: the sample package installed by a
// real process, its shortcut files read back, "/r" starting a second
// process in "x" mode that removes everything, and the restart tool
// deleting the copy in the system folder. Then the wizard on a display of
// its own, walked by clicks.
#include "platform/desktop/desktop_host.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/registry/typed_value.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/remote_driver.h"
#include "platform/windows/render/dialog_render.h"
#include "setup/installer/install_dialogs.h"
#include "setup/installer/install_wizard.h"
#include "setup/installer/shell_link.h"
#include "tests/platform/desktop/shown_picture.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/setup/installer/session_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_task.h"

#include <unistd.h>

namespace zk::installer::test {
namespace {

namespace driver = windows::driver;

constexpr std::u16string_view kApp = u"C:\\Program Files\\Card Sample\\";
constexpr std::u16string_view kAppMenu = u"C:\\Users\\u\\Start Menu\\Programs\\Card Sample\\";

class InstallerProgramTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    driverName_ = "installer-" + std::to_string(::getpid());
    // The system folder's programs come from the sysroot, not a bin folder.
    const auto noPrograms = sysroot_.Path() / "no-programs";
    std::filesystem::create_directories(noPrograms);
    environment_ = {std::string(driver::kRemoteDriverVariable) + "=" + driverName_, "ZK_BINDIR=" + noPrograms.string(),
                    "LC_ALL", "LC_MESSAGES", "LANG=en_US.UTF-8", "ZK_DESKTOP"};
  }

  // The sample package in C:\Setup with the built program as install.exe.
  void CopySample() {
    const auto setup = Host(u"C:\\Setup");
    std::filesystem::create_directories(setup);
    std::filesystem::copy(ZK_INSTALLER_SAMPLE, setup, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(ZK_INSTALLER_PATH, setup / "install.exe");
  }

  std::optional<zk::test::ChildProcess> Start(std::u16string_view program, std::vector<std::string> arguments = {}) {
    return zk::test::ChildProcess::Start(Host(program), arguments, {.environment = environment_, .endsWithTest = true});
  }

  std::optional<driver::RemoteDriver> Connect() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (auto connected = driver::RemoteDriver::Connect(driverName_)) return connected;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

  static std::optional<driver::DialogView> Await(driver::RemoteDriver& user,
                                                 const std::function<bool(const driver::DialogView&)>& match) {
    return zk::test::AwaitDialog([&] { return user.OpenDialogs(); }, match);
  }

  // The page of the sheet that shows control `id`, once it does.
  static HWND AwaitPage(driver::RemoteDriver& user, HWND sheet, int id) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      HWND page = user.ShownPage(sheet);
      const auto view = page != nullptr ? user.ViewOf(page) : std::nullopt;
      if (view && view->Control(id) != nullptr) return page;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
  }

  // Walks the sample's wizard by the user's clicks: the folder typed when
  // given, the desktop shortcut chosen; returns once the program has ended.
  void WalkInstall(std::u16string_view folder = {}) {
    auto install = Start(u"C:\\Setup\\install.exe");
    ASSERT_TRUE(install);
    auto user = Connect();
    ASSERT_TRUE(user);
    const auto sheet = Await(*user, [](const auto& d) { return d.caption == u"Installation of Card Sample"; });
    ASSERT_TRUE(sheet);
    HWND destination = AwaitPage(*user, sheet->handle, kFolderEdit);
    ASSERT_NE(destination, nullptr);
    if (!folder.empty()) {
      ASSERT_TRUE(user->Type(destination, kFolderEdit, folder));
    }
    ASSERT_TRUE(user->Press(sheet->handle, ID_WIZNEXT));
    HWND shortcuts = AwaitPage(*user, sheet->handle, kDesktopCheck);
    ASSERT_NE(shortcuts, nullptr);
    ASSERT_TRUE(user->Press(shortcuts, kDesktopCheck));
    ASSERT_TRUE(user->Press(sheet->handle, ID_WIZNEXT));
    HWND copy = AwaitPage(*user, sheet->handle, kCopyingText);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Await(*user, [&](const auto& d) {
      const auto page = user->ViewOf(copy);
      return d.handle == sheet->handle && page && page->Control(kRemoveHintText)->visible;
    }));
    EXPECT_EQ(user->ViewOf(copy)->Text(kRemoveHintText),
              u"Use <Uninstall Card Sample> in the menu for the uninstallation.");
    ASSERT_TRUE(user->Press(sheet->handle, ID_WIZFINISH));
    const auto done =
        Await(*user, [](const auto& d) { return d.Text(kMessageBoxTextId) == u"Installation has been completed."; });
    ASSERT_TRUE(done);
    EXPECT_EQ(done->caption, u"Card Sample");
    user->Press(done->handle, IDOK);
    const auto installed = install->Wait();
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->exitCode, 1);
  }

  // The uninstall item's command, as the Start menu runs it, confirmed;
  // then the copy in the system folder runs "x" with the installed
  // program's path. The window's outcome, once Finish is pressed.
  std::optional<std::u16string> RunUninstall(std::u16string_view program) {
    auto request = Start(program, {"/r"});
    if (!request) return std::nullopt;
    auto asker = Connect();
    if (!asker) return std::nullopt;
    const auto confirm =
        Await(*asker, [](const auto& d) { return d.Text(kMessageBoxTextId) == u"Card Sample will be uninstalled."; });
    if (!confirm) return std::nullopt;
    asker->Press(confirm->handle, IDOK);
    const auto requested = request->Wait();
    EXPECT_TRUE(requested && requested->exitCode == 1);
    EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\install.exe"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      if (auto remover = driver::RemoteDriver::Connect(driverName_)) {
        for (const auto& d : remover->OpenDialogs()) {
          const auto* finish = d.Control(kFinishButton);
          if (d.caption == u"Uninstallation of Card Sample" && finish != nullptr && finish->enabled) {
            std::u16string outcome = d.Text(kUninstallText);
            remover->Press(d.handle, kFinishButton);
            remover.reset();
            AwaitDriverFree(end);
            return outcome;
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // Until the process serving the driver has ended, so that the next one
  // can take its name.
  void AwaitDriverFree(std::chrono::steady_clock::time_point end) const {
    while (driver::RemoteDriver::Connect(driverName_) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string driverName_;
  std::vector<std::string> environment_;
};

TEST_F(InstallerProgramTest, TheSampleInstallsAndItsUninstallItemRemovesEverything) {
  CopySample();
  WalkInstall();
  if (HasFatalFailure()) return;

  for (auto file : {u"install.exe", u"install.INF", u"cardsample.exe", u"readme.txt", u"doc\\manual.txt"}) {
    EXPECT_TRUE(Exists(std::u16string(kApp) + file)) << Utf8(file);
  }
  const auto uninstallItem = LoadShellLink(std::u16string(kAppMenu) + u"Uninstall Card Sample.lnk");
  ASSERT_TRUE(uninstallItem);
  EXPECT_EQ(Utf8(uninstallItem->target), "C:\\Program Files\\Card Sample\\install.exe");
  EXPECT_EQ(uninstallItem->arguments, u"/r");
  const auto manual = LoadShellLink(std::u16string(kAppMenu) + u"Manual.lnk");
  ASSERT_TRUE(manual);
  EXPECT_EQ(Utf8(manual->target), "C:\\Program Files\\Card Sample\\doc\\manual.txt");
  const auto program = LoadShellLink(std::u16string(kAppMenu) + u"Card Sample.lnk");
  ASSERT_TRUE(program);
  EXPECT_EQ(Utf8(program->iconFile), "C:\\Program Files\\Card Sample\\cardsample.exe");
  const auto desktop = LoadShellLink(std::u16string(kDesktop) + u"\\Card Sample.lnk");
  ASSERT_TRUE(desktop);
  EXPECT_EQ(Utf8(desktop->target), "C:\\Program Files\\Card Sample\\cardsample.exe");
  {
    registry::RegKey settings;
    ASSERT_EQ(settings.Create(HKEY_CURRENT_USER, u"Software\\Card Sample\\Window"), 0);
  }

  // The uninstall item's command, as the Start menu runs it.
  EXPECT_EQ(RunUninstall(std::u16string(kApp) + u"install.exe"), u"Card Sample has been successfully uninstalled.");
  // Its last act: its own copy marked for deletion at the restart.
  const files::PendingOperation own{u"C:\\Windows\\System32\\install.exe", u"", false};
  const auto marked = [&] {
    const auto pending = files::PendingOperations();
    return std::find(pending.begin(), pending.end(), own) != pending.end();
  };
  for (int i = 0; i < 2000 && !marked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(marked());

  EXPECT_FALSE(Exists(kApp));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Card Sample"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Card Sample"));
  EXPECT_FALSE(Exists(kAppMenu));
  EXPECT_TRUE(Exists(kPrograms));
  EXPECT_FALSE(Exists(std::u16string(kDesktop) + u"\\Card Sample.lnk"));

  auto restart = zk::test::ChildProcess::Start(ZKRESTART_PATH, {});
  ASSERT_TRUE(restart);
  ASSERT_TRUE(restart->Wait());
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\install.exe"));
}

// Installed into a folder of the user's, two levels below one that is new,
// over an older file of the user's and beside a registry key of theirs:
// the uninstall leaves all that as it was and removes the new folders.
TEST_F(InstallerProgramTest, WhatWasThereBeforeTheSampleSurvivesItsUninstall) {
  WriteFile(u"C:\\Program Files\\Tools\\readme.txt", "the user's own notes");
  WriteFile(u"C:\\Program Files\\Tools\\notes.txt", "theirs");
  MakeFolder(u"C:\\Program Files\\Tools\\Empty");
  {
    registry::RegKey theirs;
    ASSERT_EQ(theirs.Create(HKEY_CURRENT_USER, u"Software\\Card Sample\\Theirs"), 0);
  }
  std::filesystem::last_write_time(Host(u"C:\\Program Files\\Tools\\readme.txt"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  CopySample();
  WalkInstall(u"C:\\Program Files\\Tools");
  if (HasFatalFailure()) return;
  ASSERT_EQ(Contents(u"C:\\Program Files\\Tools\\readme.txt"), Contents(u"C:\\Setup\\readme.txt"));
  ASSERT_TRUE(Exists(u"C:\\Program Files\\Tools\\doc\\manual.txt"));

  EXPECT_EQ(RunUninstall(u"C:\\Program Files\\Tools\\install.exe"), u"Card Sample has been successfully uninstalled.");
  EXPECT_EQ(Contents(u"C:\\Program Files\\Tools\\readme.txt"), "the user's own notes");
  EXPECT_EQ(Contents(u"C:\\Program Files\\Tools\\notes.txt"), "theirs");
  EXPECT_TRUE(Exists(u"C:\\Program Files\\Tools\\Empty"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Card Sample\\Theirs"));
  for (auto gone : {u"C:\\Program Files\\Tools\\cardsample.exe", u"C:\\Program Files\\Tools\\install.exe",
                    u"C:\\Program Files\\Tools\\doc"}) {
    EXPECT_FALSE(Exists(gone)) << Utf8(gone);
  }
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Card Sample"));

  // A second install, two levels below a new folder, leaves none of them.
  WalkInstall(u"C:\\Program Files\\Vendor\\Card\\Sample");
  if (HasFatalFailure()) return;
  EXPECT_EQ(RunUninstall(u"C:\\Program Files\\Vendor\\Card\\Sample\\install.exe"),
            u"Card Sample has been successfully uninstalled.");
  EXPECT_FALSE(Exists(u"C:\\Program Files\\Vendor"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Card Sample\\Theirs"));
}

TEST_F(InstallerProgramTest, ASelfCopyThatFailsIsText34AndNothingRuns) {
  CopySample();
  // An older program of that name that would run in its place.
  const auto ran = sysroot_.Path() / "older-program-ran";
  const std::string older = "#!/bin/sh\ntouch '" + ran.string() + "'\n";
  WriteFile(u"C:\\Windows\\System32\\install.exe", older);
  std::filesystem::permissions(Host(u"C:\\Windows\\System32\\install.exe"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Windows\\System32\\install.exe", FILE_ATTRIBUTE_READONLY));
  auto request = Start(u"C:\\Setup\\install.exe", {"/r"});
  ASSERT_TRUE(request);
  auto user = Connect();
  ASSERT_TRUE(user);
  const auto confirm = Await(*user, [](const auto& d) { return d.caption == u"Card Sample"; });
  ASSERT_TRUE(confirm);
  user->Press(confirm->handle, IDOK);
  const auto failed = Await(*user, [](const auto& d) {
    return d.Text(kMessageBoxTextId) ==
           u"Failed in executing the uninstallation program.  Uninstall unnecessary files manually.";
  });
  ASSERT_TRUE(failed);
  user->Press(failed->handle, IDOK);
  ASSERT_TRUE(request->Wait());
  EXPECT_EQ(Contents(u"C:\\Windows\\System32\\install.exe"), older);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a started program would have run by now
  EXPECT_FALSE(std::filesystem::exists(ran));
}

TEST_F(InstallerProgramTest, UnderAJapaneseUserInterfaceItSpeaksJapanese) {
  CopySample();
  std::erase(environment_, std::string("LANG=en_US.UTF-8"));
  environment_.push_back("LANG=ja_JP.UTF-8");
  auto install = Start(u"C:\\Setup\\install.exe");
  ASSERT_TRUE(install);
  auto user = Connect();
  ASSERT_TRUE(user);
  const auto sheet = Await(*user, [](const auto& d) { return d.caption == u"Card Sample のインストール"; });
  ASSERT_TRUE(sheet);
  HWND page = AwaitPage(*user, sheet->handle, kFolderEdit);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(user->ViewOf(page)->Text(kPromptText), u"Card Sample のインストール先フォルダを指定してください :");
  user->Press(sheet->handle, IDCANCEL);
  const auto box = Await(*user, [](const auto& d) { return d.caption == u"Card Sample"; });
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Text(kMessageBoxTextId), u"インストールは中断されました。");
  user->Press(box->handle, IDOK);
  ASSERT_TRUE(install->Wait());
}

// The wizard's real windows on an X server of the test's own, walked by
// clicks on the buttons the display shows.
class InstallerDesktopTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (!zk::test::FindProgram("Xvfb") || !zk::test::FindProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
    }
    std::string problem;
    server_ = zk::test::XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    ::setenv("DISPLAY", server_->Name().c_str(), 1);
  }

  // Clicks the middle of control `id` of the shown part `part` of the sheet.
  bool ClickItem(zk::test::XWindow window, HWND sheet, HWND part, int id) {
    for (const auto& [shown, origin] : windows::ShownParts(sheet)) {
      if (shown != part) continue;
      const auto layout = windows::LayoutOf(shown);
      if (!layout) return false;
      for (const DialogItem& item : layout->items) {
        if (item.id != id) continue;
        const auto box = windows::ItemRect(item, origin);
        return server_->Click(window, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
      }
    }
    return false;
  }

  std::unique_ptr<zk::test::XServer> server_;
};

TEST_F(InstallerDesktopTest, TheWizardIsWalkedThroughByClicks) {
  WritePackage("[Install]\nTitle=App\nFolder=App\n1=app.exe\n[Group]\n1=Run,app.exe\n", {{u"app.exe", "app"}});
  ASSERT_TRUE(ReadPlan());
  zk::test::ModalTask wizard([this] { RunInstallWizard(session_); });
  HWND sheet = nullptr;
  ASSERT_TRUE(zk::test::Await([&] {
    for (const auto& d : driver::OpenDialogs()) {
      if (d.caption == u"Installation of App") sheet = d.handle;
    }
    return sheet != nullptr && driver::ShownPage(sheet) != nullptr;
  }));
  std::string problem;
  auto host = desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Installation of App");
  ASSERT_TRUE(window);
  // The display shows the page as the renderer draws it, with the caret in
  // the folder field, which has the focus.
  EXPECT_TRUE(zk::test::Await([&] {
    const auto shot = server_->Screenshot(*window);
    const auto drawn = zk::test::ShownPicture(sheet);
    return shot && drawn && shot->width == drawn->width && shot->height == drawn->height && shot->rgb == drawn->rgb;
  }));

  const auto pageWith = [&](int id) {
    HWND page = driver::ShownPage(sheet);
    return page != nullptr && GetDlgItem(page, id) != nullptr ? page : nullptr;
  };
  ASSERT_TRUE(ClickItem(*window, sheet, sheet, ID_WIZNEXT));
  ASSERT_TRUE(zk::test::Await([&] { return pageWith(kDesktopCheck) != nullptr; }));
  ASSERT_TRUE(ClickItem(*window, sheet, pageWith(kDesktopCheck), kDesktopCheck));
  ASSERT_TRUE(zk::test::Await([&] { return IsDlgButtonChecked(pageWith(kDesktopCheck), kDesktopCheck) == BST_CHECKED; }));
  ASSERT_TRUE(ClickItem(*window, sheet, sheet, ID_WIZNEXT));
  ASSERT_TRUE(zk::test::Await([&] { return session_.plan.completed; }));
  ASSERT_TRUE(zk::test::Await([&] { return IsWindowEnabled(GetDlgItem(sheet, ID_WIZFINISH)); }));
  ASSERT_TRUE(ClickItem(*window, sheet, sheet, ID_WIZFINISH));
  ASSERT_EQ(wizard.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(LoadShellLink(std::u16string(kDesktop) + u"\\App.lnk"));
  EXPECT_TRUE(Exists(u"C:\\Program Files\\App\\app.exe"));
}

}  // namespace
}  // namespace zk::installer::test
