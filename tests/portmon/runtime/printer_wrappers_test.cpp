// The printer and job wrappers, the portable struct, the value names and the
// notify clients.
#include "platform/registry/registry.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/printer_changes.h"
#include "platform/spooler/spooler.h"
#include "portmon/runtime/printer_manager.h"
#include "portmon/runtime/printer_wrappers.h"
#include "platform/win32/errors.h"
#include "portmon/runtime/result_codes.h"
#include "tests/support/printer_setup.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The printer data key under which the wrappers keep the printer id; passing nullptr in its place
// makes the id read 0.
constexpr const WCHAR* kDataKey = u"OptionKey";

// Each test starts with Card A installed with its driver on port ZK-710N Port1.
class WrapperTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    zk::spooler::PrinterSetup setup;
    setup.name = u"Card A";
    setup.driver = u"ZK Card Driver";
    setup.port = u"ZK-710N Port1";
    ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  }
};

TEST_F(WrapperTest, ThePrinterIdIsStoredOnceAndReadBack) {
  {
    // The first wrapper finds no stored id and stores the 7 it is given.
    COUPM_Printer first(u"Card A", PRINTER_ALL_ACCESS, kDataKey, 7);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.GetId(), 7u);
  }
  // The stored 7 wins over the 9 offered here.
  COUPM_Printer second(u"Card A", PRINTER_ALL_ACCESS, kDataKey, 9);
  EXPECT_EQ(second.GetId(), 7u);
  // Without a key no id is read or stored, but the printer still opens and the wrapper is valid.
  COUPM_Printer noKey(u"Card A", PRINTER_ALL_ACCESS, nullptr, 9);
  EXPECT_EQ(noKey.GetId(), 0u);
  EXPECT_TRUE(noKey.isValid());
  // Reading may do with use access; storing the id needs administration.
  COUPM_Printer reader(u"Card A", PRINTER_ACCESS_USE, kDataKey, 9);
  EXPECT_EQ(reader.GetId(), kCouBadPrinterId);
  EXPECT_FALSE(reader.isValid());
  // A printer that cannot be opened answers 0 or nullptr from every getter instead of failing.
  COUPM_Printer missing(u"No Such Card", PRINTER_ALL_ACCESS, kDataKey, 9);
  EXPECT_FALSE(missing.isValid());
  EXPECT_EQ(missing.GetId(), 0u);
  EXPECT_EQ(missing.GetPrinterInfo2(nullptr), nullptr);
  EXPECT_EQ(missing.GetName(), nullptr);
  EXPECT_EQ(missing.GetJobCount(), 0);
}

TEST_F(WrapperTest, EachReadIsFreshAndTheNameIsCached) {
  COUPM_Printer printer(u"Card A", PRINTER_ALL_ACCESS, kDataKey, 1);
  DWORD size = 0;
  // The size is larger than the struct because the spooler returns the strings after it in the
  // same buffer.
  const PRINTER_INFO_2W* first = printer.GetPrinterInfo2(&size);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(size, sizeof(PRINTER_INFO_2W));
  EXPECT_EQ(first->Status, 0u);
  ASSERT_EQ(zk::spooler::PausePrinterNotified(u"Card A", true), ERROR_SUCCESS);
  // Read again after the pause: each GetPrinterInfo call asks the spooler afresh, so the new
  // status shows up.
  const PRINTER_INFO_2W* second = printer.GetPrinterInfo2(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Status, zk::spooler::PRINTER_STATUS_PAUSED);
  EXPECT_NE(printer.GetPrinterInfo1(nullptr), nullptr);
  EXPECT_NE(printer.GetPrinterInfo3(nullptr), nullptr);
  EXPECT_NE(printer.GetPrinterInfo4(nullptr), nullptr);
  EXPECT_NE(printer.GetPrinterInfo5(nullptr), nullptr);
  ASSERT_NE(printer.GetPrinterInfo6(nullptr), nullptr);
  EXPECT_EQ(printer.GetPrinterInfo6(nullptr)->dwStatus, zk::spooler::PRINTER_STATUS_PAUSED);
  EXPECT_NE(printer.GetPrinterInfo7(nullptr), nullptr);
  EXPECT_NE(printer.GetPrinterInfo8(nullptr), nullptr);
  EXPECT_NE(printer.GetPrinterInfo9(nullptr), nullptr);

  // After the rename, GetCachedName still holds the old name until GetName reads the new one and
  // replaces it.
  ASSERT_EQ(zk::spooler::RenamePrinterNotified(u"Card A", u"Card B"), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(printer.GetCachedName()), u"Card A");
  EXPECT_EQ(std::u16string(printer.GetName()), u"Card B");
  EXPECT_EQ(std::u16string(printer.GetCachedName()), u"Card B");

  DWORD job = 0;
  ASSERT_EQ(zk::spooler::AddJobNotified(u"Card B", u"Member card", &job), ERROR_SUCCESS);
  EXPECT_EQ(printer.GetJobCount(), 1);
  // Builds a job wrapper from the printer and the spooler's job id; an id with no job, job + 100,
  // gives nullptr.
  COUPM_PrintJob printJob(printer, job);
  const JOB_INFO_1W* one = printJob.GetJobInfo1(nullptr);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(std::u16string(one->pDocument), u"Member card");
  const JOB_INFO_2W* two = printJob.GetJobInfo2(nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->JobId, job);
  COUPM_PrintJob unknown(printer, job + 100);
  EXPECT_EQ(unknown.GetJobInfo1(nullptr), nullptr);
}

