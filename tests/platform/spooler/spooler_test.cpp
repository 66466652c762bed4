// The spooler stand-in on its own: printers, access, information levels,
// printer data and the registry layout other parts read directly.
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "spooler_fixture.h"
#include "tests/support/printer_setup.h"

namespace zk::spooler::testing {
namespace {

constexpr std::u16string_view kCard = u"Card Printer";

// Opening ignores case, a leading server name and any suffix after a comma; each form finds the
// one printer.
TEST_F(SpoolerTest, OpenFindsPrintersByNameWithoutCaseServerOrSuffix) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
  for (const std::u16string name : {u"Card Printer", u"CARD printer", u"\\\\HOST\\Card Printer",
                                    u"Card Printer,LocalOnly", u"\\\\HOST\\Card Printer,Job 3"}) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr)) << text::Narrow(name);
    EXPECT_TRUE(ClosePrinter(h));
  }
  // Set to a non-null value first, so the check below sees the failed open write null back.
  HANDLE h = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(OpenPrinterW(u"Other Printer", &h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(h, nullptr);
}

// Names compare without case, so the second add is a duplicate; an empty name and names holding a
// backslash or comma, the characters an open strips as server part or suffix, are refused.
TEST_F(SpoolerTest, AddRefusesBadAndDuplicateNames) {
  EXPECT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
  EXPECT_EQ(zk::test::AddPrinterAndDriver(Printer(u"card PRINTER")), ERROR_PRINTER_ALREADY_EXISTS);
  for (const std::u16string bad : {u"", u"a\\b", u"a,b"}) {
    EXPECT_EQ(zk::test::AddPrinterAndDriver(Printer(bad)), ERROR_INVALID_PRINTER_NAME) << text::Narrow(bad);
  }
  // Only the first add left a printer.
  EXPECT_EQ(ListPrinters(), std::vector<std::u16string>{u"Card Printer"});
}

// A printer prints through a driver the machine has: one it lacks is
// refused, and nothing of the printer is left.
TEST_F(SpoolerTest, AddRefusesADriverTheMachineDoesNotHave) {
  // No driver has been installed yet, unlike the tests that go through AddPrinterAndDriver.
  EXPECT_EQ(AddPrinter(Printer(u"Card Printer")), ERROR_UNKNOWN_PRINTER_DRIVER);
  EXPECT_TRUE(ListPrinters().empty());
  EXPECT_FALSE(ReadPrinter(u"Card Printer"));
  DriverSetup driver;
  driver.name = u"zk card DRIVER";  // named in any case
  ASSERT_EQ(AddPrinterDriver(driver), ERROR_SUCCESS);
  // The driver name matches without case, so the same printer is accepted now.
  EXPECT_EQ(AddPrinter(Printer(u"Card Printer")), ERROR_SUCCESS);
  EXPECT_EQ(ListPrinters(), std::vector<std::u16string>{u"Card Printer"});
}

// A closed handle is refused both by a second close and by GetPrinterW, each with
// ERROR_INVALID_HANDLE.
TEST_F(SpoolerTest, ClosedAndForeignHandlesAreRefused) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
  HANDLE h = Open(u"Card Printer", PRINTER_ACCESS_USE);
  ASSERT_TRUE(ClosePrinter(h));
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Each access choice opens a handle, tries one write and reads the value back; only administer,
// all access and generic all may write.
TEST_F(SpoolerTest, WritingPrinterDataNeedsAdministerAccess) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
  const BYTE data[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    const PRINTER_DEFAULTSW* defaults;
    DWORD setResult;
  };
  const PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  const PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  const PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  const PRINTER_DEFAULTSW genericAll{nullptr, nullptr, GENERIC_ALL};
  const PRINTER_DEFAULTSW genericRead{nullptr, nullptr, GENERIC_READ};
  // Null defaults are refused like use access, and generic all counts as administer.
  const Case cases[] = {
      {"no defaults", nullptr, ERROR_ACCESS_DENIED},   {"use", &use, ERROR_ACCESS_DENIED},
      {"read", &genericRead, ERROR_ACCESS_DENIED},     {"all", &all, ERROR_SUCCESS},
      {"administer", &admin, ERROR_SUCCESS},           {"generic all", &genericAll, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    HANDLE h = nullptr;
    // Opening succeeds for every access asked; the check comes at the write.
    ASSERT_TRUE(OpenPrinterW(u"Card Printer", &h, c.defaults));
    EXPECT_EQ(SetPrinterDataW(h, u"Value", REG_BINARY, data, sizeof data), c.setResult) << c.what;
    DWORD type = 0, needed = 0;
    BYTE back[4] = {};
    const DWORD got = GetPrinterDataW(h, u"Value", &type, back, sizeof back, &needed);
    // The refused cases come first: nothing was written by them.
    EXPECT_EQ(got, c.setResult == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND) << c.what;
    ClosePrinter(h);
  }
  // Reading needs no more than use.
  HANDLE h = Open(u"Card Printer", PRINTER_ACCESS_USE);
  DWORD type = 0, needed = 0;
  BYTE back[4] = {};
  EXPECT_EQ(GetPrinterDataW(h, u"Value", &type, back, sizeof back, &needed), ERROR_SUCCESS);
  ClosePrinter(h);
  // A handle with neither use nor administer reads nothing.
  h = Open(u"Card Printer", READ_CONTROL);
  EXPECT_EQ(GetPrinterDataW(h, u"Value", &type, back, sizeof back, &needed), ERROR_ACCESS_DENIED);
  // Level 4 information is refused to it as well, already at the size probe.
  EXPECT_FALSE(GetPrinterW(h, 4, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ClosePrinter(h);
}

// Values round-trip with their type and exact size, and a short buffer is answered with the size
// needed.
TEST_F(SpoolerTest, PrinterDataKeepsTypeAndSizeAndProbesTheSize) {
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
  HANDLE h = Open(u"Card Printer", PRINTER_ALL_ACCESS);
  struct Case {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
  };
  const std::u16string text = u"TKW10GD.DLL";
  // Sizes 159, 160 and 161 sit around one 160-byte value, the REG_SZ entry holds the text without
  // its terminator, and an empty value is stored too.
  const Case cases[] = {
      {u"Private DevMode", REG_BINARY, std::vector<BYTE>(160, 0x5A)},
      {u"Short", REG_BINARY, std::vector<BYTE>(159, 0x11)},
      {u"Long", REG_BINARY, std::vector<BYTE>(161, 0x22)},
      {u"PrintProcCaps_NT EMF 1.006", REG_BINARY, {1, 0, 0, 0, 0xB, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}},
      {u"SPLUserModePrinterDriver", REG_SZ,
       std::vector<BYTE>(reinterpret_cast<const BYTE*>(text.data()),
                         reinterpret_cast<const BYTE*>(text.data() + text.size()))},
      {u"Empty", REG_BINARY, {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetPrinterDataW(h, c.name.c_str(), c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(text::Narrow(c.name));
    DWORD type = 0, needed = 0;
    // An empty value has no shorter buffer to try, and its size minus one would wrap around.
    if (!c.data.empty()) {
      // One byte short of the stored size: refused with ERROR_MORE_DATA, the full size reported,
      // and the buffer left as filled.
      std::vector<BYTE> small(c.data.size() - 1, 0xEE);
      EXPECT_EQ(GetPrinterDataW(h, c.name.c_str(), &type, small.data(), static_cast<DWORD>(small.size()), &needed),
                ERROR_MORE_DATA);
      EXPECT_EQ(needed, c.data.size());
      EXPECT_EQ(small, std::vector<BYTE>(c.data.size() - 1, 0xEE)) << "nothing copied";
    }
    // Eight spare bytes: needed must still report the stored size rather than the buffer's, and
    // only that prefix is compared.
    std::vector<BYTE> back(c.data.size() + 8, 0xEE);
    EXPECT_EQ(GetPrinterDataW(h, c.name.c_str(), &type, back.data(), static_cast<DWORD>(back.size()), &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(needed, c.data.size());
    EXPECT_EQ(std::vector<BYTE>(back.begin(), back.begin() + needed), c.data);
  }
  DWORD needed = 0;
  BYTE b = 0;
  // A missing value is reported as such even when no type pointer is given.
  EXPECT_EQ(GetPrinterDataW(h, u"Missing", nullptr, &b, 1, &needed), ERROR_FILE_NOT_FOUND);
  ClosePrinter(h);
}

// Data and device modes are kept per printer, and deleting one printer leaves the other's
// untouched.
TEST_F(SpoolerTest, TwoPrintersKeepTheirOwnDataAndDeviceModes) {
  PrinterSetup a = Printer(u"Printer A");
  a.devmode = std::vector<std::uint8_t>{1, 2, 3};
  PrinterSetup b = Printer(u"Printer B");
  b.devmode = std::vector<std::uint8_t>(300, 7);
  ASSERT_EQ(zk::test::AddPrinterAndDriver(a), ERROR_SUCCESS);
  ASSERT_EQ(zk::test::AddPrinterAndDriver(b), ERROR_SUCCESS);
  HANDLE ha = Open(u"Printer A", PRINTER_ALL_ACCESS);
  HANDLE hb = Open(u"Printer B", PRINTER_ALL_ACCESS);
  const BYTE one = 1, two = 2;
  ASSERT_EQ(SetPrinterDataW(ha, u"V", REG_BINARY, &one, 1), ERROR_SUCCESS);
  ASSERT_EQ(SetPrinterDataW(hb, u"V", REG_BINARY, &two, 1), ERROR_SUCCESS);
  BYTE got = 0;
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(ha, u"V", nullptr, &got, 1, &needed), ERROR_SUCCESS);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(GetPrinterDataW(hb, u"V", nullptr, &got, 1, &needed), ERROR_SUCCESS);
  EXPECT_EQ(got, 2);

  const auto infoA = Level(ha, 2);
  const auto pa = As<PRINTER_INFO_2W>(infoA);
  ASSERT_NE(pa.pDevMode, nullptr);
  const auto* dmA = reinterpret_cast<const std::uint8_t*>(pa.pDevMode);
  // The bytes from pDevMode to the end of the level 2 buffer are exactly the stored device mode,
  // so it is the last piece laid out.
  EXPECT_EQ(std::vector<std::uint8_t>(dmA, infoA.data() + infoA.size()), *a.devmode);
  const auto infoB = Level(hb, 2);
  const auto pb = As<PRINTER_INFO_2W>(infoB);
  const auto* dmB = reinterpret_cast<const std::uint8_t*>(pb.pDevMode);
  EXPECT_EQ(std::vector<std::uint8_t>(dmB, infoB.data() + infoB.size()), *b.devmode);

  // The lowercase name deletes Printer A; its still-open handle then fails with
  // ERROR_INVALID_PRINTER_NAME while B's keeps working.
  ASSERT_EQ(DeletePrinter(u"printer a"), ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDataW(ha, u"V", nullptr, &got, 1, &needed), ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(GetPrinterDataW(hb, u"V", nullptr, &got, 1, &needed), ERROR_SUCCESS);
  EXPECT_EQ(ListPrinters(), std::vector<std::u16string>{u"Printer B"});
  ClosePrinter(ha);
  ClosePrinter(hb);
}

// Level records hold pointers into the same buffer the caller passed, with null for fields the
// printer lacks.
TEST_F(SpoolerTest, InformationLevelsPointIntoTheCallersBuffer) {
  PrinterSetup s = Printer(u"Card Printer");
  s.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_RAW_ONLY;
  s.port.reset();  // a printer without a port: a null field
  ASSERT_EQ(zk::test::AddPrinterAndDriver(s), ERROR_SUCCESS);
  HANDLE h = Open(u"card printer", PRINTER_ACCESS_USE);

  const auto info2 = Level(h, 2);
  const auto p2 = As<PRINTER_INFO_2W>(info2);
  EXPECT_EQ(Text(p2.pPrinterName), u"Card Printer") << "the name as added";
  EXPECT_EQ(Text(p2.pDriverName), u"ZK Card Driver");
  EXPECT_EQ(Text(p2.pPortName), std::nullopt);
  // The print processor reads as winprint though the setup never names one.
  EXPECT_EQ(Text(p2.pPrintProcessor), u"winprint");
  EXPECT_EQ(p2.pDevMode, nullptr);
  EXPECT_EQ(p2.Attributes, s.attributes);
  // Each non-null string points past the fixed record but inside the caller's buffer.
  for (const WCHAR* field : {p2.pPrinterName, p2.pDriverName, p2.pPrintProcessor}) {
    const auto* at = reinterpret_cast<const BYTE*>(field);
    EXPECT_TRUE(at >= info2.data() + sizeof(PRINTER_INFO_2W) && at < info2.data() + info2.size());
  }
  const auto p4 = As<PRINTER_INFO_4W>(Level(h, 4));
  EXPECT_EQ(p4.Attributes, s.attributes);
  const auto info5 = Level(h, 5);
  const auto p5 = As<PRINTER_INFO_5W>(info5);
  EXPECT_EQ(p5.Attributes, s.attributes);
  EXPECT_EQ(Text(p5.pPrinterName), u"Card Printer");

  // One byte short: refused with the size needed, the buffer untouched.
  DWORD needed = 0;
  std::vector<BYTE> shortBuffer(info5.size() - 1, 0xEE);
  EXPECT_FALSE(GetPrinterW(h, 5, shortBuffer.data(), static_cast<DWORD>(shortBuffer.size()), &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, info5.size());
  EXPECT_EQ(shortBuffer, std::vector<BYTE>(info5.size() - 1, 0xEE));
  // Level 10 is refused here as well.
  EXPECT_FALSE(GetPrinterW(h, 10, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, DriverDirectoryAndDriverFiles) {
  DWORD needed = 0;
  // The x64 environment is probed for its size; the second call passes no environment and gets
  // that directory, so null means x64.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, u"Windows x64", 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> dir(needed);
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, dir.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dir.data())), u"C:\\Windows\\System32\\spool\\drivers\\x64");
  // An x86 environment is refused with its own error, not a size error.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, u"Windows NT x86", 1, dir.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);

  DriverSetup d;
  d.name = u"ZK Card Driver";
  d.driverFile = u"TKW10GD.DLL";
  d.dataFile = u"TKW10UI.DLL";
  d.configFile = u"TKW10UI.DLL";
  d.helpFile = u"TKW10PD.HLP";
  d.dependentFiles = {u"TKW10PD.ks"};
  ASSERT_EQ(AddPrinterDriver(d), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinter(Printer(u"Card Printer")), ERROR_SUCCESS);
  HANDLE h = Open(u"Card Printer", PRINTER_ACCESS_USE);
  // With the driver's record gone, the printer that names it can no longer give driver
  // information.
  ASSERT_EQ(zk::test::RemoveDriverRecord(d.name), ERROR_SUCCESS);
  EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER) << "no record of the driver";

  // Adding the driver again restores the record for the same open handle.
  ASSERT_EQ(AddPrinterDriver(d), ERROR_SUCCESS);
  EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterDriverW(h, u"Windows x64", 3, info.data(), needed, &needed));
  const auto d3 = As<DRIVER_INFO_3W>(info);
  // Level 3 gives each file as a full path under the driver directory, while the registry test
  // below finds Help File stored as the bare name.
  const std::u16string folder = sysroot::DriverDirectory() + u"\\";
  EXPECT_EQ(d3.cVersion, 3u);
  EXPECT_EQ(Text(d3.pName), u"ZK Card Driver");
  EXPECT_EQ(Text(d3.pHelpFile), folder + u"TKW10PD.HLP");
  EXPECT_EQ(Text(d3.pDataFile), folder + u"TKW10UI.DLL");
  EXPECT_EQ(Text(d3.pDriverPath), folder + u"TKW10GD.DLL");
  EXPECT_EQ(Text(d3.pDependentFiles), folder + u"TKW10PD.ks");
  // No monitor was set, so that field is null.
  EXPECT_EQ(Text(d3.pMonitorName), std::nullopt);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, StateLivesInTheRegistryAsWindowsLaysItOut) {
  PrinterSetup s = Printer(u"Card Printer");
  s.attributes = 0x1040;
  s.devmode = std::vector<std::uint8_t>{9, 8, 7};
  ASSERT_EQ(zk::test::AddPrinterAndDriver(s), ERROR_SUCCESS);
  HANDLE h = Open(u"Card Printer", PRINTER_ALL_ACCESS);
  const BYTE value[2] = {0xAB, 0xCD};
  ASSERT_EQ(SetPrinterDataW(h, u"Private DevMode", REG_BINARY, value, 2), ERROR_SUCCESS);
  ClosePrinter(h);
  DriverSetup d;
  d.name = u"ZK Card Driver";
  d.helpFile = u"TKW10PD.HLP";
  // The driver is added a second time, now with a help file; the add succeeds and the record takes
  // the new file.
  ASSERT_EQ(AddPrinterDriver(d), ERROR_SUCCESS);

  registry::RegKey key;
  // The printer's own key sits under the Printers key by its name, holding port, driver,
  // processor, attributes and default device mode.
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Card Printer"), 0);
  std::u16string text;
  EXPECT_EQ(registry::GetString(key.Get(), u"Port", text), 0);
  EXPECT_EQ(text, u"ZK-710N Port1");
  EXPECT_EQ(registry::GetString(key.Get(), u"Printer Driver", text), 0);
  EXPECT_EQ(text, u"ZK Card Driver");
  EXPECT_EQ(registry::GetString(key.Get(), u"Print Processor", text), 0);
  EXPECT_EQ(text, u"winprint");
  DWORD attributes = 0;
  EXPECT_EQ(registry::GetDword(key.Get(), u"Attributes", attributes), 0);
  EXPECT_EQ(attributes, 0x1040u);
  std::vector<BYTE> bytes;
  EXPECT_EQ(registry::GetBinary(key.Get(), u"Default DevMode", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<BYTE>{9, 8, 7}));

  registry::RegKey data;
  // Values written with SetPrinterDataW live in the PrinterDriverData subkey of the printer's key.
  ASSERT_EQ(data.Open(key.Get(), u"PrinterDriverData"), 0);
  EXPECT_EQ(registry::GetBinary(data.Get(), u"Private DevMode", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<BYTE>{0xAB, 0xCD}));

  registry::RegKey driver;
  ASSERT_EQ(driver.Open(HKEY_LOCAL_MACHINE,
                        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\"
                        u"ZK Card Driver"),
            0);
  EXPECT_EQ(registry::GetString(driver.Get(), u"Help File", text), 0);
  EXPECT_EQ(text, u"TKW10PD.HLP");
}

TEST_F(SpoolerTest, TheMonitorEventLogStaysBoundedAndKeepsItsLastLines) {
  // A long run of monitor calls (a fuzz run, a day of jobs) must not fill
  // the disk: the log holds at most two full logs' worth, the newest lines
  // last.
  const std::string filler(999, 'x');
  // About three logs' worth of lines, each a counter, a space and 999 filler bytes, so the log
  // must roll over; with a limit of 100000 bytes this writes 307 lines.
  const std::size_t lines = 3 * kMaxMonitorEventBytes / 1000 + 7;
  for (std::size_t i = 0; i < lines; ++i) LogMonitorEvent(std::to_string(i) + " " + filler);
  std::uintmax_t bytes = 0;
  // Every file whose name starts with monitor-events counts, so rolled-over copies are in the
  // total.
  for (const auto& entry : std::filesystem::directory_iterator(sysroot::StateDirectory("spooler"))) {
    if (entry.path().filename().string().starts_with("monitor-events")) bytes += entry.file_size();
  }
  // The 2000 bytes of slack allow for about two lines beyond two full logs.
  EXPECT_LE(bytes, 2 * kMaxMonitorEventBytes + 2000);
  const auto events = ReadMonitorEvents();
  // At least one full log's worth of lines survives the rollover.
  ASSERT_GE(events.size(), kMaxMonitorEventBytes / 1000);
  EXPECT_EQ(events.back(), std::to_string(lines - 1) + " " + filler);
  // Kept lines carry consecutive numbers: none dropped from the middle and none out of order.
  for (std::size_t i = 1; i < events.size(); ++i) {
    ASSERT_EQ(std::stoul(events[i]), std::stoul(events[i - 1]) + 1) << "lines out of order at " << i;
  }
  // Clearing removes every kept line, rolled-over copies included.
  ClearMonitorEvents();
  EXPECT_TRUE(ReadMonitorEvents().empty());
}

}  // namespace
}  // namespace zk::spooler::testing
