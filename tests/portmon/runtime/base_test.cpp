// The runtime's base services: error codes, heap, helpers, the long wait.
#include "platform/osversion/osversion.h"
#include "platform/sync/event.h"
#include "platform/sync/mutex.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>
#include <vector>

namespace {

using namespace zk::rt;

class RuntimeBaseTest : public zk::test::TempSysrootTest {};

// Runtime error codes are per thread: a fresh thread starts at kOk, another thread's code never
// reaches this one, and CouSetLastError leaves the Win32 last error as it was.
TEST_F(RuntimeBaseTest, ErrorCodesBelongToTheirThreadAndKeepTheWin32Error) {
  std::thread([] { EXPECT_EQ(RtouGetLastError(), kOk); }).join();
  SetLastError(ERROR_ACCESS_DENIED);
  CouSetLastError(kBadLength);
  std::thread other([] {
    CouSetLastError(kTimedOut);
    EXPECT_EQ(RtouGetLastError(), kTimedOut);
  });
  other.join();
  EXPECT_EQ(RtouGetLastError(), kBadLength);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // A failed check leaves its own code, not the 0xFFFF preset.
  EXPECT_EQ(RtouInitServerW(nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), kBadServerName);
  EXPECT_EQ(RtouGetCoreVersion(), 0x8010u);
}

extern "C" void* RtouPMInitServerW(...);
extern "C" void* RtouPMCloseEvent(...);
extern "C" void* RtouGetSockClientAddressW(...);

TEST_F(RuntimeBaseTest, StubsAnswerNotSupportedAndTheAddressStubsLeaveTheCode) {
  EXPECT_EQ(RtouPMInitServerW(u"x"), nullptr);
  EXPECT_EQ(RtouGetLastError(), kNotSupported);
  EXPECT_EQ(RtouPMCloseEvent(nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), kNotSupported);
  // Presetting kBadReply shows that the address stub keeps whatever code was already there instead
  // of writing kNotSupported like the other stubs.
  CouSetLastError(kBadReply);
  EXPECT_EQ(RtouGetSockClientAddressW(nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), kBadReply);
}

// Alloc starts a block at one reference. AddRef brings it to 2, Free to 1, AddRef to 2 again, and
// two Frees to 0, which frees it, so the last AddRef fails. A pointer the heap never gave out is
// refused by both calls.
TEST_F(RuntimeBaseTest, ABlockIsFreedByItsLastReferenceOnly) {
  OU_REFCOUNT_ALLOC_tag* heap = CouRefCountHeapInit();
  ASSERT_NE(heap, nullptr);
  void* block = CouRefCountHeapAlloc(heap, 16);
  void* other = CouRefCountHeapAlloc(heap, 16);
  int stranger = 0;
  EXPECT_FALSE(CouRefCountHeapFree(heap, &stranger));
  EXPECT_FALSE(CouRefCountHeapAddRef(heap, &stranger));
  EXPECT_TRUE(CouRefCountHeapAddRef(heap, block));
  EXPECT_TRUE(CouRefCountHeapFree(heap, block));
  EXPECT_TRUE(CouRefCountHeapAddRef(heap, block));  // still there
  EXPECT_TRUE(CouRefCountHeapFree(heap, block));
  EXPECT_TRUE(CouRefCountHeapFree(heap, block));
  EXPECT_FALSE(CouRefCountHeapAddRef(heap, block));  // gone
  EXPECT_TRUE(CouRefCountHeapFree(nullptr, other));
  EXPECT_TRUE(CouRefCountHeapDestroy(heap));  // frees `other` whatever its count
  EXPECT_TRUE(CouRefCountHeapDestroy(nullptr));
}

// Versions map to codes by major.minor. A minor the table lacks, such as 5.3, gives the same code
// as 5.1, and 6.1 and 10.0 share 40.
TEST_F(RuntimeBaseTest, OsVersionCodes) {
  struct Case {
    DWORD major, minor, code;
  };
  for (const Case& c : {Case{4, 0, 0}, Case{5, 0, 10}, Case{5, 1, 20}, Case{5, 2, 30}, Case{5, 3, 20},
                        Case{6, 1, 40}, Case{10, 0, 40}}) {
    zk::os::OsVersion v;
    v.major = c.major;
    v.minor = c.minor;
    ASSERT_TRUE(zk::os::SetOsVersion(v));
    EXPECT_EQ(CouGetOsVersion(), c.code) << c.major << "." << c.minor;
  }
}

// The computer-name check is case-insensitive, and a null or empty name counts as the local
// computer.
TEST_F(RuntimeBaseTest, HelpersNameTheModuleAndTheComputer) {
  ASSERT_TRUE(zk::system::SetComputerName(u"CARDHOST"));
  EXPECT_TRUE(CouIsLocalComputer(nullptr));
  EXPECT_TRUE(CouIsLocalComputer(u""));
  EXPECT_TRUE(CouIsLocalComputer(u"cardhost"));
  EXPECT_FALSE(CouIsLocalComputer(u"cardhost2"));

  WCHAR name[64] = {};
  ASSERT_TRUE(CouGetModuleName(name, 64));
  EXPECT_EQ(std::u16string(name), u"TKW10PM_RT64");
  ASSERT_TRUE(CouGetModuleDir(name, 64));
  EXPECT_EQ(std::u16string(name), u"C:\\Windows\\System32\\");
  // Five characters cannot hold the twelve-character module name and its terminator, so the call
  // fails.
  EXPECT_FALSE(CouGetModuleName(name, 5));

  WCHAR* wide = CouA2W("abc");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), u"abc");
  char* narrow = CouW2A(wide);
  EXPECT_STREQ(narrow, "abc");
  std::free(wide);
  std::free(narrow);

  OU_MSG_HEADER_tag request;
  CouInitMsgHeader(&request);
  EXPECT_TRUE(CouCheckMsgHeader(&request));
  // Flipping a single bit of an initialised header is enough to fail the check, which records
  // kBadHeader.
  request.bytes[688] ^= 1;
  EXPECT_FALSE(CouCheckMsgHeader(&request));
  EXPECT_EQ(RtouGetLastError(), kBadHeader);
  OU_SERVER_REGISTER_RESPONSE_tag answer;
  CouInitMsgResponseHeader(&answer);
  EXPECT_TRUE(CouCheckMsgResponseHeader(&answer));
  answer.bytes[4] = 0;
  EXPECT_FALSE(CouCheckMsgResponseHeader(&answer));
}

