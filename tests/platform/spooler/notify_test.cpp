// Change notifications, the further information levels and the printer list.
#include "platform/spooler/printer_changes.h"
#include "platform/spooler/printer_levels.h"
#include "platform/spooler/printer_notify.h"
#include "platform/sync/wait.h"
#include "tests/platform/spooler/spooler_fixture.h"
#include "tests/support/printer_setup.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zk::spooler::testing {
namespace {

// What one FindNextPrinterChangeNotification call returned, copied out so it outlives the freed
// notify buffer: the change bits, the info flags, and each data entry with its text kept at the
// same index.
struct Fetched {
  DWORD changes = 0;
  DWORD flags = 0;
  std::vector<PRINTER_NOTIFY_INFO_DATA> data;
  std::vector<std::u16string> texts;  // per entry, empty for a DWORD entry
};

// Every test asks for the same fields, held in member arrays that types_ points into, so options_
// stays valid only while the fixture object lives.
class NotifyTest : public SpoolerTest {
 protected:
  // Printer name, driver name and status; job printer name and status.
  WORD printerFields_[3] = {PRINTER_NOTIFY_FIELD_PRINTER_NAME, PRINTER_NOTIFY_FIELD_DRIVER_NAME,
                            PRINTER_NOTIFY_FIELD_STATUS};
  WORD jobFields_[2] = {JOB_NOTIFY_FIELD_PRINTER_NAME, JOB_NOTIFY_FIELD_STATUS};
  // Each entry is the type, three reserved zeros, a field count and the fields; the counts 3 and 2
  // must match the arrays above, since that many WORDs are read from each.
  PRINTER_NOTIFY_OPTIONS_TYPE types_[2] = {{PRINTER_NOTIFY_TYPE, 0, 0, 0, 3, printerFields_},
                                           {JOB_NOTIFY_TYPE, 0, 0, 0, 2, jobFields_}};
  // Version 2, no flags and two types; a test that lowers Count to 1 asks for the printer fields
  // only, as the server test does.
  PRINTER_NOTIFY_OPTIONS options_{2, 0, 2, types_};

  // A zero timeout polls the handle's state without blocking, so an unsignalled handle gives false
  // at once.
  static bool Signalled(HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

  // Fetches the pending changes and their data, then frees the returned block; the options are
  // copied so a refresh flag set here never sticks to options_ for later calls.
  Fetched Next(HANDLE change, bool refresh = false) {
    Fetched f;
    PRINTER_NOTIFY_INFO* info = nullptr;
    PRINTER_NOTIFY_OPTIONS options = options_;
    if (refresh) options.Flags |= PRINTER_NOTIFY_OPTIONS_REFRESH;
    EXPECT_TRUE(FindNextPrinterChangeNotification(change, &f.changes, &options, &info));
    // A call may report change bits with no data block; the empty vectors then mean no entries.
    if (info == nullptr) return f;
    f.flags = info->Flags;
    // The entries start at aData inside the returned block, and Count of them follow one after
    // another.
    const auto* data = reinterpret_cast<const PRINTER_NOTIFY_INFO_DATA*>(
        reinterpret_cast<const BYTE*>(info) + offsetof(PRINTER_NOTIFY_INFO, aData));
    for (DWORD i = 0; i < info->Count; ++i) {
      f.data.push_back(data[i]);
      // Printer fields other than status, and the job's printer name, carry text in pBuf; both
      // status fields carry a DWORD in adwData instead. A field added to the option arrays must be
      // sorted into one of these two kinds here.
      const bool text = (data[i].Type == PRINTER_NOTIFY_TYPE && data[i].Field != PRINTER_NOTIFY_FIELD_STATUS) ||
                        (data[i].Type == JOB_NOTIFY_TYPE && data[i].Field == JOB_NOTIFY_FIELD_PRINTER_NAME);
      // The text is copied into a u16string now because pBuf lies inside info, which is freed
      // below.
      f.texts.push_back(text ? std::u16string(static_cast<const WCHAR*>(data[i].NotifyData.Data.pBuf)) : u"");
    }
    FreePrinterNotifyInfo(info);
    return f;
  }
};

// A pause, a new job, a rename and a delete each signal the handle and come back as exactly one
// change with its fields.
TEST_F(NotifyTest, PrinterChangesSignalAndCarryTheirFields) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card A")), ERROR_SUCCESS);
  HANDLE printer = Open(u"Card A", PRINTER_ALL_ACCESS);
  // The change mask is the same one the overflow test uses; options_ asks for three printer fields
  // and two job fields.
  HANDLE change = FindFirstPrinterChangeNotification(printer, 0xFF06, 0, &options_);
  ASSERT_NE(change, INVALID_HANDLE_VALUE);
  // Nothing has happened since the handle was made, so it starts unsignalled.
  EXPECT_FALSE(Signalled(change));

