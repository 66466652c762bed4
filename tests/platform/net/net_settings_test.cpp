// The per-sysroot ports and broadcast address.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/net/net_settings.h"
#include "platform/sysroot/sysroot.h"
#include "tests/support/temp_sysroot.h"

namespace zk::net {
namespace {

class NetSettingsTest : public test::TempSysrootTest {};

TEST_F(NetSettingsTest, NewSysrootHasTheSystemsValues) {
  const NetSettings settings = CurrentNetSettings();
  EXPECT_EQ(settings.printerTcpPort, 9100);
  EXPECT_EQ(settings.printerUdpPort, 50710);
  EXPECT_EQ(settings.localUdpPort, 50710);
  EXPECT_EQ(settings.broadcast, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST_F(NetSettingsTest, KeptPerSysrootAndUnreadableTextFallsBackToDefaults) {
  NetSettings mine;
  mine.printerTcpPort = 40001;
  mine.printerUdpPort = 40002;
  mine.localUdpPort = 40003;
  mine.broadcast = {127, 255, 255, 255};
  ASSERT_TRUE(SetNetSettings(mine));
  EXPECT_EQ(CurrentNetSettings(), mine);
  {
    // A second temporary sysroot has no saved settings, so reading gives the defaults.
    test::TempSysroot other;
    EXPECT_EQ(CurrentNetSettings(), NetSettings{});
  }
  // The ports file holds three ports and then four address bytes. Each text here is short, out of
  // range (port 0, port 70000, byte 256) or not numbers, so every field must fall back.
  for (const char* text : {"", "1 2", "0 2 3 1 2 3 4", "70000 2 3 1 2 3 4", "1 2 3 1 2 3 256", "a b c"}) {
    // The test's own sysroot is selected again before its file is overwritten.
    sysroot::UseRoot(sysroot_.Path());
    std::ofstream(sysroot::StateDirectory("net") / "ports", std::ios::trunc) << text;
    EXPECT_EQ(CurrentNetSettings(), NetSettings{}) << text;
  }
}

}  // namespace
}  // namespace zk::net
