/*
 * Checks how result codes are built and sorted. Sense triples become either small positive
 * try-again values or negative sense errors that carry the triple. Each tested code must satisfy
 * at most one family predicate, and the constants and error builders must keep fixed numbers. The
 * transport sub-families and the net-library result constants are pinned as well.
 */
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/result_code.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zk {
namespace {

struct SenseCase {
  std::uint8_t key, asc, ascq;
  ResultCode expected;
};

// Sense errors are the negated sum of 0x01000000 and the key, ASC and ASCQ bytes packed high to
// low. For example, key 0x06 with ASC 0x28 and ASCQ 0x00 gives -0x01062800. Only the three exact
// not-ready triples 02/D3/00, 02/D4/00 and 02/D5/00 map to the positive values 2, 4 and 5.
TEST(ResultCodeTest, SenseDataMapsToTryAgainOrSenseError) {
  const SenseCase cases[] = {
      {0x06, 0x28, 0x00, -0x01062800},
      {0x06, 0x29, 0x00, -0x01062900},
      {0x02, 0xD3, 0x00, 2},
      {0x02, 0xD4, 0x00, 4},
      {0x02, 0xD5, 0x00, 5},
      // Only the exact not-ready triples are try-again values.
      {0x02, 0xD3, 0x01, -0x0102D301},
      {0x02, 0xD6, 0x00, -0x0102D600},
      {0x03, 0xD3, 0x00, -0x0103D300},
      // The key byte is taken whole, so a key above 0x0F stays in the value.
      {0xF0, 0x00, 0x00, -0x01F00000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.key) << "/" << int(c.asc) << "/"
                                    << int(c.ascq));
    const ResultCode code = ResultFromSense(c.key, c.asc, c.ascq);
    EXPECT_EQ(code, c.expected);
    // The sign decides which check applies. A negative code must unpack back to the same packed
    // triple through SenseOf, and a positive one must count as try-again.
    if (code < 0) {
      EXPECT_TRUE(IsSenseError(code));
      EXPECT_EQ(SenseOf(code), SenseValue(c.key, c.asc, c.ascq));
    } else {
      EXPECT_TRUE(IsTryAgain(code));
    }
  }
  EXPECT_EQ(kSenseUnitAttention2800, -0x01062800);
  EXPECT_EQ(kSenseUnitAttention2900, -0x01062900);
}

enum class Family { Success, TryAgain, Sense, Transport, Socket, NetLibrary, Library, Monitor, None };

// Runs every family predicate and counts the hits, failing the test when more than one matches. It
// returns the last family that matched, or None when no predicate accepts the code.
Family FamilyOf(ResultCode c) {
  int hits = 0;
  Family f = Family::None;
  const auto check = [&](bool in, Family fam) {
    if (in) {
      ++hits;
      f = fam;
    }
  };
  check(IsSuccess(c), Family::Success);
  check(IsTryAgain(c), Family::TryAgain);
  check(IsSenseError(c), Family::Sense);
  check(IsTransportError(c), Family::Transport);
  check(IsSocketError(c), Family::Socket);
  check(IsNetLibraryError(c), Family::NetLibrary);
  check(IsLibraryError(c), Family::Library);
  check(IsMonitorError(c), Family::Monitor);
  EXPECT_LE(hits, 1) << "code " << c << " is in more than one family";
  return f;
}

// 6, -1 and INT32_MIN belong to no family. A code just past the try-again values, or just below
// zero, is not silently claimed by a neighbouring range.
TEST(ResultCodeTest, EveryCodeIsInExactlyItsFamily) {
  const struct {
    ResultCode code;
    Family family;
  } cases[] = {
      {0, Family::Success},
      {1, Family::TryAgain},
      {3, Family::TryAgain},
      {5, Family::TryAgain},
      {6, Family::None},
      {SenseError(0x062800), Family::Sense},
      {kTransportAllocFailed, Family::Transport},
      {kTransportTimeout, Family::Transport},
      {kTransportManagerNotReady, Family::Transport},
      {kTransportEventFailed, Family::Transport},
      {TransportSrbStatusError(0x04), Family::Transport},
      {TransportHostStatusError(0x11), Family::Transport},
      {TransportTargetStatusError(0x18), Family::Transport},
      {SocketError(10061), Family::Socket},
      {NetLibraryError(5), Family::NetLibrary},
      {kLibraryInvalidArgument, Family::Library},
      {kLibraryNoPrinter, Family::Library},
      {kLibraryOutOfMemory, Family::Library},
      {kLibraryFirmwareFile, Family::Library},
      {MonitorError(0x3000), Family::Monitor},
      {-1, Family::None},
      {INT32_MIN, Family::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FamilyOf(c.code), c.family) << "code " << c.code;
  }
}

// Each family has its own high byte in the negated value: 0x02 transport, 0x03 socket, 0x04 net
// library, 0x09 library and 0x10 monitor. A socket number is added in decimal, so 10060 gives
// -(0x03000000 + 10060).
TEST(ResultCodeTest, ValuesAreTheDocumentedNumbers) {
  EXPECT_EQ(kTransportAllocFailed, -0x02000001);
  EXPECT_EQ(kTransportTimeout, -0x02000004);
  EXPECT_EQ(kTransportManagerNotReady, -0x02000006);
  EXPECT_EQ(kTransportEventFailed, -0x02000007);
  EXPECT_EQ(TransportSrbStatusError(4), -0x02010004);
  EXPECT_EQ(TransportHostStatusError(0x11), -0x02020011);
  EXPECT_EQ(TransportTargetStatusError(0x18), -0x02030018);
  EXPECT_EQ(kLibraryInvalidArgument, -0x09000001);
  EXPECT_EQ(kLibraryFirmwareFile, -0x09000004);
  EXPECT_EQ(SocketError(10060), -(0x03000000 + 10060));
  EXPECT_EQ(NetLibraryError(3), -0x04000003);
  EXPECT_EQ(MonitorError(0x3007), -0x10003007);
}

// SRB, host and target status errors carry the sub-bases 0x0201, 0x0202 and 0x0203. The plain
// transport constants fall under kTransportErrorBase.
TEST(ResultCodeTest, TransportSubFamilies) {
  EXPECT_EQ(TransportSubFamily(TransportSrbStatusError(2)), kTransportSrbStatusBase);
  EXPECT_EQ(TransportSubFamily(TransportHostStatusError(2)), kTransportHostStatusBase);
  EXPECT_EQ(TransportSubFamily(TransportTargetStatusError(2)), kTransportTargetStatusBase);
  EXPECT_EQ(TransportSubFamily(kTransportTimeout), kTransportErrorBase);
}

// The six failure results run -1 to -6 in the listed order. kNetDuplicateItem and kNetBufferFull
// reuse -1 and -2, so the number alone does not say which meaning applies.
TEST(NetResultTest, ValuesAreTheDocumentedNumbers) {
  const NetResult results[] = {kNetPrinterError, kNetSocketError, kNetConnectionClosed,
                               kNetWrongConnection, kNetTimeout, kNetMalformedReply};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(results[i], -(i + 1));
  EXPECT_EQ(kNetGo, 1);
  EXPECT_EQ(kNetWait, 2);
  EXPECT_EQ(kNetDuplicateItem, -1);
  EXPECT_EQ(kNetBufferFull, -2);
}

}  // namespace
}  // namespace zk
