#include "product/for_each_name.h"
#include "product/other_product.h"
#include "product/product_build.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zk::product {
namespace {

struct Row {
  const char* label;
  const ProductBuild& build;
};

const Row kRows[] = {{"maker", kMakerBuild}, {"reseller", kResellerBuild}};

TEST(ProductBuildTest, MonitorsRegisterUnderTheirSpoolerNamesInEveryBuild) {
  for (const auto& [label, b] : kRows) {
    SCOPED_TRACE(label);
    EXPECT_EQ(b.tcpIp.monitorName, u"ZK-710N Port");
    EXPECT_EQ(b.usb.monitorName, u"ZK-710U Port");
  }
}

TEST(ProductBuildTest, RegistrationPipeIsTheServiceNameFollowedByOptUIPipe) {
  for (const auto& [label, b] : kRows) {
    SCOPED_TRACE(label);
    EXPECT_EQ(std::u16string(b.runtime.registrationPipe),
              std::u16string(b.runtime.serviceName) + u"OptUIPipe");
  }
}

TEST(ProductBuildTest, EveryNameIsSetAndTrimmed) {
  for (const auto& [label, b] : kRows) {
    SCOPED_TRACE(label);
    ForEachName(b, [](std::string_view field, auto name) {
      SCOPED_TRACE(std::string(field));
      ASSERT_FALSE(name.empty());
      EXPECT_NE(name.front(), ' ');
      EXPECT_NE(name.back(), ' ');
      EXPECT_EQ(name.find('\0'), std::string_view::npos);
    });
  }
}

// A listener registers under the server name with the runtime, which refuses
// names longer than 64 characters.
TEST(ProductBuildTest, OptionUiServersFitTheRuntimesServerName) {
  for (const auto& [label, b] : kRows) {
    SCOPED_TRACE(label);
    EXPECT_LE(b.tcpIp.optionUiServer.size(), 64u);
    EXPECT_LE(b.usb.optionUiServer.size(), 64u);
  }
}

// Both monitors run in one spooler with one temp folder and one manager
// service; nothing of one may be taken for the other's.
TEST(ProductBuildTest, TheTwoMonitorsShareNoName) {
  for (const auto& [label, b] : kRows) {
    SCOPED_TRACE(label);
    EXPECT_NE(b.tcpIp.monitorName, b.usb.monitorName);
    EXPECT_NE(b.tcpIp.portDescription, b.usb.portDescription);
    EXPECT_NE(b.tcpIp.optionUiServer, b.usb.optionUiServer);
    // Neither prefix may begin the other, or their job files could meet.
    EXPECT_FALSE(b.tcpIp.tempFilePrefix.starts_with(b.usb.tempFilePrefix));
    EXPECT_FALSE(b.usb.tempFilePrefix.starts_with(b.tcpIp.tempFilePrefix));

    const FileNames& f = b.files;
    EXPECT_NE(f.tcpIpMonitor, f.usbMonitor);
    EXPECT_NE(f.tcpIpMonitorUi, f.usbMonitorUi);
    EXPECT_NE(f.runtimeX64, f.usbMonitorRuntime);
    EXPECT_NE(f.tcpIpUserHook, f.usbUserHook);
    EXPECT_NE(f.tcpIpContactlessIc, f.usbContactlessIc);
    EXPECT_NE(f.tcpIpContactIc, f.usbContactIc);
    EXPECT_NE(f.tcpIpContactlessIc, f.tcpIpContactIc);
    EXPECT_NE(f.usbContactlessIc, f.usbContactIc);
  }
}

std::u16string X64Of(std::u16string_view x86) { return std::u16string(x86) + u"64"; }

TEST(ProductBuildTest, X64AndX86BuildsHaveTheirOwnNames) {
  for (const auto& [label, b] : kRows) {
    SCOPED_TRACE(label);
    const FileNames& f = b.files;
    EXPECT_EQ(f.networkLibraryX64, X64Of(f.networkLibraryX86));
    EXPECT_EQ(f.usbLibraryX64, X64Of(f.usbLibraryX86));
    EXPECT_EQ(f.usbPortManagerX64, X64Of(f.usbPortManagerX86));
    EXPECT_EQ(f.setupWizardX64, X64Of(f.setupWizardX86));
    EXPECT_EQ(f.setupSupportX64, X64Of(f.setupSupportX86));
    EXPECT_NE(f.runtimeX64, f.runtimeX86);
    EXPECT_NE(f.managerProgramX64, f.managerProgramX86);
  }
  EXPECT_EQ(kMakerBuild.files.runtimeX64, X64Of(kMakerBuild.files.runtimeX86));
  EXPECT_EQ(kMakerBuild.files.managerProgramX64, X64Of(kMakerBuild.files.managerProgramX86));
}

// The two products' port managers come from one source and may be loaded on
// one machine: their window classes and notifications must not meet.
TEST(ProductBuildTest, OtherProductsPortManagerHasItsOwnNames) {
  const auto& other = kOtherProductUsbPortManager;
  const FileNames& f = kMakerBuild.files;
  EXPECT_NE(other.file, f.usbPortManagerX64);
  EXPECT_NE(other.file, f.usbPortManagerX86);
  EXPECT_NE(other.deviceLayer, f.usbDeviceLayerX86);
  EXPECT_NE(other.deviceLayer, f.usbDeviceLayerX64);
  EXPECT_NE(other.names.windowClass, kMakerBuild.usbPortManager.windowClass);
  EXPECT_NE(other.names.deviceInterfaceClass, kMakerBuild.usbPortManager.deviceInterfaceClass);
}

}  // namespace
}  // namespace zk::product
