// The printer manager: which printers it takes, their ids, the events its
// watch thread hands to clients, and the client requests.
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/printer_changes.h"
#include "platform/spooler/printer_levels.h"
#include "platform/spooler/spooler.h"
#include "portmon/runtime/client_messages.h"
#include "portmon/runtime/printer_manager.h"
#include "platform/win32/errors.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/service_setup.h"
#include "product/product_build.h"
#include "tests/support/printer_setup.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace msg = zk::rt::client;

// The listed drivers are joined by '|'. Driver C is left off the list so that tests can add
// printers the manager must pass over.
constexpr const WCHAR* kDrivers = u"Driver A|Driver B";

// One callback call: the first name given to RegisterWatchClient, the printer and job ids, and the
// flags that client was sent.
struct Event {
  std::u16string first;
  DWORD printerId;
  DWORD jobId;
  DWORD flags;
};

// What the watch thread told, awaited with a bound for a broken test.
class Events {
 public:
  // Has the shape of the watch thread's callback: `self` is the Events passed to StartWatching,
  // and the second string is ignored. Each call is appended under the lock and wakes any waiter.
  static void Callback(const WCHAR* first, const WCHAR*, DWORD id, DWORD job, DWORD flags, void* self) {
    auto& events = *static_cast<Events*>(self);
    std::lock_guard lock(events.mutex_);
    events.seen_.push_back({first, id, job, flags});
    events.changed_.notify_all();
  }
  // Waits at most 30 seconds for `count` events, then returns everything seen so far. A missing
  // event therefore shows up as a size mismatch rather than a hang, and more than `count` events
  // can come back.
  std::vector<Event> AwaitCount(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 30s, [&] { return seen_.size() >= count; });
    return seen_;
  }
  // Returns a copy taken under the lock without waiting, for checks made after the watch thread
  // has ended.
  std::vector<Event> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> seen_;
};

class ManagerTest : public zk::test::TempSysrootTest {
 protected:
  // Installs the printer with its driver on port ZK-710N Port1. An ASSERT inside this helper
  // returns only from the helper, so the calling test carries on after a failure.
  static void AddPrinter(const std::u16string& name, const std::u16string& driver) {
    zk::spooler::PrinterSetup setup;
    setup.name = name;
    setup.driver = driver;
    setup.port = u"ZK-710N Port1";
    ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  }
  // Writes the id as a 4-byte REG_DWORD under the current build's printer data key, where the
  // manager finds a stored id. Setting printer data needs the printer opened with full access.
  static void StoreId(const std::u16string& name, DWORD id) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &printer, &all));
    const std::u16string key(zk::product::CurrentBuild().runtime.printerDataKey);
    BYTE data[4];
    std::memcpy(data, &id, 4);
    ASSERT_EQ(SetPrinterDataExW(printer, key.c_str(), kCouPrinterIdValue, REG_DWORD, data, 4), ERROR_SUCCESS);
    ClosePrinter(printer);
  }
  // Builds Software\<kitName>\<serviceName> for the current build once, on the first call, and
  // keeps it in a function-local static.
  static const std::u16string& ProductKey() {
    const auto& names = zk::product::CurrentBuild().runtime;
    static const std::u16string path =
        u"Software\\" + std::u16string(names.kitName) + u"\\" + std::u16string(names.serviceName);
    return path;
  }
  // CouPMSetupRegistry runs first so that the product key exists to hold the value. Without this
  // call, as in WithoutAStoredNextId, no next id can be stored.
  static void SetNextId(DWORD value) {
    ASSERT_TRUE(CouPMSetupRegistry(TRUE, nullptr));
    ASSERT_TRUE(CouSetReigistryValue(HKEY_LOCAL_MACHINE, ProductKey().c_str(), kCouNextPrinterIdValue, value));
  }
  // Returns 0 when the read fails, and the EXPECT marks the test failed.
  static DWORD NextId() {
    DWORD value = 0;
    EXPECT_TRUE(CouGetReigistryValue(HKEY_LOCAL_MACHINE, ProductKey().c_str(), kCouNextPrinterIdValue, &value));
    return value;
  }
};

TEST_F(ManagerTest, TakesLocalPrintersOfTheListedDrivers) {
  AddPrinter(u"Card A", u"Driver A");
  AddPrinter(u"Card C", u"Driver C");
  ASSERT_EQ(zk::spooler::AddPrinterConnection(u"\\\\HOST\\Card X", u"Driver A"), ERROR_SUCCESS);
  COUPM_PrinterManager manager(kDrivers, nullptr, nullptr);
  // Only Card A counts. Card C has an unlisted driver, and the connection to \\HOST\Card X is not
  // a local printer even though its driver is listed. Lookup by name ignores case.
  EXPECT_EQ(manager.WatchedPrinterCount(), 1u);
  EXPECT_NE(manager.GetPrinterId(u"card a"), 0u);
  EXPECT_EQ(manager.GetPrinterId(u"Card C"), 0u);
  EXPECT_EQ(manager.GetPrinterId(u"\\\\HOST\\Card X"), 0u);
}