  ASSERT_EQ(PausePrinterNotified(u"Card A", true), ERROR_SUCCESS);
  ASSERT_TRUE(Signalled(change));
  // The pause yields the three printer fields in the order the options list them: name, driver
  // name, then status as a DWORD.
  Fetched paused = Next(change);
  EXPECT_EQ(paused.changes, PRINTER_CHANGE_SET_PRINTER);
  ASSERT_EQ(paused.data.size(), 3u);
  EXPECT_EQ(paused.texts[0], u"Card A");
  EXPECT_EQ(paused.texts[1], u"ZK Card Driver");
  EXPECT_EQ(paused.data[2].NotifyData.adwData[0], PRINTER_STATUS_PAUSED);
  EXPECT_FALSE(Signalled(change)) << "fetching resets the handle";

  DWORD job = 0;
  ASSERT_EQ(AddJobNotified(u"Card A", u"Member card", &job), ERROR_SUCCESS);
  // A new job brings only the two job fields, and the entry's Id is the job number AddJobNotified
  // returned.
  Fetched added = Next(change);
  EXPECT_EQ(added.changes, PRINTER_CHANGE_ADD_JOB);
  ASSERT_EQ(added.data.size(), 2u);
  EXPECT_EQ(added.data[0].Type, JOB_NOTIFY_TYPE);
  EXPECT_EQ(added.data[0].Id, job);
  EXPECT_EQ(added.texts[0], u"Card A");

  // The handle follows the renamed printer, and so does the notification.
  ASSERT_EQ(RenamePrinterNotified(u"Card A", u"Card B"), ERROR_SUCCESS);
  Fetched renamed = Next(change);
  EXPECT_EQ(renamed.changes, PRINTER_CHANGE_SET_PRINTER);
  EXPECT_EQ(renamed.texts[0], u"Card B");
  EXPECT_EQ(As<PRINTER_INFO_2W>(Level(printer, 2)).Status, PRINTER_STATUS_PAUSED) << "status moved with it";

