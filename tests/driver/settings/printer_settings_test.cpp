// GetDriverSettings and its helpers through the spooler stand-in: what is
// read from the printer, what is written back, what is broadcast.
#include <gtest/gtest.h>

#include "driver/settings/printer_query.h"
#include "driver/settings/printer_settings.h"
#include "driver/settings/windows_version.h"
#include "platform/osversion/osversion.h"
#include "platform/windows/broadcast.h"
#include "spooler_fixture.h"
#include "tests/support/printer_setup.h"

namespace zk::settings {
namespace {

using test::kCardPrinter;
using test::OpenPrinter;

// Drives GetDriverSettings against the spooler fixture, whose broadcasts and printer data the
// tests read back after each call.
class GetDriverSettingsSpoolerTest : public test::SpoolerSettingsTest {
 protected:
  // GetDriverSettings into a fresh output of `size` bytes.
  static std::vector<std::uint8_t> Run(HANDLE printer, DWORD flags,
                                       const std::optional<std::vector<std::uint8_t>>& in = std::nullopt,
                                       std::size_t size = kDriverSettingsRecordSize, DWORD* result = nullptr,
                                       PrinterName name = kCardPrinter) {
    // The output is prefilled with 0xEE so that any byte the call leaves alone stays visible to
    // the checks.
    std::vector<std::uint8_t> out(size, 0xEE);
    const DWORD r = GetDriverSettings(std::span<std::uint8_t>(out), test::View(in), printer, name, flags, false);
    if (result) *result = r;
    return out;
  }
  // The expected result whenever stored data is rejected: the name's default record with the
  // device-mode signature set, encoded whole.
  static std::vector<std::uint8_t> DefaultsWithSignature(PrinterName name = kCardPrinter) {
    auto record = test::DefaultRecord(name);
    record->devmode.signature = kDevmodeSignature;
    return EncodeDriverSettingsRecord(*record);
  }
};

// Flags 0 only reports the record size: the handle and name need not be valid, an 8-byte output
// keeps its 0xEE fill, and nothing is broadcast.
TEST_F(GetDriverSettingsSpoolerTest, FlagsZeroAnswerTheSizeWithoutTouchingThePrinter) {
  // Not even a printer: a stale handle and no name.
  EXPECT_EQ(GetDriverSettings(std::nullopt, std::nullopt, reinterpret_cast<HANDLE>(0x7FF0), std::nullopt, 0, false),
            kDriverSettingsRecordSize);
  AddEditedPrinter();
  OpenPrinter printer(kCardPrinter);
  DWORD result = 0;
  EXPECT_EQ(Run(printer.Get(), 0, std::nullopt, 8, &result), std::vector<std::uint8_t>(8, 0xEE));
  EXPECT_EQ(result, kDriverSettingsRecordSize);
  EXPECT_TRUE(windows::RecordedBroadcasts().empty());
}

TEST_F(GetDriverSettingsSpoolerTest, EachFlag) {
  AddEditedPrinter();
  const auto stored = EncodeDriverSettingsRecord(*EditedRecord());
  // A foreign device mode that flags only the orientation field, set to portrait (1), so the cases
  // can show whether input was merged.
  auto portrait = test::ForeignDevmode(220, 0, DM_ORIENTATION);
  test::PutI16(portrait, dm::kOrientation, 1);
  OpenPrinter printer(kCardPrinter);

  struct Case {
    const char* what;
    DWORD flags;
    bool withInput;
    std::size_t bytesWritten;  // of the output, from its start
    DWORD orientation;         // of DriverOptions in what was written
  };
  // The stored record has orientation 2, and only a merge flag (DM_MODIFY or GDS_MERGE) given with
  // input brings in the input's 1. DM_COPY writes just the device-mode part and GDS_COPY_RECORD
  // the whole record, while DM_MODIFY alone writes nothing yet still returns 1.
  const Case cases[] = {
      {"DM_COPY", DM_COPY, false, kPrivateDevmodeSize, 2},
      {"DM_COPY without merge flag ignores the input", DM_COPY, true, kPrivateDevmodeSize, 2},
      {"DM_COPY|DM_MODIFY", DM_COPY | DM_MODIFY, true, kPrivateDevmodeSize, 1},
      {"GDS_COPY_RECORD", GDS_COPY_RECORD, false, kDriverSettingsRecordSize, 2},
      {"GDS_COPY_RECORD|GDS_MERGE", GDS_COPY_RECORD | GDS_MERGE, true, kDriverSettingsRecordSize, 1},
      {"DM_MODIFY alone copies nothing", DM_MODIFY, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD result = 0;
    const auto out = Run(printer.Get(), c.flags, c.withInput ? std::optional(portrait) : std::nullopt,
                         kDriverSettingsRecordSize, &result);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(c.bytesWritten), out.end()),
              std::vector<std::uint8_t>(kDriverSettingsRecordSize - c.bytesWritten, 0xEE))
        << "nothing written past the copy";
    if (c.bytesWritten == 0) continue;
    const auto devmode = test::DecodeDevmode(out);
    EXPECT_EQ(devmode->options.orientation, c.orientation);
    EXPECT_EQ(devmode->front.printMode, 19) << "the printer's stored settings";
    // A whole-record copy carries the stored value unchanged after the device-mode part, even when
    // the device mode was merged.
    if (c.bytesWritten == kDriverSettingsRecordSize) {
      EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + kPrivateDevmodeSize, out.end()),
                std::vector<std::uint8_t>(stored.begin() + kPrivateDevmodeSize, stored.end()))
          << "the stored value";
    }
  }
  EXPECT_TRUE(windows::RecordedBroadcasts().empty()) << "no DM_UPDATE, no broadcast";
}