TEST_F(ManagerTest, NewPrintersTakeTheNextIdAndStoredIdsPushItOn) {
  struct Case {
    DWORD next;
    std::optional<DWORD> stored;
    DWORD id;
    DWORD nextAfter;
  };
  // Case {5, none, 5, 6}: the new printer takes 5 and the next id moves on to 6. Case {5, 12, 12,
  // 13}: the stored 12 is kept and pushes the next id past it to 13.
  for (const Case c : {Case{5, std::nullopt, 5, 6}, Case{5, 12, 12, 13}}) {
    zk::test::TempSysroot root;
    SetNextId(c.next);
    AddPrinter(u"Card A", u"Driver A");
    if (c.stored) StoreId(u"Card A", *c.stored);
    COUPM_PrinterManager manager(kDrivers, nullptr, nullptr);
    EXPECT_EQ(manager.GetPrinterId(u"Card A"), c.id);
    EXPECT_EQ(NextId(), c.nextAfter);
    WCHAR name[260];
    ASSERT_TRUE(manager.GetPrinterName(c.id, name, 260));
    EXPECT_EQ(std::u16string(name), u"Card A");
    // "Card A" needs 7 units including its terminator, so a capacity of 6 must fail.
    EXPECT_FALSE(manager.GetPrinterName(c.id, name, 6)) << "does not fit";
  }
}

TEST_F(ManagerTest, WithoutAStoredNextIdTwoPrintersStillGetTwoIds) {
  // No product key: the next id starts at 1 and cannot be stored.
  AddPrinter(u"Card A", u"Driver A");
  AddPrinter(u"Card B", u"Driver A");
  StoreId(u"Card B", 1);
  COUPM_PrinterManager manager(kDrivers, nullptr, nullptr);
  // Card B keeps its stored 1, so Card A has to get 2 and not a second 1.
  EXPECT_EQ(manager.GetPrinterId(u"Card B"), 1u);
  EXPECT_EQ(manager.GetPrinterId(u"Card A"), 2u);
}

TEST_F(ManagerTest, WatchClientsHearOfRenamesPausesJobsAndDeletions) {
  SetNextId(3);
  AddPrinter(u"Card A", u"Driver A");
  COUPM_PrinterManager manager(kDrivers, nullptr, nullptr);
  const DWORD id = manager.GetPrinterId(u"Card A");
  ASSERT_EQ(id, 3u);
  // A mask of 0xFFFFFFFF takes every event bit. "gone" is unregistered before watching starts, so
  // it must never hear anything.
  manager.RegisterWatchClient(u"all", u"one", 0xFFFFFFFF);
  manager.RegisterWatchClient(u"status", u"two", RTOU_PM_NOTIFY_PRINTER_STATUS_CHANGE);
  manager.RegisterWatchClient(u"gone", u"three", 0xFFFFFFFF);
  manager.UnregisterWatchClient(u"gone", u"three");
  Events events;
  ASSERT_TRUE(manager.StartWatching(Events::Callback, &events));
  // A second start is refused while the watch thread is running.
  EXPECT_FALSE(manager.StartWatching(Events::Callback, &events));

  ASSERT_EQ(zk::spooler::RenamePrinterNotified(u"Card A", u"Card B"), ERROR_SUCCESS);
  // The rename reaches two clients: "all" gets 0xC and "status" gets only 0x8, so each client
  // hears just the bits its mask holds. The printer keeps its id across the rename.
  auto seen = events.AwaitCount(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, u"all");
  EXPECT_EQ(seen[0].flags, 0xCu);
  EXPECT_EQ(seen[0].printerId, id);
  EXPECT_EQ(seen[1].first, u"status");
  EXPECT_EQ(seen[1].flags, 0x8u);
  EXPECT_EQ(manager.GetPrinterId(u"Card B"), id);

  ASSERT_EQ(zk::spooler::PausePrinterNotified(u"Card B", true), ERROR_SUCCESS);
  // A pause reaches both clients, which makes 4 events in all.
  seen = events.AwaitCount(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].flags, 0x8u);

  DWORD job = 0;
  ASSERT_EQ(zk::spooler::AddJobNotified(u"Card B", u"Member card", &job), ERROR_SUCCESS);
  // The new job's jobId must be the id the spooler returned when the job was added.
  seen = events.AwaitCount(5);
  ASSERT_EQ(seen.size(), 5u) << "the status client has no job bit";
  EXPECT_EQ(seen[4].first, u"all");
  EXPECT_EQ(seen[4].flags, RTOU_PM_NOTIFY_JOB_CREATE);
  EXPECT_EQ(seen[4].jobId, job);

  ASSERT_EQ(zk::spooler::DeletePrinterNotified(u"Card B"), ERROR_SUCCESS);
  seen = events.AwaitCount(6);
  // The deletion reaches only "all", and it carries the deleted printer's id.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[5].flags, RTOU_PM_NOTIFY_PRINTER_DELETE);
  EXPECT_EQ(seen[5].printerId, id);
  // Ending the watch drops every printer from the manager. A second EndWatching is refused.
  ASSERT_TRUE(manager.EndWatching());
  EXPECT_EQ(manager.GetPrinterId(u"Card B"), 0u);
  EXPECT_EQ(manager.WatchedPrinterCount(), 0u);
  seen = events.Seen();
  ASSERT_EQ(seen.size(), 7u) << "only the client whose mask has it hears of the shutdown";
  EXPECT_EQ(seen[6].first, u"all");
  EXPECT_EQ(seen[6].flags, OU_PM_EVENT_SHUTDOWN);
  EXPECT_FALSE(manager.EndWatching());
}