TEST_F(WrapperTest, ANotifierTurnsAJobIntoAnEventRecord) {
  COUPM_PrinterNotifier notifier(u"Card A");
  ASSERT_TRUE(notifier.isValid());
  DWORD job = 0;
  ASSERT_EQ(zk::spooler::AddJobNotified(u"Card A", u"Member card", &job), ERROR_SUCCESS);
  COU_PortableStruct items;
  // NextEvent fills the portable struct with the keyed items of the next change. BuildEventStruct
  // turns those items into one record, which is freed together with the items through
  // FreeEventStruct.
  ASSERT_TRUE(notifier.NextEvent(items));
  OU_PM_PRINTER_NOTIFY_tag* event = COUPM_PrinterNotifier::BuildEventStruct(items);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->change, PRINTER_CHANGE_ADD_JOB);
  EXPECT_EQ(event->jobId, job);
  ASSERT_NE(event->printerName, nullptr);
  EXPECT_EQ(std::u16string(event->printerName), u"Card A");
  EXPECT_EQ(event->jobStatus, 0u);
  COUPM_PrinterNotifier::FreeEventStruct(items, event);
  COUPM_PrinterNotifier missing(u"No Such Card");
  EXPECT_FALSE(missing.isValid());
  EXPECT_FALSE(missing.NextEvent(items));
}

TEST(PortableStruct, GrowsOnlyWhenAnItemDoesNotFit) {
  COU_PortableStruct text;
  // Each item costs a 12-byte header plus its data: 20 letters and a terminator make 42 bytes, so
  // 54 in all, well inside the starting 10240.
  ASSERT_TRUE(text.Append(0x10000001, u"ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(text.Length(), 12u + 42u);
  EXPECT_EQ(text.Capacity(), 10240u);
  COU_PortableStruct binary;
  const std::string big(30000, 'x');
  // 30012 bytes do not fit in 10240, so the buffer grows to twice what the item needs, 60024. The
  // 16-byte DWORD item that follows then fits without growing.
  ASSERT_TRUE(binary.Append(0x20000009, big.data(), 30000));
  EXPECT_EQ(binary.Capacity(), 2u * (30000u + 12u));
  ASSERT_TRUE(binary.Append(1, DWORD{5}));
  EXPECT_EQ(binary.Capacity(), 2u * (30000u + 12u));
  // The move takes the whole buffer, 30012 + 16 bytes, and leaves the source empty.
  COU_PortableStruct moved(std::move(binary));
  EXPECT_EQ(moved.Length(), 30012u + 16u);
  EXPECT_EQ(binary.Length(), 0u);  // NOLINT: a moved-from struct is empty
}

TEST(PortableStruct, TheFixedRecordHoldsTheLaterOfTwoNamesAndBothTexts) {
  COU_PortableStruct items;
  // Two items name the printer, one as printer field 1 and one as job field 0, and the later one
  // becomes printerName.
  items.Append(kCouKeyChange, DWORD{PRINTER_CHANGE_SET_PRINTER});
  items.Append(kCouKeyPrinterField + 1, u"Printer name");
  items.Append(kCouKeyJobField + 0, u"Job printer");
  // Printer field 18 lands in printerStatus, 7 in devmode and 5 in comment. No user name item is
  // added, so userName stays nullptr.
  items.Append(kCouKeyPrinterField + 18, DWORD{8});
  const BYTE devmode[3] = {1, 2, 3};
  items.Append(kCouKeyPrinterField + 7, devmode, 3);
  items.Append(0x12345678, u"no row");  // skipped, but its place is taken
  items.Append(kCouKeyPrinterField + 5, u"Comment");
  OU_PM_PRINTER_NOTIFY_tag* record = COUPM_PrinterNotifier::BuildEventStruct(items);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->change, PRINTER_CHANGE_SET_PRINTER);
  EXPECT_EQ(std::u16string(record->printerName), u"Job printer");
  const auto* base = reinterpret_cast<const BYTE*>(record) + sizeof(OU_PM_PRINTER_NOTIFY_tag);
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(base)), u"Printer name") << "the first text is kept";
  EXPECT_EQ(record->printerStatus, 8u);
  ASSERT_NE(record->devmode, nullptr);
  EXPECT_EQ(record->devmode[2], 3);
  EXPECT_EQ(std::u16string(record->comment), u"Comment");
  EXPECT_EQ(record->userName, nullptr);
  // A record built from items alone is freed with FreeStaticStruct.
  COU_PortableStruct::FreeStaticStruct(record);
}