  ASSERT_EQ(DeletePrinterNotified(u"Card B"), ERROR_SUCCESS);
  // Deleting the printer still reaches the open change handle, which is closed only afterwards.
  EXPECT_EQ(Next(change).changes, PRINTER_CHANGE_DELETE_PRINTER);
  EXPECT_TRUE(FindClosePrinterChangeNotification(change));
  ClosePrinter(printer);
}

// A handle opened with a null name is the server's, and it watches only printers being added and
// deleted.
TEST_F(NotifyTest, TheServerHearsOfAdditionsAndDeletionsOnly) {
  HANDLE server = nullptr;
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
  // Only the first type, the printer fields, is asked for, so each server entry set has three
  // items and no job fields.
  options_.Count = 1;
  HANDLE change = FindFirstPrinterChangeNotification(server, PRINTER_CHANGE_ADD_PRINTER | PRINTER_CHANGE_DELETE_PRINTER,
                                                     0, &options_);
  ASSERT_NE(change, INVALID_HANDLE_VALUE);
  DriverSetup driver;
  driver.name = *Printer(u"Card A").driver;
  // The driver goes in first, since a printer naming a driver the machine lacks is refused.
  ASSERT_EQ(AddPrinterDriver(driver), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinterNotified(Printer(u"Card A")), ERROR_SUCCESS);
  ASSERT_EQ(PausePrinterNotified(u"Card A", true), ERROR_SUCCESS);
  // The first fetch holds the addition; the pause after it adds no change bit, since the mask has
  // none for it.
  Fetched added = Next(change);
  EXPECT_EQ(added.changes, PRINTER_CHANGE_ADD_PRINTER);
  ASSERT_EQ(added.data.size(), 3u) << "the pause is no server change";
  EXPECT_EQ(added.texts[0], u"Card A");
  ASSERT_EQ(DeletePrinterNotified(u"Card A"), ERROR_SUCCESS);
  EXPECT_EQ(Next(change).changes, PRINTER_CHANGE_DELETE_PRINTER);
  FindClosePrinterChangeNotification(change);
  ClosePrinter(server);
}

TEST_F(NotifyTest, AnOverflowingQueueIsDiscardedAndARefreshGivesTheCurrentValues) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card A")), ERROR_SUCCESS);
  HANDLE printer = Open(u"Card A", PRINTER_ALL_ACCESS);
  HANDLE change = FindFirstPrinterChangeNotification(printer, 0xFF06, 0, &options_);
  // Each pause or resume queues the three printer fields, so limit/3 + 1 rounds queue more entries
  // than the limit holds; with a limit of 30, 11 rounds queue 33.
  for (std::size_t i = 0; i <= kNotifyQueueLimit / 3; ++i) {
    ASSERT_EQ(PausePrinterNotified(u"Card A", i % 2 == 0), ERROR_SUCCESS);
  }
  // Past the limit the queue is dropped: the fetch reports only the discarded flag and no entries.
  Fetched dropped = Next(change);
  EXPECT_EQ(dropped.flags, PRINTER_NOTIFY_INFO_DISCARDED);
  EXPECT_TRUE(dropped.data.empty());
  // A refresh fetch rebuilds all three fields from the printer's present state and comes without
  // the discarded flag.
  Fetched current = Next(change, true);
  EXPECT_EQ(current.flags, 0u);
  ASSERT_EQ(current.data.size(), 3u);
  EXPECT_EQ(current.data[2].NotifyData.adwData[0], PrinterStatus(u"Card A"));
  FindClosePrinterChangeNotification(change);
  ClosePrinter(printer);
}

