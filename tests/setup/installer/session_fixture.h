// A sysroot with the user's shell folders and a package folder C:\Setup
// holding install.exe, its information file and the files it names, and a
// user who answers the installer's dialogs from the test's thread while the
// installer runs on its own.
#pragma once

#include "platform/fileapi/fileapi.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "setup/installer/installer_session.h"
#include "tests/setup/installer/installer_fixture.h"
#include "tests/support/ui_user.h"

#include <chrono>
#include <future>
#include <map>
#include <set>

namespace zk::installer::test {

class SessionTest : public InstallerTest {
 protected:
  static constexpr std::u16string_view kSetup = u"C:\\Setup\\";
  static constexpr std::u16string_view kInstalled = u"C:\\Program Files\\App\\";
  static constexpr std::u16string_view kPrograms = u"C:\\Users\\u\\Start Menu\\Programs";
  static constexpr std::u16string_view kDesktop = u"C:\\Users\\u\\Desktop";
  static constexpr std::u16string_view kStartup = u"C:\\Users\\u\\Start Menu\\Programs\\Startup";
  static constexpr std::u16string_view kPersonal = u"C:\\Users\\u\\Documents";

  void SetUp() override {
    InstallerTest::SetUp();
    SetString(HKEY_CURRENT_USER, shell::kShellFoldersKey, u"Desktop", kDesktop);
    SetString(HKEY_CURRENT_USER, shell::kShellFoldersKey, u"Startup", kStartup);
    SetString(HKEY_CURRENT_USER, shell::kShellFoldersKey, u"Personal", kPersonal);
    for (auto folder : {kPrograms, kDesktop, kStartup, kPersonal}) MakeFolder(folder);
    MakeFolder(u"C:\\Windows\\System32");
    session_.plan.codePage = 932;
    session_.freeBytes = [](std::string_view) { return std::optional<std::uint64_t>(std::uint64_t{1} << 40); };
  }

  static void MakeFolder(std::u16string_view windowsPath) {
    const auto host = sysroot::HostPath(windowsPath);
    ASSERT_TRUE(host);
    std::filesystem::create_directories(*host);
  }

  static std::filesystem::path Host(std::u16string_view windowsPath) {
    return sysroot::HostPath(windowsPath).value_or(std::filesystem::path());
  }

  static bool Exists(std::u16string_view windowsPath) {
    return GetFileAttributesW(std::u16string(windowsPath).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  static bool KeyExists(HKEY root, std::u16string_view path) {
    registry::RegKey key;
    return key.Open(root, path) == 0;
  }

  static std::string Contents(std::u16string_view windowsPath) {
    std::ifstream in(Host(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The package: install.exe, install.INF with `inf`, and `files` by
  // relative name.
  void WritePackage(std::string_view inf, const std::map<std::u16string, std::string>& files = {}) {
    WriteFile(u"C:\\Setup\\install.exe", "program");
    WriteFile(u"C:\\Setup\\install.INF", inf);
    for (const auto& [name, bytes] : files) WriteFile(std::u16string(kSetup) + name, bytes);
  }

  // The plan as the program reads it at C:\Setup\install.exe.
  bool ReadPlan(std::string_view ownPath = "C:\\Setup\\install.exe") {
    InstallPlan& plan = session_.plan;
    plan.ownPath = std::string(ownPath);
    plan.baseFolder = plan.ownPath.substr(0, plan.ownPath.rfind('\\') + 1);
    plan.ownFileName = plan.ownPath.substr(plan.ownPath.rfind('\\') + 1);
    LocateInfFile(plan, plan.ownPath, Language::kEnglish);
    const auto failure = ReadInstallInf(plan);
    EXPECT_FALSE(failure);
    return !failure;
  }

  static std::string Utf8(std::u16string_view text) { return text::Narrow(text); }

  Session session_;
};

// Runs `work` on a thread of its own while the test's user answers the
// dialogs expected of it, in order; any other dialog fails the test and is
// closed. Returns once the work has ended.
template <class Work>
void RunAnswering(zk::test::UiUser& user, Work work) {
  std::set<HWND> before;
  for (const auto& dialog : windows::driver::OpenDialogs()) before.insert(dialog.handle);
  auto done = std::async(std::launch::async, work);
  EXPECT_TRUE(user.AnswerAll());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    for (const auto& dialog : windows::driver::OpenDialogs()) {
      if (before.count(dialog.handle) != 0 || !dialog.enabled) continue;
      ADD_FAILURE() << "an unexpected dialog: \"" << text::Narrow(dialog.caption) << "\" saying \""
                    << text::Narrow(dialog.Text(kMessageBoxTextId)) << "\"";
      windows::driver::Press(dialog.handle, IDCANCEL) || windows::driver::Press(dialog.handle, IDOK);
      before.insert(dialog.handle);
    }
    if (std::chrono::steady_clock::now() > end) {
      ADD_FAILURE() << "the installer did not end";
      break;
    }
  }
  done.wait();
}

// A message box's answer that also checks its text.
inline zk::test::UiUser::Answer Says(std::u16string text, int button) {
  return [text = std::move(text), button](const windows::driver::DialogView& box) {
    EXPECT_EQ(text::Narrow(box.Text(kMessageBoxTextId)), text::Narrow(text));
    windows::driver::Press(box.handle, button);
  };
}

}  // namespace zk::installer::test