// A value-name table, whether it is read as flags or as an enum, the value, and the text expected.
struct NameCase {
  const OU_KEY_STR_tag* table;
  bool flags;
  DWORD value;
  std::u16string expected;
};

TEST(ValueNames, NameFlagsAndValues) {
  // Flag names are joined with " | " and a value of zero gives an empty string; an enum value with
  // no row gives "<unknown>".
  const NameCase cases[] = {
      {keystrOptUIEventFlags, true, 0x0105,
       u"RTOU_PM_NOTIFY_PRINTER_ADD | RTOU_PM_NOTIFY_PRINTER_RENAME | RTOU_PM_NOTIFY_JOB_CREATE"},
      {keystrOptUIEventFlags, true, 0, u""},
      {keystrJobInfo1Priority, false, 1, u"MIN_PRIORITY"},
      {keystrJobInfo1Priority, false, 5, u"<unknown>"},
      {keystrJobInfo1Priority, false, 0, u"NO_PRIORITY"},
      // The first row has the end row's value; the table's length still holds.
      {keystrDevmode_dmPrintQuality, false, 0xFFFFFFFF, u"DMRES_DRAFT"},
      {keystrDevmode_dmPrintQuality, false, static_cast<DWORD>(-4), u"DMRES_HIGH"},
      {keystrDevmode_dmPaperSize, false, 118, u"DMPAPER_PENV_10_ROTATED"},
      {keystrDevmode_dmPaperSize, false, 48, u"DMPAPER_RESERVED_48"},
      {keystrDevmode_dmDisplayOrientation, false, 0, u"<unknown>"},
      {keystrPrinterChange, true, PRINTER_CHANGE_DELETE_PRINTER | PRINTER_CHANGE_TIMEOUT,
       u"PRINTER_CHANGE_DELETE_PRINTER | PRINTER_CHANGE_TIMEOUT"},
      {keystrPrinterInfo6dwStatus, true, 0x1, u"PRINTER_STATUS_PAUSED"},
  };
  for (const auto& c : cases) {
    WCHAR out[256];
    if (c.flags) {
      CouFlagsValueToString(c.table, c.value, out, 256);
    } else {
      CouEnumValueToString(c.table, c.value, out, 256);
    }
    EXPECT_EQ(std::u16string(out), c.expected) << c.value;
  }
  WCHAR small[8];
  // A capacity of 8 keeps 7 characters plus the terminator, which cuts the first name short.
  CouFlagsValueToString(keystrOptUIEventFlags, 0x3, small, 8);
  EXPECT_EQ(std::u16string(small), u"RTOU_PM") << "never past the capacity";
  // The table sizes are pinned: 119 rows for paper sizes and 29 for dmFields.
  EXPECT_EQ(std::size(keystrDevmode_dmPaperSize), 119u);
  EXPECT_EQ(std::size(keystrDevmode_dmFields), 29u);
}

TEST(NotifyClient, RegistrationIsRefusedAndUnknownClientsAreNamed) {
  // Initialize sets up the single instance reached through sm_pThis, and Destroy at the end clears
  // it back to nullptr.
  ASSERT_TRUE(COUPM_NotifyClient::Initialize());
  COUPM_NotifyClient* clients = COUPM_NotifyClient::sm_pThis;
  // Registration is refused, and the reason is read through RtouGetLastError.
  EXPECT_EQ(clients->Register(u"Card A", 0xFFFF, TRUE), nullptr);
  EXPECT_EQ(RtouGetLastError(), zk::rt::kNotSupported);
  DWORD flags = 0;
  // An unknown handle, and a null handle passed to Unregister, each fail with
  // kUnknownNotifyClient.
  EXPECT_FALSE(clients->GetEventInfo(reinterpret_cast<HANDLE>(0x40), &flags, nullptr, nullptr));
  EXPECT_EQ(RtouGetLastError(), zk::rt::kUnknownNotifyClient);
  EXPECT_FALSE(clients->Unregister(nullptr));
  EXPECT_EQ(RtouGetLastError(), zk::rt::kUnknownNotifyClient);
  COUPM_NotifyClient::Destroy();
  EXPECT_EQ(COUPM_NotifyClient::sm_pThis, nullptr);
}

}  // namespace