// Each handle from Events is kept in owned_ and closed when the test object is destroyed, whatever
// the test's outcome.
class LongWaitTest : public RuntimeBaseTest {
 protected:
  std::vector<HANDLE> Events(std::size_t count) {
    std::vector<HANDLE> events;
    for (std::size_t i = 0; i < count; ++i) events.push_back(CreateEventW(TRUE, FALSE));
    owned_.insert(owned_.end(), events.begin(), events.end());
    return events;
  }
  ~LongWaitTest() override {
    for (HANDLE h : owned_) CloseHandle(h);
  }
  std::vector<HANDLE> owned_;
};

// The count of 65 is above the 64 handles one Win32 wait accepts, so the call must wait across
// groups. The index it returns is the caller's own, so event 64 gives WAIT_OBJECT_0 + 64.
TEST_F(LongWaitTest, AnyOfSixtyFiveNamesTheCallersIndex) {
  auto events = Events(65);
  SetEvent(events[64]);
  EXPECT_EQ(CouWaitForMultipleObjects(65, events.data(), FALSE, INFINITE), WAIT_OBJECT_0 + 64);
  ResetEvent(events[64]);
  SetEvent(events[63]);
  EXPECT_EQ(CouWaitForMultipleObjects(65, events.data(), FALSE, 0), WAIT_OBJECT_0 + 63);
  ResetEvent(events[63]);
  // With every event reset and a zero timeout, no group has a signalled handle and the call
  // reports WAIT_TIMEOUT.
  EXPECT_EQ(CouWaitForMultipleObjects(65, events.data(), FALSE, 0), WAIT_TIMEOUT);
  SetEvent(events[2]);
  EXPECT_EQ(CouWaitForMultipleObjects(3, events.data(), FALSE, 0), WAIT_OBJECT_0 + 2);  // the plain wait
}

// A wait for all of them succeeds only when every group is signalled. While none is set, the zero
// timeout gives WAIT_TIMEOUT.
TEST_F(LongWaitTest, AllOfOneHundredThirtyTimesOutSucceedsAndReportsAnAbandonedMutexByItsIndex) {
  auto events = Events(129);
  EXPECT_EQ(CouWaitForMultipleObjects(129, events.data(), TRUE, 0), WAIT_TIMEOUT);
  for (HANDLE e : events) SetEvent(e);
  EXPECT_EQ(CouWaitForMultipleObjects(129, events.data(), TRUE, 0), WAIT_OBJECT_0);

  HANDLE mutex = CreateMutexW(FALSE);
  owned_.push_back(mutex);
  // The thread takes the mutex and ends without releasing it, which leaves the mutex abandoned for
  // the next waiter.
  HANDLE owner = CreateThread([mutex] { return WaitForSingleObject(mutex, INFINITE); });
  ASSERT_EQ(WaitForSingleObject(owner, INFINITE), WAIT_OBJECT_0);  // ended owning it
  CloseHandle(owner);
  std::vector<HANDLE> all(events.begin(), events.begin() + 100);
  all.push_back(mutex);  // index 100, in the second batch
  all.insert(all.end(), events.begin() + 100, events.end());
  ASSERT_EQ(all.size(), 130u);
  // The abandoned mutex is reported by its index in the caller's array, 100, and not by its
  // position inside its group.
  EXPECT_EQ(CouWaitForMultipleObjects(130, all.data(), TRUE, 0), WAIT_ABANDONED_0 + 100);
}

}  // namespace
