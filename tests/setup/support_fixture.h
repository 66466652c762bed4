// The stand-in setup-support library bound through the wizard's binding,
// from the wizard's folder C:\pkg of a private sysroot, with a package's
// files beside it and the TCP/IP port monitor at hand.
#pragma once

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "setup/wizard/setup_support.h"
#include "tests/portmon/monitor/monitor_fixture.h"
#include "tests/setup/setup_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zk::setup::testing {

namespace fs = std::filesystem;
using portmon::test::kMonitorLibrary;
using portmon::test::kMonitorName;

// Windows file name of the build's TCP/IP monitor: its base name plus ".DLL".
inline const std::u16string kMonitorFile = std::u16string(product::CurrentBuild().files.tcpIpMonitor) + u".DLL";

// Base for tests of the setup-support library, loaded through SetupSupportLibrary from the
// wizard's folder.
class SupportTest : public SetupFolderTest {
 protected:
  // The caller is made an administrator before the library loads; a failed load stops the test
  // here.
  void SetUp() override {
    spooler::SetCallerIsAdministrator(true);
    InstallLibrary("QLPSSUPW64");
    ASSERT_TRUE(lib_.Load(kWizardPath));
  }
  // The library is unloaded first, then queued jobs are let finish, and administrator rights are
  // restored for any test that turned them off.
  void TearDown() override {
    lib_.Unload();
    spooler::WaitForDespool();
    spooler::SetCallerIsAdministrator(true);
  }

  // The build's lib<name>.so, as the wizard's folder's QLPSSUPW64.DLL.
  void InstallLibrary(const std::string& name) const {
    // Copied under the host name of the wizard folder's QLPSSUPW64.DLL; overwriting lets a test
    // swap in another build library.
    fs::copy_file(sysroot::LibraryDirectory() / ("lib" + name + ".so"), Folder() / "libQLPSSUPW64.so",
                  fs::copy_options::overwrite_existing);
  }
  // A library of the build copied into the package under its host name.
  void PackLibrary(const std::string& name) const {
    // Keeps the build's own name, so the package holds the library beside its other files.
    fs::copy_file(sysroot::LibraryDirectory() / ("lib" + name + ".so"), Folder() / ("lib" + name + ".so"),
                  fs::copy_options::overwrite_existing);
  }

  // Dereferences the mapping without a check, so the Windows path must map into the sysroot.
  static fs::path Host(std::u16string_view windowsPath) { return *sysroot::HostPath(windowsPath); }
  // A missing file reads as an empty string.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static fs::path DriverFolder() { return Host(sysroot::DriverDirectory()); }
  static fs::path SystemFolder() { return Host(sysroot::SystemDirectory()); }

  // The library's last status, and its detail when a pointer is given.
  std::uint32_t LastError(std::int32_t* detail = nullptr) const { return lib_.GetLastStatus(detail); }

  // The names an enumeration of the library answers, asked for the size
  // first as the wizard asks.
  template <class Call>
  static std::vector<std::u16string> List(Call call, std::int32_t* count = nullptr) {
    // The first call with a null buffer only asks the size; the buffer gets one extra zero so the
    // walk below stops even if the answer fills it.
    std::uint32_t size = 0;
    call(nullptr, &size);
    std::vector<char16_t> buffer(size + 1, u'\0');
    const std::int32_t n = call(buffer.data(), &size);
    if (count) *count = n;
    std::vector<std::u16string> names;
    // Names are NUL-separated and the list ends at an empty one; each step skips a name and its
    // terminator.
    for (const char16_t* at = buffer.data(); *at != u'\0'; at += names.back().size() + 1) names.emplace_back(at);
    return names;
  }

  // The TCP/IP monitor with a FILE port named `port`.
  static void AddMonitorWithPort(std::u16string_view port) {
    ASSERT_EQ(spooler::AddMonitor(kMonitorName, kMonitorLibrary), ERROR_SUCCESS);
    AddFilePort(port);
  }
  static void AddFilePort(std::u16string_view port) {
    // Opens the monitor's Xcv object ",XcvMonitor <name>" with administer access.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = nullptr;
    const std::u16string object = u",XcvMonitor " + kMonitorName;
    ASSERT_TRUE(OpenPrinterW(object.c_str(), &xcv, &defaults));
    auto input = portmon::test::ConfigBytes(port, portmon::test::FilePortProperty());
    DWORD needed = 0;
    // Starts non-zero so a call that never sets status fails the check.
    DWORD status = 1;
    EXPECT_TRUE(XcvDataW(xcv, u"AddPort", input.data(), static_cast<DWORD>(input.size()), nullptr, 0, &needed, &status));
    // Closed before the ASSERT so a failed status does not leak the handle.
    ClosePrinter(xcv);
    ASSERT_EQ(status, ERROR_SUCCESS);
  }
  // Goes to the spooler directly, not through the library, to prepare state the library will find.
  static void AddDriverDirectly(std::u16string_view name) {
    spooler::DriverSetup setup;
    setup.name = name;
    setup.driverFile = u"TKW10GD.DLL";
    ASSERT_EQ(spooler::AddPrinterDriver(setup), ERROR_SUCCESS);
  }
  static void AddPrinterDirectly(std::u16string_view name, std::u16string_view driver, std::u16string_view port,
                                 DWORD attributes = PRINTER_ATTRIBUTE_LOCAL) {
    spooler::PrinterSetup setup;
    setup.name = name;
    setup.driver = std::u16string(driver);
    setup.port = std::u16string(port);
    setup.attributes = attributes;
    ASSERT_EQ(spooler::AddPrinter(setup), ERROR_SUCCESS);
  }
  // One job spooled on the printer; nothing prints it.
  static void SpoolJob(std::u16string_view printer) {
    HANDLE handle = nullptr;
    const std::u16string name(printer);
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &handle, nullptr));
    std::u16string document = u"card";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&info)), 0u);
    char bytes[] = "card";
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(handle, bytes, 4, &written));
    ASSERT_TRUE(EndDocPrinter(handle));
    ClosePrinter(handle);
  }
  static std::optional<std::u16string> PrinterValue(std::u16string_view printer, std::u16string_view value) {
    registry::RegKey key;
    // nullopt for a missing printer key or value, the string otherwise.
    if (key.Open(HKEY_LOCAL_MACHINE, spooler::PrinterKeyPath(printer)) != ERROR_SUCCESS) return std::nullopt;
    std::u16string text;
    if (registry::GetString(key.Get(), value, text) != ERROR_SUCCESS) return std::nullopt;
    return text;
  }
  void SetFault(const std::string& line) const {
    fs::create_directories(sysroot::StateDirectory("setupsupport"));
    // Appended, so several fault lines can be set in one test.
    std::ofstream(sysroot::StateDirectory("setupsupport") / "faults", std::ios::app) << line << '\n';
  }

  // The loaded library, shared by SetUp, the tests and TearDown.
  SetupSupportLibrary lib_;
};

}  // namespace zk::setup::testing
