// The USB library's magnetic track codes, derived from the network's: each
// code, its track, its coding and its character limit as the printer's USB
// command set numbers them.
#include <gtest/gtest.h>

#include "printeraccess/common/usb_commands.h"

namespace zk::usbcmd {
namespace {

struct TrackCase {
  std::uint8_t code;
  int track;
  net::TrackEncoding encoding;
  std::size_t limit;
};

TEST(UsbTrackCodes, AreTheSevenCodesOfTheThreeTracks) {
  const TrackCase cases[] = {
      {166, 1, net::TrackEncoding::kSixBit, 76},  {167, 1, net::TrackEncoding::kSevenBit, 69},
      {168, 1, net::TrackEncoding::kSixBit, 79},  {180, 2, net::TrackEncoding::kBcd, 37},
      {196, 3, net::TrackEncoding::kBcd, 104},    {198, 3, net::TrackEncoding::kSixBit, 79},
      {199, 3, net::TrackEncoding::kSevenBit, 69},
  };
  ASSERT_EQ(kUsbTrackCodes.size(), std::size(cases));
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(int{c.code});
    const UsbTrackCode* found = FindUsbTrackCode(c.code);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->track, c.track);
    EXPECT_EQ(found->encoding, c.encoding);
    EXPECT_EQ(UsbTrackLimit(c.code), c.limit);
    EXPECT_TRUE(UsbTrackCodeFits(c.track, c.code));
    EXPECT_FALSE(UsbTrackCodeFits(c.track % 3 + 1, c.code));
  }
  // The network's own numbers and its single-record code are no USB codes.
  for (const std::uint8_t code : {std::uint8_t{7}, std::uint8_t{22}, std::uint8_t{36}, UsbTrackCodeOf(net::kTrackSingleRecord)}) {
    EXPECT_EQ(FindUsbTrackCode(code), nullptr) << int{code};
  }
}

}  // namespace
}  // namespace zk::usbcmd