TEST_F(ManagerTest, APrinterAddedWithAListedDriverIsTakenAndAnnounced) {
  COUPM_PrinterManager manager(kDrivers, nullptr, nullptr);
  manager.RegisterWatchClient(u"add", u"one", RTOU_PM_NOTIFY_PRINTER_ADD);
  Events events;
  ASSERT_TRUE(manager.StartWatching(Events::Callback, &events));
  for (const std::u16string name : {u"Driver B", u"Driver C"}) {
    zk::spooler::DriverSetup driver;
    driver.name = name;
    ASSERT_EQ(zk::spooler::AddPrinterDriver(driver), ERROR_SUCCESS);
  }
  zk::spooler::PrinterSetup other;
  other.name = u"Card C";
  other.driver = u"Driver C";
  ASSERT_EQ(zk::spooler::AddPrinterNotified(other), ERROR_SUCCESS);
  zk::spooler::PrinterSetup listed = other;
  listed.name = u"Card B";
  listed.driver = u"Driver B";
  ASSERT_EQ(zk::spooler::AddPrinterNotified(listed), ERROR_SUCCESS);
  const auto seen = events.AwaitCount(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].flags, RTOU_PM_NOTIFY_PRINTER_ADD);
  EXPECT_EQ(seen[0].printerId, manager.GetPrinterId(u"Card B"));
  EXPECT_NE(seen[0].printerId, 0u);
  EXPECT_EQ(manager.GetPrinterId(u"Card C"), 0u);
}

TEST_F(ManagerTest, SeventyPrintersAreAllWatched) {
  // Builds names Card Aa through Card Cr: i / 26 picks A, B or C and i % 26 the lower-case letter,
  // so i = 69 gives Card Cr.
  for (int i = 0; i < 70; ++i) AddPrinter(u"Card " + std::u16string(1, u'A' + i / 26) + std::u16string(1, u'a' + i % 26), u"Driver A");
  COUPM_PrinterManager manager(kDrivers, nullptr, nullptr);
  ASSERT_EQ(manager.WatchedPrinterCount(), 70u);
  manager.RegisterWatchClient(u"all", u"one", 0xFFFF);
  Events events;
  ASSERT_TRUE(manager.StartWatching(Events::Callback, &events));
  // The last printer in name order: beyond any single wait's 64 handles.
  ASSERT_EQ(zk::spooler::PausePrinterNotified(u"Card Cr", true), ERROR_SUCCESS);
  // Card Aa is the first printer, so the two pauses cover both ends of the 70.
  ASSERT_EQ(zk::spooler::PausePrinterNotified(u"Card Aa", true), ERROR_SUCCESS);
  const auto seen = events.AwaitCount(2);
  ASSERT_EQ(seen.size(), 2u);
  // The two events can arrive in either order, so both lists of ids are sorted before comparing.
  std::vector<DWORD> ids{seen[0].printerId, seen[1].printerId};
  std::ranges::sort(ids);
  std::vector<DWORD> expected{manager.GetPrinterId(u"Card Cr"), manager.GetPrinterId(u"Card Aa")};
  std::ranges::sort(expected);
  EXPECT_EQ(ids, expected);
}

// One ProcessClientMsg call: the request bytes and the reply capacity, then whether the call is
// accepted and, if so, the result word and reply length expected.
struct RequestCase {
  const char* what;
  std::vector<BYTE> request;
  DWORD capacity;
  bool accepted;
  DWORD result;
  DWORD replyLength;
};

// Returns a zeroed request of `size` bytes with the type in its first 4 bytes, or in fewer when
// size is under 4 (size 3 copies only 3 bytes).
std::vector<BYTE> Request(DWORD type, std::size_t size) {
  std::vector<BYTE> r(size, 0);
  std::memcpy(r.data(), &type, std::min<std::size_t>(4, size));
  return r;
}