// Reads every level from 1 to 9 through the size-probing helper, then checks a few fields,
// including that level 8 carries the whole device mode.
TEST_F(NotifyTest, EveryPrinterLevelReads) {
  auto setup = Printer(u"Card A");
  setup.devmode = std::vector<std::uint8_t>(220, 7);
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  ASSERT_EQ(PausePrinterNotified(u"Card A", true), ERROR_SUCCESS);
  HANDLE printer = Open(u"Card A", PRINTER_ACCESS_USE);
  for (DWORD level = 1; level <= 9; ++level) {
    SCOPED_TRACE(level);
    EXPECT_FALSE(Level(printer, level).empty());
  }
  EXPECT_EQ(std::u16string(As<PRINTER_INFO_1W>(Level(printer, 1)).pName), u"Card A");
  EXPECT_EQ(As<PRINTER_INFO_6>(Level(printer, 6)).dwStatus, PRINTER_STATUS_PAUSED);
  const auto level8 = Level(printer, 8);
  const DEVMODEW* devmode = As<PRINTER_INFO_8W>(level8).pDevMode;
  ASSERT_NE(devmode, nullptr);
  // Index 219 is the last of the 220 bytes, so the device mode was copied in full.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(devmode)[219], 7);
  DWORD needed = 0;
  // Level 10 is refused even on a size probe with no buffer.
  EXPECT_FALSE(GetPrinterW(printer, 10, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  ClosePrinter(printer);
}

// The job added before the handle was opened is counted in level 2 and can be read back through
// GetJobW.
TEST_F(NotifyTest, JobLevelTwoAndTheJobCount) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card A")), ERROR_SUCCESS);
  DWORD job = 0;
  ASSERT_EQ(AddJobNotified(u"Card A", u"Member card", &job), ERROR_SUCCESS);
  HANDLE printer = Open(u"Card A", PRINTER_ACCESS_USE);
  EXPECT_EQ(As<PRINTER_INFO_2W>(Level(printer, 2)).cJobs, 1u);
  DWORD needed = 0;
  // The first call only reports the size level 2 needs; the second fills a buffer of exactly that
  // size.
  EXPECT_FALSE(GetJobW(printer, job, 2, nullptr, 0, &needed));
  std::vector<BYTE> bytes(needed);
  ASSERT_TRUE(GetJobW(printer, job, 2, bytes.data(), needed, &needed));
  const auto info = As<JOB_INFO_2W>(bytes);
  EXPECT_EQ(info.JobId, job);
  EXPECT_EQ(std::u16string(info.pDocument), u"Member card");
  EXPECT_EQ(std::u16string(info.pDriverName), u"ZK Card Driver");
  ClosePrinter(printer);
}

TEST_F(NotifyTest, ThePrinterListHoldsPrintersAndConnections) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card A")), ERROR_SUCCESS);
  auto other = Printer(u"Card B");
  other.devmode = std::vector<std::uint8_t>(9, 1);  // pieces of the second printer stay aligned
  ASSERT_EQ(zk::test::AddPrinterAndDriver(other), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinterConnection(u"\\\\HOST\\Card C", u"ZK Card Driver"), ERROR_SUCCESS);
  DWORD needed = 0;
  DWORD count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  // A null buffer makes the first call report the size for all three entries at level 2.
  EXPECT_FALSE(EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count));
  ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> bytes(needed);
  ASSERT_TRUE(EnumPrintersW(flags, nullptr, 2, bytes.data(), needed, &needed, &count));
  // Two local printers and the connection, in the order checked below, with the connection last.
  ASSERT_EQ(count, 3u);
  const auto* infos = reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data());
  EXPECT_EQ(std::u16string(infos[0].pPrinterName), u"Card A");
  EXPECT_EQ(std::u16string(infos[1].pPrinterName), u"Card B");
  // The second printer's device mode starts on an 8-byte boundary even after the first printer's
  // pieces, and its byte 8 is the last of its nine.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(infos[1].pDevMode) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(infos[1].pDevMode)[8], 1);
  EXPECT_EQ(std::u16string(infos[2].pPrinterName), u"\\\\HOST\\Card C");
  EXPECT_EQ(std::u16string(infos[2].pDriverName), u"ZK Card Driver");
  // Every name lies after the three fixed records, so the array of records comes first and the
  // strings behind it.
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_GE(reinterpret_cast<const BYTE*>(infos[i].pPrinterName), bytes.data() + 3 * sizeof(PRINTER_INFO_2W));
  }
  // The same buffer, now large enough, serves a local-only call, which leaves the connection out.
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, bytes.data(), needed, &needed, &count));
  EXPECT_EQ(count, 2u);
}

TEST_F(NotifyTest, PrinterDataUnderAKeyOfItsOwn) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card A")), ERROR_SUCCESS);
  HANDLE printer = Open(u"Card A", PRINTER_ALL_ACCESS);
  const BYTE seven[4] = {7, 0, 0, 0};
  // A DWORD of 7 in little-endian bytes, written under a key of its own rather than the default
  // data key.
  ASSERT_EQ(SetPrinterDataExW(printer, u"OptionKey", u"PrinterID", REG_DWORD, seven, 4), ERROR_SUCCESS);
  DWORD type = 0;
  BYTE data[4] = {};
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataExW(printer, u"OptionKey", u"PrinterID", &type, data, 4, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(data[0], 7);
  // The plain call reads the driver data key, where this value was never written.
  EXPECT_EQ(GetPrinterDataW(printer, u"PrinterID", &type, data, 4, &needed), ERROR_FILE_NOT_FOUND)
      << "another key than the driver's data";
  // An empty key name is refused rather than read as the default key.
  EXPECT_EQ(GetPrinterDataExW(printer, u"", u"PrinterID", &type, data, 4, &needed), ERROR_INVALID_PARAMETER);
  HANDLE reader = Open(u"Card A", PRINTER_ACCESS_USE);
  // A handle opened for use only is refused the write to keyed data.
  EXPECT_EQ(SetPrinterDataExW(reader, u"OptionKey", u"PrinterID", REG_DWORD, seven, 4), ERROR_ACCESS_DENIED);
  ClosePrinter(reader);
  ClosePrinter(printer);
}

}  // namespace
}  // namespace zk::spooler::testing