TEST_F(GetDriverSettingsSpoolerTest, AStoredValueOfAnotherSizeGivesTheDefaultsDeviceModeIncluded) {
  const auto stored = test::StoredPrinter::From(*EditedRecord());
  // A stored value resized to 159 or 161 bytes, padded with 0x33, is rejected, and the otherwise
  // valid stored device mode is discarded with it.
  for (const std::size_t size : {159u, 161u}) {
    SCOPED_TRACE(size);
    auto value = *stored.value;
    value.resize(size, 0x33);
    AddCardPrinter(stored.devmode, value);
    {
      OpenPrinter printer(kCardPrinter);
      EXPECT_EQ(Run(printer.Get(), GDS_COPY_RECORD), DefaultsWithSignature());
    }
    // Deleting the printer lets the next size start from a fresh add.
    ASSERT_EQ(spooler::DeletePrinter(kCardPrinter), ERROR_SUCCESS);
  }
}

TEST_F(GetDriverSettingsSpoolerTest, AStoredDeviceModeShorterThanItClaimsGivesTheDefaults) {
  auto stored = test::StoredPrinter::From(*EditedRecord());
  stored.devmode->resize(23000);  // the header still claims 23,284 bytes
  AddCardPrinter(stored.devmode, stored.value);
  OpenPrinter printer(kCardPrinter);
  EXPECT_EQ(Run(printer.Get(), GDS_COPY_RECORD), DefaultsWithSignature());
}

