// The product's package as the build lays it out: its ZKSetup.ini, read by
// the wizard's model from the install disk, offers the product's driver,
// monitors and USB device driver, and every file it names is on the disk.
#include "platform/text/utf.h"
#include "product/product_build.h"
#include "product/usb_device.h"
#include "setup/wizard/setup_info.h"
#include "tests/setup/setup_fixture.h"

#include <filesystem>

namespace zk::setup {
namespace {

namespace fs = std::filesystem;
using text::Narrow;

// Each test works on a copy of the built package in its own folder, read as the wizard would read
// it.
class PackageTest : public testing::SetupFolderTest {
 protected:
  void SetUp() override {
    // The copy is recursive and overwrites, so the whole install disk lands in the test folder
    // even where files already exist.
    fs::copy(ZK_SETUP_PACKAGE_DIR, Folder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_EQ(info_.Load(0x0F00, u"ZKSetup.ini"), 1);  // Windows 7 x64
  }
  // Every file of a selection lies in its folder.
  void ExpectFiles(std::u16string_view folder, std::initializer_list<std::u16string_view> names) const {
    for (const auto name : names) {
      // A selection may leave a file unnamed, and such names are skipped.
      if (name.empty()) continue;
      std::u16string host(name);
      // Names ending in upper-case .DLL are looked for as host libraries, for example ZKUI.DLL as
      // libZKUI.so; a bare ".DLL" and all other names, including .EXE, are looked for unchanged.
      if (host.size() > 4 && host.ends_with(u".DLL")) host = u"lib" + host.substr(0, host.size() - 4) + u".so";
      // The failure message names the folder and the file as the package gives them.
      EXPECT_TRUE(fs::exists(*sysroot::HostPath(std::u16string(folder) + host))) << Narrow(folder) << Narrow(name);
    }
  }
  void ExpectList(std::u16string_view folder, const FileList& list) const {
    // A list's names are checked one at a time against the same folder.
    for (const auto name : list.Names()) ExpectFiles(folder, {name});
  }
  SetupInfo info_{testing::kWizardPath};
};

TEST_F(PackageTest, OffersTheProductsDriverMonitorsAndUsbDriver) {
  const auto& build = product::CurrentBuild();
  EXPECT_EQ(info_.ProductName(), build.shown.model);
  EXPECT_EQ(info_.HasLicenseFile(), 1);
  EXPECT_FALSE(info_.LicenseText().empty());
  // The package has one model with two monitors, TCP/IP in row 0 and USB in row 1, and only the
  // USB monitor has a device driver.
  ASSERT_EQ(info_.ModelCount(), 1);
  EXPECT_EQ(info_.ModelName(0), build.shown.driverTitle);
  ASSERT_EQ(info_.MonitorCount(0), 2);
  EXPECT_EQ(info_.MonitorName(0, 0), build.tcpIp.monitorName);
  EXPECT_EQ(info_.MonitorName(0, 1), build.usb.monitorName);
  EXPECT_EQ(info_.DeviceDriverCount(0, 0), 0);
  ASSERT_EQ(info_.DeviceDriverCount(0, 1), 1);

  // Model(), Monitor() and DeviceDriver() are read only after the matching Select call succeeds.
  ASSERT_EQ(info_.SelectModel(0), 1);
  const SelectedModel& m = info_.Model();
  // File names are the build's base names plus their extension.
  EXPECT_EQ(m.driverFile, std::u16string(build.files.graphicsDriver) + u".DLL");
  EXPECT_EQ(m.userInterfaceFile, std::u16string(build.files.driverUi) + u".DLL");
  ExpectFiles(m.folder, {m.infFile, m.driverFile, m.graphicsFile, m.userInterfaceFile, m.dataFile, m.helpFile});
  EXPECT_TRUE(m.processorName.empty());
  EXPECT_TRUE(m.langMonName.empty());

  ASSERT_EQ(info_.SelectMonitor(0, 0), 1);
  const SelectedMonitor& tcp = info_.Monitor();
  EXPECT_EQ(tcp.file, std::u16string(build.files.tcpIpMonitor) + u".DLL");
  ExpectFiles(tcp.folder, {tcp.file, tcp.infFile, tcp.ui.file});
  // A monitor's own dependent files come from dependFolder, while its user interface's dependent
  // files come from the monitor's folder.
  ExpectList(tcp.dependFolder, tcp.dependFiles);
  ExpectList(tcp.folder, tcp.ui.dependFiles);
  // The service name must agree whether it is read from the selected monitor or asked for by row.
  EXPECT_EQ(tcp.ui.serviceName, build.runtime.serviceName);
  EXPECT_EQ(tcp.ui.file, std::u16string(build.files.managerProgramX64) + u".EXE");
  EXPECT_EQ(info_.MonitorServiceName(0, 0), build.runtime.serviceName);

  ASSERT_EQ(info_.SelectMonitor(0, 1), 1);
  const SelectedMonitor& usb = info_.Monitor();
  EXPECT_EQ(usb.file, std::u16string(build.files.usbMonitor) + u".DLL");
  ExpectFiles(usb.folder, {usb.file});
  ExpectList(usb.dependFolder, usb.dependFiles);

  // Model 0, monitor row 1 (USB), driver 0.
  ASSERT_EQ(info_.SelectDeviceDriver(0, 1, 0), 1);
  const SelectedDeviceDriver& d = info_.DeviceDriver();
  // The ids the emulated printer's device node carries.
  EXPECT_EQ(d.ids, product::kUsbDeviceId);
  ExpectFiles(d.folder, {d.file, d.infFile});
}

}  // namespace
}  // namespace zk::setup
