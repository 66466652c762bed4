/*
 * Checks the one-byte form of UsbPrinterAddress, which puts the first field in the high nibble and
 * the second in the low one, so {1, 3} gives 0x13. It also checks that FromScsiId reverses it,
 * that no byte comes out when a field is outside 0 to 15, and that TargetValid accepts 6 but not 7
 * or -1.
 */
#include "printeraccess/common/usb_printer_address.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(UsbPrinterAddressTest, RegistryByteRoundTrips) {
  const struct {
    UsbPrinterAddress address;
    std::uint8_t byte;
  } cases[] = {
      {{1, 3}, 0x13},
      {{0, 0}, 0x00},
      {{0, 6}, 0x06},
      {{15, 15}, 0xFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.address.ToScsiId(), c.byte);
    EXPECT_EQ(UsbPrinterAddress::FromScsiId(c.byte), c.address);
  }
}

TEST(UsbPrinterAddressTest, AddressesThatDoNotFitHaveNoByte) {
  EXPECT_FALSE((UsbPrinterAddress{16, 0}.ToScsiId()));
  EXPECT_FALSE((UsbPrinterAddress{-1, 0}.ToScsiId()));
  EXPECT_FALSE((UsbPrinterAddress{0, 16}.ToScsiId()));
}

TEST(UsbPrinterAddressTest, TargetRange) {
  EXPECT_TRUE((UsbPrinterAddress{0, 6}.TargetValid()));
  EXPECT_FALSE((UsbPrinterAddress{0, 7}.TargetValid()));
  EXPECT_FALSE((UsbPrinterAddress{0, -1}.TargetValid()));
}

}  // namespace
}  // namespace zk
