// The spooler's events and queries through the loaded library: printer events
// with the tray cards, document events, printability, colour profile,
// upgrade and the job attributes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "driver/settings/devmode_codec.h"
#include "driver/settings/proc_caps.h"
#include "driver/ui/bidi_schema_entry.h"
#include "driver/ui/tray_cards.h"
#include "driver/ui/ui_exports.h"
#include "platform/loader/loader.h"
#include "platform/spooler/bidi.h"
#include "platform/spooler/job_attributes.h"
#include "platform/spooler/printer_levels.h"
#include "platform/text/utf.h"
#include "platform/win32/last_error.h"
#include "product/product_build.h"
#include "tests/driver/settings/spooler_fixture.h"
#include "tests/support/printer_setup.h"

namespace zk::settings {
namespace {

using test::kCardPrinter;
using test::OpenPrinter;

// Looks up an export by name and casts it to the requested function-pointer type. A missing export
// gives null, which SetUp checks.
template <class Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

class SpoolerEventsTest : public test::SpoolerSettingsTest {
 protected:
  void SetUp() override {
    // The library file name is the current build's UI file name followed by ".DLL".
    const std::u16string name = std::u16string(product::CurrentBuild().files.driverUi) + u".DLL";
    module_ = LoadLibraryW(name.c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    printerEvent_ = Export<DrvPrinterEventFn>(module_, "DrvPrinterEvent");
    documentEvent_ = Export<DrvDocumentEventFn>(module_, "DrvDocumentEvent");
    jobAttributes_ = Export<DrvQueryJobAttributesFn>(module_, "DrvQueryJobAttributes");
    queryPrint_ = Export<DevQueryPrintFn>(module_, "DevQueryPrint");
    queryPrintEx_ = Export<DevQueryPrintExFn>(module_, "DevQueryPrintEx");
    colorProfile_ = Export<DrvQueryColorProfileFn>(module_, "DrvQueryColorProfile");
    upgrade_ = Export<DrvUpgradePrinterFn>(module_, "DrvUpgradePrinter");
    ASSERT_TRUE(printerEvent_ && documentEvent_ && jobAttributes_ && queryPrint_ && queryPrintEx_ && colorProfile_ &&
                upgrade_);
  }
  void TearDown() override {
    // Removes any bidi schema a test set for the printer, so the next test starts without one.
    spooler::ClearBidiSchema(kCardPrinter);
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Reads the printer's "Private DevMode" value and decodes it. When the value is absent or has
  // the wrong size, the EXPECT fails and a default-constructed PrinterPrivateData is returned.
  static PrinterPrivateData StoredValue() {
    const auto bytes = Data(kCardPrinter, u"Private DevMode");
    EXPECT_TRUE(bytes && bytes->size() == kPrinterPrivateDataSize);
    PrinterPrivateData data;
    if (bytes && bytes->size() == kPrinterPrivateDataSize) {
      DecodePrinterPrivateData(std::span<const std::uint8_t, kPrinterPrivateDataSize>(bytes->data(), kPrinterPrivateDataSize),
                               data);
    }
    return data;
  }

  // The printer's stored value with both tray rows set.
  static void StoreTrayRows(DWORD tray1, DWORD tray2) {
    // Starts from the edited record and changes only the two tray rows before storing its encoded
    // private data.
    auto record = EditedRecord();
    record->privateData.tray1PaperRow = tray1;
    record->privateData.tray2PaperRow = tray2;
    SetData(kCardPrinter, u"Private DevMode", EncodePrinterPrivateData(record->privateData));
  }

  // Sends a configuration-change event with the notification as UTF-16 text. Its pointer goes
  // through the LONG_PTR argument, and the text lives until the call returns.
  BOOL Notify(const std::string& xml) {
    std::u16string name(kCardPrinter);
    const std::u16string text = text::Widen(xml);
    return printerEvent_(name.data(), PRINTER_EVENT_CONFIGURATION_CHANGE, 0, reinterpret_cast<LONG_PTR>(text.c_str()));
  }

  HMODULE module_ = nullptr;
  DrvPrinterEventFn printerEvent_ = nullptr;
  DrvDocumentEventFn documentEvent_ = nullptr;
  DrvQueryJobAttributesFn jobAttributes_ = nullptr;
  DevQueryPrintFn queryPrint_ = nullptr;
  DevQueryPrintExFn queryPrintEx_ = nullptr;
  DrvQueryColorProfileFn colorProfile_ = nullptr;
  DrvUpgradePrinterFn upgrade_ = nullptr;
};

// Builds a one-schema bidi notification. The path, the type element name and the value are
// inserted as given, with no escaping.
std::string TrayNotification(const std::string& path, const std::string& type, const std::string& value) {
  return "<bidi:Notification xmlns:bidi=\"http://example.invalid/bidi\"><Schema name=\"" + path + "\"><" + type + ">" +
         value + "</" + type + "></Schema></bidi:Notification>";
}

TEST_F(SpoolerEventsTest, PrinterEventTable) {
  AddEditedPrinter();
  const auto stored = StoredValue();
  // The edited printer stores tray1 row 5, which differs from the defaults, so a reset to defaults
  // is visible.
  ASSERT_EQ(stored.tray1PaperRow, 5u);
  auto defaults = test::DefaultRecord(kCardPrinter);
  struct Case {
    INT event;
    BOOL result;
    DWORD error;
    bool resetsValue;
  };
  // Event codes -1, 0 and 9 fail with ERROR_INVALID_PARAMETER. Every listed event answers TRUE,
  // and only INITIALIZE resets the stored value. INITIALIZE is the last case, so every earlier
  // case still compares against the edited value.
  const Case cases[] = {
      {-1, FALSE, ERROR_INVALID_PARAMETER, false},
      {0, FALSE, ERROR_INVALID_PARAMETER, false},
      {9, FALSE, ERROR_INVALID_PARAMETER, false},
      {PRINTER_EVENT_ADD_CONNECTION, TRUE, 0, false},
      {PRINTER_EVENT_DELETE_CONNECTION, TRUE, 0, false},
      {PRINTER_EVENT_DELETE, TRUE, 0, false},
      {PRINTER_EVENT_CACHE_REFRESH, TRUE, 0, false},
      {PRINTER_EVENT_CACHE_DELETE, TRUE, 0, false},
      {PRINTER_EVENT_ATTRIBUTES_CHANGED, TRUE, 0, false},
      {PRINTER_EVENT_CONFIGURATION_CHANGE, TRUE, 0, false},  // no notification text
      {PRINTER_EVENT_INITIALIZE, TRUE, 0, true},
  };
  // The log of publishing actions is the process's: an earlier test's stay.
  const auto published = spooler::PrinterDirectoryActions(kCardPrinter);
  // A writable copy of the name, because the export takes a non-const pointer from data().
  std::u16string name(kCardPrinter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Clears the last error, so a failing call's code is its own and not left over from before.
    SetLastError(0);
    EXPECT_EQ(printerEvent_(name.data(), c.event, 0, 0), c.result);
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(StoredValue(), c.resetsValue ? defaults->privateData : stored);
  }
  // Initialising does not publish the printer; the stored device mode is kept.
  EXPECT_EQ(spooler::PrinterDirectoryActions(kCardPrinter), published);
}

TEST_F(SpoolerEventsTest, InitialisingAnUnknownPrinterStillAnswersTrue) {
  std::u16string name = u"No Such Printer";
  // INITIALIZE answers TRUE even for a printer that does not exist and for a null name.
  EXPECT_TRUE(printerEvent_(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(printerEvent_(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0));
}

TEST_F(SpoolerEventsTest, InitialisingWritesTheUserModeValueForItsDriverOnly) {
  int printers = 0;
  // Only the first driver name gets the value. The second differs from it only in letter case and
  // gets nothing, so the match is exact.
  for (const auto& [driver, want] : {std::pair<std::u16string, std::optional<std::u16string>>{u"QL-PDK Driver CM with UserMode", u"QLPDKUM"},
                                     {u"QL-PDK Driver CM with usermode", std::nullopt},
                                     {u"ZK Card Driver", std::nullopt}}) {
    SCOPED_TRACE(text::Narrow(driver));
    spooler::PrinterSetup s;
    // Each case adds a new printer, "Printer 1" to "Printer 3", so the cases do not share stored
    // values.
    s.name = u"Printer " + text::Widen(std::to_string(++printers));
    s.driver = driver;
    ASSERT_EQ(zk::test::AddPrinterAndDriver(s), ERROR_SUCCESS);
    EXPECT_TRUE(printerEvent_(s.name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    const auto value = Data(s.name, u"SPLUserModePrinterDriver");
    if (!want) {
      EXPECT_FALSE(value);
      continue;
    }
    ASSERT_TRUE(value);
    // The value is the seven UTF-16 code units of "QLPDKUM", 14 bytes with no terminator.
    EXPECT_EQ(*value, std::vector<std::uint8_t>({'Q', 0, 'L', 0, 'P', 0, 'D', 0, 'K', 0, 'U', 0, 'M', 0}));
  }
}

TEST_F(SpoolerEventsTest, ConfigurationChangeStoresTheTrayRowAndPublishes) {
  AddEditedPrinter();
  struct Case {
    const char* what;
    std::string xml;
    DWORD tray1;
    DWORD tray2;
    std::size_t publishes;
  };
  // Both tray rows start at 5 and 7. A BIDI_INT 0 for Tray1 or Tray2 stores 0 and publishes one
  // update, and a path in other letter case still matches. A value of 5, a BIDI_STRING, Tray3, or
  // text led by a DOCTYPE leaves both rows and publishes nothing.
  const Case cases[] = {
      {"tray 1 at 0", TrayNotification("\\Printer.Configuration.Paper:Tray1", "BIDI_INT", "0"), 0, 7, 1},
      {"a value no row carries", TrayNotification("\\Printer.Configuration.Paper:Tray1", "BIDI_INT", "5"), 5, 7, 0},
      {"tray 2, path in other case", TrayNotification("\\printer.configuration.paper:TRAY2", "BIDI_INT", "0"), 5, 0, 1},
      {"not a number", TrayNotification("\\Printer.Configuration.Paper:Tray1", "BIDI_STRING", "0"), 5, 7, 0},
      {"another path", TrayNotification("\\Printer.Configuration.Paper:Tray3", "BIDI_INT", "0"), 5, 7, 0},
      {"a DOCTYPE", "<!DOCTYPE x>" + TrayNotification("\\Printer.Configuration.Paper:Tray1", "BIDI_INT", "0"), 5, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreTrayRows(5, 7);
    // The log is process-wide, so only the growth during this case is counted.
    const std::size_t before = spooler::PrinterDirectoryActions(kCardPrinter).size();
    EXPECT_TRUE(Notify(c.xml));
    const auto value = StoredValue();
    EXPECT_EQ(value.tray1PaperRow, c.tray1);
    EXPECT_EQ(value.tray2PaperRow, c.tray2);
    const auto actions = spooler::PrinterDirectoryActions(kCardPrinter);
    // ASSERT, so back() is never read when the log did not grow as expected.
    ASSERT_EQ(actions.size(), before + c.publishes);
    if (c.publishes != 0) {
      EXPECT_EQ(actions.back(), DSPRINT_UPDATE);
    }
  }
}

TEST_F(SpoolerEventsTest, TheOtherQueries) {
  AddCardPrinter();
  OpenPrinter printer(kCardPrinter);
  // Document event codes 1 and 13 both answer DOCUMENTEVENT_UNSUPPORTED.
  EXPECT_EQ(documentEvent_(printer.Get(), nullptr, 1, 0, nullptr, 0, nullptr), DOCUMENTEVENT_UNSUPPORTED);
  EXPECT_EQ(documentEvent_(printer.Get(), nullptr, 13, 0, nullptr, 0, nullptr), DOCUMENTEVENT_UNSUPPORTED);
  DWORD resource = 77;
  // DevQueryPrint answers TRUE and sets the resource id to 0. It also accepts a null out-pointer.
  EXPECT_TRUE(queryPrint_(printer.Get(), nullptr, &resource));
  EXPECT_EQ(resource, 0u);
  EXPECT_TRUE(queryPrint_(printer.Get(), nullptr, nullptr));
  EXPECT_TRUE(queryPrintEx_(nullptr));
  SetLastError(0);
  // The colour-profile query answers FALSE with ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(colorProfile_(printer.Get(), nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  BYTE info[16]{};
  const struct {
    DWORD level;
    BYTE* info;
    BOOL result;
  } upgrades[] = {{1, info, TRUE}, {2, info, TRUE}, {0, info, FALSE}, {3, info, FALSE}, {1, nullptr, FALSE}};
  for (const auto& u : upgrades) {
    SetLastError(0);
    EXPECT_EQ(upgrade_(u.level, u.info), u.result) << u.level;
    if (!u.result) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }
}

// The tray query, linked in: the printer's bidi answers into the value.
TEST_F(SpoolerEventsTest, TrayQueryTakesIntegerTrayValuesOnly) {
  AddCardPrinter();
  struct Case {
    const char* what;
    std::vector<spooler::BidiSchemaValue> schema;
    DWORD tray1;
    DWORD tray2;
  };
  // Builds an integer bidi value with no text or binary data.
  const auto number = [](std::int32_t v) { return spooler::BidiValue{BIDI_INT, v, {}, {}}; };
  // Rows start at 7 and 9 in every case. An integer for a tray path sets that row, and 5 gives row
  // 0. Text values, paths in other letter case, other paths and an empty schema leave both rows
  // unchanged.
  const Case cases[] = {
      {"both trays", {{ui::kTray1Path, number(0)}, {ui::kTray2Path, number(0)}}, 0, 0},
      {"a value no row carries gives row 0", {{ui::kTray2Path, number(5)}}, 7, 0},
      {"text is no tray value", {{ui::kTray1Path, spooler::BidiValue{BIDI_STRING, 0, u"0", {}}}}, 7, 9},
      {"paths compare exactly", {{u"\\printer.configuration.paper:tray1", number(0)}}, 7, 9},
      {"other paths only", {{u"\\Printer.Status:Online", spooler::BidiValue{BIDI_BOOL, 1, {}, {}}}}, 7, 9},
      {"no paths", {}, 7, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spooler::SetBidiSchema(kCardPrinter, c.schema);
    PrinterPrivateData data;
    data.tray1PaperRow = 7;
    data.tray2PaperRow = 9;
    ui::QueryTrayCards(data, kCardPrinter);
    EXPECT_EQ(data.tray1PaperRow, c.tray1);
    EXPECT_EQ(data.tray2PaperRow, c.tray2);
  }
  // A printer whose port has no monitor answers nothing: the rows stay.
  spooler::ClearBidiSchema(kCardPrinter);
  PrinterPrivateData data;
  data.tray1PaperRow = 7;
  ui::QueryTrayCards(data, kCardPrinter);
  EXPECT_EQ(data.tray1PaperRow, 7u);
}

// --- Job attributes ---

std::vector<std::uint8_t> ProcCaps(DWORD nupOptions, DWORD pageOrderFlags, DWORD copies) {
  // A level-1 print processor capabilities block: the level at offset 0, n-up options at 4, page
  // order flags at 8, and copies at 12.
  std::vector<std::uint8_t> bytes(kPrintProcessorCaps1Size);
  test::PutU32(bytes, 0, kPrintProcessorCapsLevel);
  test::PutU32(bytes, 4, nupOptions);
  test::PutU32(bytes, 8, pageOrderFlags);
  test::PutU32(bytes, 12, copies);
  return bytes;
}

std::vector<std::uint8_t> JobDevmode(SHORT copies, SHORT collate) {
  // A public-size device mode with the copies and collate fields marked, then set to the requested
  // values.
  auto bytes = test::ForeignDevmode(kPublicDevmodeSize, 0, DM_COPIES | DM_COLLATE);
  test::PutI16(bytes, dm::kCopies, copies);
  test::PutI16(bytes, dm::kCollate, collate);
  return bytes;
}

// Reads collate back, so the check can confirm the export left the caller's device mode alone.
SHORT CollateOf(const std::vector<std::uint8_t>& devmode) {
  return static_cast<SHORT>(test::GetU16(devmode, dm::kCollate));
}

TEST_F(SpoolerEventsTest, JobCopiesFollowWhatThePrintProcessorCanDo) {
  AddCardPrinter();
  struct Case {
    const char* what;
    DWORD processorCopies;
    SHORT copies;
    SHORT collate;
    DWORD jobCopies;
    DWORD driverCopies;
  };
  // With 3 copies wanted: a processor making 2 gives driver copies 3. One making 10 gives 1 when
  // collated and 999 when not. One making exactly 3 gives 3. A single copy gives 1. Job copies
  // always follow the device mode.
  const Case cases[] = {
      {"processor makes 2, collated", 2, 3, 1, 3, 3},
      {"processor makes 10, collated", 10, 3, 1, 3, 1},
      {"processor makes 10, not collated", 10, 3, 0, 3, 999},
      {"processor makes exactly as many", 3, 3, 0, 3, 3},
      {"one copy", 10, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The capabilities are stored before the printer is opened in each case.
    SetData(kCardPrinter, kPrintProcCapsValueName, ProcCaps(0, 0, c.processorCopies));
    OpenPrinter printer(kCardPrinter);
    auto devmode = JobDevmode(c.copies, c.collate);
    ATTRIBUTE_INFO_4 info{};
    ASSERT_TRUE(jobAttributes_(printer.Get(), reinterpret_cast<DEVMODEW*>(devmode.data()), 4,
                               reinterpret_cast<BYTE*>(&info)));
    EXPECT_EQ(info.dwJobNumberOfCopies, c.jobCopies);
    EXPECT_EQ(info.dwDrvNumberOfCopies, c.driverCopies);
    EXPECT_EQ(CollateOf(devmode), c.collate);
    EXPECT_EQ(info.dwJobNumberOfPagesPerSide, 1u);
    EXPECT_EQ(info.dwDrvNumberOfPagesPerSide, 1u);
    EXPECT_EQ(info.dwNupBorderFlags, 1u);
    EXPECT_EQ(info.dwNupDirection, 1u);
    // The fixed answers: one page per side on both sides, border and direction 1, duplex flags 2,
    // and 100% scaling.
    EXPECT_EQ(info.dwDuplexFlags, 2u);
    EXPECT_EQ(info.dwScalingPercentX, 100u);
    EXPECT_EQ(info.dwScalingPercentY, 100u);
  }
}

TEST_F(SpoolerEventsTest, JobAttributesFailWithoutProcessorCapabilitiesKeepingTheCallersValues) {
  AddCardPrinter();
  OpenPrinter printer(kCardPrinter);
  auto devmode = JobDevmode(3, 1);
  ATTRIBUTE_INFO_4 info;
  // Fills the block with 0xAB so untouched fields stay recognisable after the call.
  std::memset(&info, 0xAB, sizeof(info));
  EXPECT_FALSE(jobAttributes_(printer.Get(), reinterpret_cast<DEVMODEW*>(devmode.data()), 4,
                              reinterpret_cast<BYTE*>(&info)));
  EXPECT_EQ(info.dwJobNumberOfPagesPerSide, 0xABABABABu);
  EXPECT_EQ(info.dwDrvNumberOfCopies, 0xABABABABu);
  // Without the capabilities value the call fails. Most fields keep their 0xAB pattern, but
  // dwColorOptimization is found set to 0.
  EXPECT_EQ(info.dwColorOptimization, 0u);
  EXPECT_EQ(info.dwScalingPercentY, 0xABABABABu);
}

TEST_F(SpoolerEventsTest, JobAttributesByLevel) {
  AddCardPrinter();
  SetData(kCardPrinter, kPrintProcCapsValueName, ProcCaps(0, 0, 2));
  OpenPrinter printer(kCardPrinter);
  struct Case {
    DWORD level;
    BOOL result;
    std::size_t written;  // bytes of the block
  };
  // Levels 0 and 5 are refused. Levels 1 to 4 write 28, 32, 36 and 56 bytes.
  const Case cases[] = {{0, FALSE, 0}, {1, TRUE, 28}, {2, TRUE, 32}, {3, TRUE, 36}, {4, TRUE, 56}, {5, FALSE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    auto devmode = JobDevmode(3, 1);
    std::array<std::uint8_t, 64> block;
    block.fill(0xAB);
    SetLastError(0);
    EXPECT_EQ(jobAttributes_(printer.Get(), reinterpret_cast<DEVMODEW*>(devmode.data()), c.level, block.data()),
              c.result);
    if (!c.result) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Every byte past the level's size must still hold the fill, so no level writes more than its
    // block.
    for (std::size_t i = c.written; i < block.size(); ++i) ASSERT_EQ(block[i], 0xAB) << "byte " << i;
    if (c.written == 0) continue;
    ATTRIBUTE_INFO_4 info{};
    // Copies only the written bytes into a zeroed struct, so only fields that the level covers are
    // read.
    std::memcpy(&info, block.data(), c.written);
    EXPECT_EQ(info.dwJobNumberOfCopies, 3u);
    if (c.level >= 2) {
      EXPECT_EQ(info.dwColorOptimization, 0u);
    }
    if (c.level >= 3) {
      // From level 3 the Y resolution is copied from the job's device mode.
      EXPECT_EQ(info.dmYResolution, static_cast<SHORT>(test::GetU16(devmode, dm::kYResolution)));
    }
  }
  // A null device mode with a null output block fails with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(jobAttributes_(printer.Get(), nullptr, 1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SpoolerEventsTest, TheJobsDeviceModeIsWrittenOnlyWithinItsSize) {
  AddCardPrinter();
  SetData(kCardPrinter, kPrintProcCapsValueName, ProcCaps(0, 0, 2));
  OpenPrinter printer(kCardPrinter);
  ATTRIBUTE_INFO_4 info{};
  // No device mode: the printer's settings, one copy.
  ASSERT_TRUE(jobAttributes_(printer.Get(), nullptr, 4, reinterpret_cast<BYTE*>(&info)));
  EXPECT_EQ(info.dwJobNumberOfCopies, 1u);
  EXPECT_EQ(info.dwDrvNumberOfCopies, 1u);
  // A device mode that ends before its collate field keeps the bytes behind it.
  auto devmode = test::ForeignDevmode(96, 0, 0);
  devmode.resize(kPublicDevmodeSize, 0xEE);
  ASSERT_TRUE(jobAttributes_(printer.Get(), reinterpret_cast<DEVMODEW*>(devmode.data()), 4,
                             reinterpret_cast<BYTE*>(&info)));
  EXPECT_EQ(std::vector<std::uint8_t>(devmode.begin() + 96, devmode.end()),
            std::vector<std::uint8_t>(kPublicDevmodeSize - 96, 0xEE));
}

}  // namespace
}  // namespace zk::settings
