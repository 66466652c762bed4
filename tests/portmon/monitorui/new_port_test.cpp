// What a new port starts from, and the Xcv object names the flows open.
#include "platform/osversion/osversion.h"
#include "portmon/monitor/version_code.h"
#include "portmon/monitorui/port_ui_context.h"
#include "portmon/monitorui/xcv_client.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zk::portui {
namespace {

class NewPortTest : public test::TempSysrootTest {
 protected:
  // The cached version code is dropped before and after each test, so one test's OS version does
  // not carry into another.
  void SetUp() override { portmon::ForgetVersionCode(); }
  void TearDown() override { portmon::ForgetVersionCode(); }

  // Sets the reported OS version and drops the cached code, so the next NewPortProperty is built
  // for that version.
  static void RunOn(DWORD major, DWORD minor) {
    os::OsVersion version;
    version.major = major;
    version.minor = minor;
    ASSERT_TRUE(os::SetOsVersion(version));
    portmon::ForgetVersionCode();
  }
};

TEST_F(NewPortTest, FileOutputIsAllowedAfterWindowsXp) {
  // 5.1 is Windows XP, where file output stays off; 6.1 turns it on.
  RunOn(5, 1);
  EXPECT_FALSE(NewPortProperty().FileOutputAllowed());
  RunOn(6, 1);
  EXPECT_TRUE(NewPortProperty().FileOutputAllowed());
}

TEST_F(NewPortTest, DefaultsAndTheOutputFolderUnderWindir) {
  ::setenv("windir", "C:\\WINNT", 1);
  const auto property = NewPortProperty();
  EXPECT_EQ(property.PortTypeValue(), 0u);
  EXPECT_EQ(property.FilePrefix(), u"ZOZ");
  EXPECT_EQ(property.FileExtension(), u"PRN");
  EXPECT_EQ(property.OutputFolder(), u"C:\\WINNT\\Temp");
  EXPECT_EQ(property.Ipv4(), 0u);
  EXPECT_EQ(property.UsbHostAdapter(), 0);
  EXPECT_EQ(property.UsbTarget(), 0);
  ::unsetenv("windir");
  // Without windir the folder is only "\Temp".
  EXPECT_EQ(NewPortProperty().OutputFolder(), u"\\Temp");
  // A long Windows folder is cut so the folder still fits its field.
  ::setenv("windir", std::string(300, 'W').c_str(), 1);
  // 300 characters are cut to 208 before "\Temp" is appended, 213 in all.
  EXPECT_EQ(NewPortProperty().OutputFolder(), std::u16string(208, u'W') + u"\\Temp");
  ::unsetenv("windir");
}

TEST(XcvObjectNameTest, ServerCommaKindAndObject) {
  // The add flow names the monitor after XcvMonitor, while configure and delete name the port
  // after XcvPort; a server comes first, with a backslash before the comma.
  EXPECT_EQ(XcvObjectName(std::nullopt, u"ZK-710N Port", XcvKind::kAdd), u",XcvMonitor ZK-710N Port");
  EXPECT_EQ(XcvObjectName(u"\\\\HOST", u"ZK-710N Port", XcvKind::kAdd), u"\\\\HOST\\,XcvMonitor ZK-710N Port");
  EXPECT_EQ(XcvObjectName(std::nullopt, u"ZKNET1", XcvKind::kConfigure), u",XcvPort ZKNET1");
  EXPECT_EQ(XcvObjectName(u"\\\\HOST", u"ZKNET1", XcvKind::kDelete), u"\\\\HOST\\,XcvPort ZKNET1");
}

}  // namespace
}  // namespace zk::portui