TEST_F(GetDriverSettingsSpoolerTest, UpdateWritesTheValueAndBroadcastsOnce) {
  // A stored device mode but no value: the defaults, whose value is written.
  AddCardPrinter(test::StoredPrinter::From(*EditedRecord()).devmode);
  ASSERT_EQ(Data(kCardPrinter, u"Private DevMode"), std::nullopt);
  {
    OpenPrinter printer(kCardPrinter, PRINTER_ALL_ACCESS);
    DWORD result = 0;
    // DM_UPDATE with a zero-size output still returns 1; the write succeeds here because the
    // handle has all access.
    Run(printer.Get(), DM_UPDATE, std::nullopt, 0, &result);
    EXPECT_EQ(result, 1u);
  }
  const auto defaults = DefaultsWithSignature();
  // The written value is the bytes of the defaults that follow the device-mode part.
  EXPECT_EQ(Data(kCardPrinter, u"Private DevMode"),
            std::vector<std::uint8_t>(defaults.begin() + kPrivateDevmodeSize, defaults.end()));
  // Exactly one WM_DEVMODECHANGE goes out, carrying the printer name and SMTO_ABORTIFHUNG.
  const std::vector<windows::Broadcast> expected = {
      {WM_DEVMODECHANGE, 0, std::u16string(kCardPrinter), 0, SMTO_ABORTIFHUNG, 300}};
  EXPECT_EQ(windows::RecordedBroadcasts(), expected);
}

// A use-only handle makes the spooler refuse the value write, but the call still returns 1 and the
// device-mode change is still broadcast once.
TEST_F(GetDriverSettingsSpoolerTest, ARefusedWriteIsNotReportedAndTheBroadcastStillGoes) {
  AddCardPrinter();
  {
    OpenPrinter printer(kCardPrinter, PRINTER_ACCESS_USE);
    DWORD result = 0;
    Run(printer.Get(), DM_UPDATE | DM_COPY, std::nullopt, kPrivateDevmodeSize, &result);
    EXPECT_EQ(result, 1u);
  }
  EXPECT_EQ(Data(kCardPrinter, u"Private DevMode"), std::nullopt) << "the spooler refused the write";
  ASSERT_EQ(windows::RecordedBroadcasts().size(), 1u);
  EXPECT_EQ(windows::RecordedBroadcasts()[0].text, std::u16string(kCardPrinter));
}