// A GetPrinterId request holds the type, then the UTF-16 name; Request has already zeroed the
// terminator's two bytes. For "Card A" that is 4 + 2 * 7 = 18 bytes.
std::vector<BYTE> NameRequest(const std::u16string& name) {
  auto r = Request(msg::kGetPrinterId, 4 + 2 * (name.size() + 1));
  std::memcpy(r.data() + 4, name.c_str(), 2 * name.size());
  return r;
}

TEST_F(ManagerTest, ClientRequestsAreCheckedByTypeLengthAndCapacity) {
  // With next id 4, Card A gets id 4, which is the id nameOf4 asks for.
  SetNextId(4);
  AddPrinter(u"Card A", u"Driver A");
  COUPM_PrinterManager manager(kDrivers, nullptr, nullptr);
  auto nameOf4 = Request(msg::kGetPrinterName, 8);
  // Byte 4 is the low byte of the id that follows the type and the rest stays zero, so this asks
  // for id 4, and nameOf9 asks for id 9.
  nameOf4[4] = 4;
  auto nameOf9 = Request(msg::kGetPrinterName, 8);
  nameOf9[4] = 9;
  // The pairs 559/560, 1044/1045 and 523/524 pin where acceptance changes for register, unregister
  // and name replies; 524 is the 4-byte result plus 260 UTF-16 units. An id reply needs 8 bytes,
  // the result and the id. A missing name or an unknown printer is still accepted but answers
  // kPrinterNotFound.
  const RequestCase cases[] = {
      {"id of a known name", NameRequest(u"card a"), 8, true, 0, 8},
      {"id of an unknown name", NameRequest(u"Card Z"), 8, true, zk::rt::kPrinterNotFound, 8},
      {"id with a short reply", NameRequest(u"Card A"), 7, false, 0, 0},
      {"id without a name", Request(msg::kGetPrinterId, 4), 8, true, zk::rt::kPrinterNotFound, 8},
      {"register 559", Request(msg::kRegisterWatch, 559), 4, false, 0, 0},
      {"register 560", Request(msg::kRegisterWatch, 560), 4, true, 0, 4},
      {"unregister 1044", Request(msg::kUnregisterWatch, 1044), 4, true, 0, 4},
      {"unregister 1045", Request(msg::kUnregisterWatch, 1045), 4, false, 0, 0},
      {"name of a known id", nameOf4, 524, true, 0, 524},
      {"name of an unknown id", nameOf9, 524, true, zk::rt::kPrinterNotFound, 524},
      {"name with a short reply", nameOf4, 523, false, 0, 0},
      {"unknown type", Request(9, 8), 600, false, 0, 0},
      {"shorter than a type", Request(1, 3), 600, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Eight guard bytes of 0xEE past the capacity catch any write beyond it. `length` starts at
    // 0xABCD so that a refusal can be shown to leave it alone.
    std::vector<BYTE> reply(c.capacity + 8, 0xEE);
    DWORD length = 0xABCD;
    std::vector<BYTE> request = c.request;
    const BOOL ok = manager.ProcessClientMsg(request.data(), static_cast<DWORD>(request.size()), reply.data(),
                                             c.capacity, &length);
    EXPECT_EQ(ok != FALSE, c.accepted);
    for (std::size_t i = c.capacity; i < reply.size(); ++i) ASSERT_EQ(reply[i], 0xEE) << "written past capacity";
    // A refused request must leave both the length and the first reply byte untouched.
    if (!c.accepted) {
      EXPECT_EQ(length, 0xABCDu);
      EXPECT_EQ(reply[0], 0xEE);
      continue;
    }
    EXPECT_EQ(length, c.replyLength);
    DWORD result = 0;
    std::memcpy(&result, reply.data(), 4);
    EXPECT_EQ(result, c.result);
  }
  // The table checks only the result and the length. These calls check the content: Card A's name
  // after the result word, an empty name for id 9, and id 4 for Card A.
  std::vector<BYTE> reply(524);
  DWORD length = 0;
  ASSERT_TRUE(manager.ProcessClientMsg(nameOf4.data(), 8, reply.data(), 524, &length));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reply.data() + 4)), u"Card A");
  ASSERT_TRUE(manager.ProcessClientMsg(nameOf9.data(), 8, reply.data(), 524, &length));
  EXPECT_EQ(reply[4], 0);
  EXPECT_EQ(reply[5], 0);
  auto idRequest = NameRequest(u"Card A");
  ASSERT_TRUE(manager.ProcessClientMsg(idRequest.data(), static_cast<DWORD>(idRequest.size()), reply.data(), 8, &length));
  EXPECT_EQ(reply[4], 4);
}

}  // namespace