// The stored record was built for "Other Printer"; whether GetDriverSettings takes it depends on
// the reported OS version.
TEST_F(GetDriverSettingsSpoolerTest, AnotherPrintersStoredRecordCountsOnlyBeforeVista) {
  const auto other = test::StoredPrinter::From(*EditedRecord(u"Other Printer"));
  AddCardPrinter(other.devmode, other.value);
  struct Case {
    os::OsVersion version;
    bool taken;
  };
  // Version 5.1 ignores the other printer's record and gives printMode 3, while 6.0 takes it and
  // gives the edited printMode 19.
  const Case cases[] = {
      {{5, 1, 2600, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION}, false},
      {{6, 0, 6002, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION}, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(os::SetOsVersion(c.version));
    OpenPrinter printer(kCardPrinter);
    const auto devmode = test::DecodeDevmode(Run(printer.Get(), DM_COPY, std::nullopt, kPrivateDevmodeSize));
    EXPECT_EQ(devmode->front.printMode, c.taken ? 19 : 3) << c.version.major << "." << c.version.minor;
  }
}

TEST(WindowsVersionSysrootTest, TheSysrootsVersionGivesTheCode) {
  struct Case {
    os::OsVersion version;
    int code;
  };
  const Case cases[] = {
      {{6, 2, 9200, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION}, 207},
      {{6, 3, 9600, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION}, 207},
      {{6, 2, 9200, VER_PLATFORM_WIN32_NT, 0}, -1},
      {{6, 1, 7601, VER_PLATFORM_WIN32_NT, VER_NT_SERVER}, 206},
      {{5, 0, 2195, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION}, 103},
      {{5, 1, 2600, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION}, 104},
  };
  zk::test::TempSysroot sysroot;
  EXPECT_EQ(CurrentWindowsVersionCode(), 207) << "a new sysroot";
  for (const Case& c : cases) {
    ASSERT_TRUE(os::SetOsVersion(c.version));
    EXPECT_EQ(CurrentWindowsVersionCode(), c.code) << c.version.major << "." << c.version.minor;
  }
}

// Tests the printer query helpers against the same spooler fixture.
class PrinterQueryTest : public test::SpoolerSettingsTest {};

TEST_F(PrinterQueryTest, RawOnlyFromLevelsFourAndFive) {
  AddCardPrinter(std::nullopt, std::nullopt, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_RAW_ONLY);
  AddCardPrinter(std::nullopt, std::nullopt, PRINTER_ATTRIBUTE_LOCAL, u"Plain Printer");
  for (const auto& [name, raw] : {std::pair{kCardPrinter, true}, std::pair{std::u16string_view(u"Plain Printer"), false}}) {
    OpenPrinter printer(name);
    // rawOnly starts opposite to the expected answer, so the check proves that IsRawOnlyPrinter
    // wrote it.
    bool rawOnly = !raw;
    EXPECT_TRUE(IsRawOnlyPrinter(printer.Get(), name, rawOnly));
    EXPECT_EQ(rawOnly, raw);
    // Codes 13, 20 and 30 read the attributes at levels 2, 4 and 5, and each must report the
    // raw-only bit exactly as set on the printer.
    for (const int code : {13, 20, 30}) {
      std::vector<std::uint8_t> word(4);
      EXPECT_TRUE(QueryPrinterInfo(printer.Get(), name, word, code));
      EXPECT_EQ(test::GetU32(word, 0) & PRINTER_ATTRIBUTE_RAW_ONLY, raw ? PRINTER_ATTRIBUTE_RAW_ONLY : 0u) << code;
    }
  }
  bool rawOnly = true;
  EXPECT_FALSE(IsRawOnlyPrinter(nullptr, kCardPrinter, rawOnly));
}

TEST_F(PrinterQueryTest, PrintProcCapsFromThePrinterData) {
  // dwLevel, dwNupOptions (1, 2, 4 up), dwPageOrderFlags (booklet bit), dwNumberOfCopies
  const std::vector<std::uint8_t> good = {1, 0, 0, 0, 0x0B, 0, 0, 0, 0x03, 0, 0, 0, 0xE7, 0x03, 0, 0};
  std::vector<std::uint8_t> level2 = good;
  level2[0] = 2;
  struct Case {
    const char* what;
    DWORD attributes;
    std::optional<std::vector<std::uint8_t>> value;
    bool read;
  };
  // Only a level-1 value on a printer without the raw-only attribute is read; level 2, a raw-only
  // printer, a missing value and a 20-byte value all fail.
  const Case cases[] = {
      {"level 1", PRINTER_ATTRIBUTE_LOCAL, good, true},
      {"level 2", PRINTER_ATTRIBUTE_LOCAL, level2, false},
      {"raw only", PRINTER_ATTRIBUTE_RAW_ONLY, good, false},
      {"no value", PRINTER_ATTRIBUTE_LOCAL, std::nullopt, false},
      {"too long", PRINTER_ATTRIBUTE_LOCAL, std::vector<std::uint8_t>(20, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddCardPrinter(std::nullopt, std::nullopt, c.attributes);
    if (c.value) SetData(kCardPrinter, kPrintProcCapsValueName, *c.value);
    OpenPrinter printer(kCardPrinter);
    ProcCapsInfo info;
    // copies is preset to 77 so that a failed read can be seen zeroing the whole struct.
    info.copies = 77;
    EXPECT_EQ(ReadPrintProcCaps(printer.Get(), kCardPrinter, kPrintProcCapsValueName, info), c.read);
    if (c.read) {
      ProcCapsInfo expected;
      expected.nupValues[0] = 1;
      expected.nupValues[1] = 2;
      expected.nupValues[2] = 4;
      expected.nupCount = 3;
      expected.pageOrderFlags = 3;
      expected.booklet = 1;
      expected.copies = 999;
      EXPECT_EQ(info, expected);
    } else {
      EXPECT_EQ(info, ProcCapsInfo{}) << "zeroed on failure";
    }
    // Each case adds the printer anew, so it is deleted before the next one.
    ASSERT_EQ(spooler::DeletePrinter(kCardPrinter), ERROR_SUCCESS);
  }
}

// The own device mode's N-up survives a DM_COPY|DM_MODIFY merge only if the print processor offers
// it: 2 is among the offered values and is kept, 3 is not and becomes 0.
TEST_F(PrinterQueryTest, TheMergeTakesNupOnlyWhenThePrintProcessorOffersIt) {
  // 1, 2 and 4 up.
  AddCardPrinter();
  SetData(kCardPrinter, kPrintProcCapsValueName, {1, 0, 0, 0, 0x0B, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  OpenPrinter printer(kCardPrinter);
  for (const auto& [nup, taken] : {std::pair{2u, 2u}, std::pair{3u, 0u}}) {
    auto own = test::DefaultRecord(kCardPrinter);
    own->devmode.options.nupValue = nup;
    std::vector<std::uint8_t> out(kPrivateDevmodeSize);
    ASSERT_EQ(GetDriverSettings(std::span<std::uint8_t>(out), test::OwnDevmodeBytes(*own), printer.Get(), kCardPrinter,
                                DM_COPY | DM_MODIFY, false),
              1u);
    EXPECT_EQ(test::DecodeDevmode(out)->options.nupValue, taken) << nup;
  }
}

// Each code answers its text as UTF-16 in the 520-byte buffer, which holds 260 characters; codes
// without an answer fail and zero the buffer.
TEST_F(PrinterQueryTest, InformationByCode) {
  auto stored = test::ForeignDevmode(100, 4, DM_ORIENTATION);
  stored.push_back(0x77);  // stored beyond what the header claims
  AddCardPrinter(stored);
  spooler::DriverSetup d;
  d.name = u"ZK Card Driver";
  d.helpFile = u"TKW10PD.HLP";
  d.dataFile = u"TKW10UI.DLL";
  ASSERT_EQ(spooler::AddPrinterDriver(d), ERROR_SUCCESS);
  OpenPrinter printer(kCardPrinter);
  // Codes 1, 3 and 100 answer the driver directory with "\3" appended, and the help and data files
  // are joined under that folder; code 2 gives the directory alone.
  const std::u16string versionFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
  struct Case {
    int code;
    std::optional<std::u16string> text;
  };
  const Case cases[] = {
      {0, u"ZK Card Driver"},
      {11, u"ZK Card Driver"},
      {4, u"winprint"},
      {12, u"ZK-710N Port1"},
      {14, u"Card Printer"},
      {1, versionFolder},
      {3, versionFolder},
      {100, versionFolder},
      {2, u"C:\\Windows\\System32\\spool\\drivers\\x64"},
      {110, versionFolder + u"\\TKW10PD.HLP"},
      {111, versionFolder + u"\\TKW10UI.DLL"},
      {5, std::nullopt},
      {99, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> buffer(520, 0xEE);
    EXPECT_EQ(QueryPrinterInfo(printer.Get(), kCardPrinter, buffer, c.code), c.text.has_value()) << c.code;
    if (c.text) {
      EXPECT_EQ(test::TextAt(buffer, 0, 260), *c.text) << c.code;
    } else {
      EXPECT_EQ(buffer, std::vector<std::uint8_t>(520, 0)) << "zeroed, code " << c.code;
    }
  }
  // dmSize + dmDriverExtra bytes, the rest of the buffer zero; or cut to the buffer.
  std::vector<std::uint8_t> devmode(200, 0xEE);
  EXPECT_TRUE(QueryPrinterInfo(printer.Get(), kCardPrinter, devmode, 10));
  // ForeignDevmode(100, 4, …) claims 104 bytes, so the trailing 0x77 is left out and the 96 bytes
  // after it are zero; a 50-byte buffer takes just the first 50.
  auto expected = std::vector<std::uint8_t>(stored.begin(), stored.begin() + 104);
  expected.resize(200, 0);
  EXPECT_EQ(devmode, expected);
  std::vector<std::uint8_t> small(50, 0xEE);
  EXPECT_TRUE(QueryPrinterInfo(printer.Get(), kCardPrinter, small, 10));
  EXPECT_EQ(small, std::vector<std::uint8_t>(stored.begin(), stored.begin() + 50));
}

// A printer added without a port fails code 12 instead of answering empty text.
TEST_F(PrinterQueryTest, AnAbsentPortFailsAndTheDataDirectoryNeedsRoomForItsSuffix) {
  spooler::PrinterSetup s;
  s.name = u"Portless";
  ASSERT_EQ(zk::test::AddPrinterAndDriver(s), ERROR_SUCCESS);
  OpenPrinter printer(u"Portless");
  std::vector<std::uint8_t> buffer(64);
  EXPECT_FALSE(QueryPrinterInfo(printer.Get(), u"Portless", buffer, 12));
  EXPECT_FALSE(QueryPrinterInfo(printer.Get(), u"Portless", buffer, 110)) << "no driver installed";

  const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64";
  // exact fits only the folder and its terminator, two characters short of the data directory with
  // its "\3" suffix.
  std::vector<char16_t> exact(folder.size() + 1);
  EXPECT_TRUE(GetDriverDirectory(exact));
  EXPECT_FALSE(GetDriverDataDirectory(exact));
  std::vector<char16_t> roomy(folder.size() + 3);
  EXPECT_TRUE(GetDriverDataDirectory(roomy));
  EXPECT_EQ(std::u16string(roomy.data()), folder + u"\\3");
}

// Mode 0 fails and clears the handle, the all-access mode allows writing printer data while the
// without-defaults mode does not, and a handle that is already closed fails to close again.
TEST_F(PrinterQueryTest, OpenPrinterByNameModesAndANameWithServerAndSuffix) {
  AddCardPrinter();
  const std::vector<std::uint8_t> data = {1};
  HANDLE h = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(OpenPrinterByName(kCardPrinter, 0, h));
  EXPECT_EQ(h, nullptr);
  ASSERT_TRUE(OpenPrinterByName(kCardPrinter, kOpenWithAllAccess, h));
  EXPECT_TRUE(WritePrinterDataValue(h, kCardPrinter, u"V", REG_BINARY, data));
  EXPECT_TRUE(ClosePrinterHandle(h));
  ASSERT_TRUE(OpenPrinterByName(kCardPrinter, kOpenWithoutDefaults, h));
  EXPECT_FALSE(WritePrinterDataValue(h, kCardPrinter, u"V", REG_BINARY, data)) << "opened for use only";
  EXPECT_TRUE(ClosePrinterHandle(h));
  EXPECT_FALSE(ClosePrinterHandle(h));

  // A name with a server prefix and a ",LocalsOnly" suffix opens the same printer; the device name
  // written keeps the server part but drops the suffix.
  const std::u16string full = u"\\\\PRINTSRV\\Card Printer,LocalsOnly";
  ASSERT_TRUE(OpenPrinterByName(full, kOpenWithoutDefaults, h));
  std::vector<std::uint8_t> out(kPrivateDevmodeSize);
  EXPECT_EQ(GetDriverSettings(std::span<std::uint8_t>(out), std::nullopt, h, full, DM_COPY, false), 1u);
  EXPECT_EQ(test::TextAt(out, dm::kDeviceName, 32), u"\\\\PRINTSRV\\Card Printer");
  ClosePrinterHandle(h);
}

// Eleven UTF-16 characters take 22 bytes, so the stored value carries no terminator.
TEST_F(PrinterQueryTest, UserModeDriverValueIsStoredWithoutItsTerminator) {
  AddCardPrinter();
  {
    OpenPrinter printer(kCardPrinter, PRINTER_ALL_ACCESS);
    EXPECT_TRUE(WriteUserModeDriverValue(printer.Get(), kCardPrinter, u"TKW10GD.DLL"));
  }
  EXPECT_EQ(Data(kCardPrinter, u"SPLUserModePrinterDriver")->size(), 22u);
}

}  // namespace
}  // namespace zk::settings
