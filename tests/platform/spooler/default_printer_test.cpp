// The user's default printer ("Device" under the user's Windows key): one
// printer at a time carries the default attribute, the one "Device" names.
// When it goes, the printer that was the default before it takes its place
// again, else the first printer left, none when none is left; a rename
// keeps it.
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/printer_changes.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/utf.h"
#include "spooler_fixture.h"
#include "tests/support/printer_setup.h"

namespace zk::spooler::testing {
namespace {

std::optional<std::u16string> Device() {
  registry::RegKey key;
  if (key.Open(HKEY_CURRENT_USER, kUserWindowsKey) != ERROR_SUCCESS) return std::nullopt;
  std::u16string device;
  if (registry::GetString(key.Get(), kDefaultDeviceValue, device) != ERROR_SUCCESS) return std::nullopt;
  return device;
}

class DefaultPrinterTest : public SpoolerTest {
 protected:
  // Printers "A", "B" and "C" on ports "PA", "PB" and "PC"; `defaultOne`
  // is the default, as an installer makes it.
  static void AddPrinters(std::u16string_view defaultOne) {
    for (const std::u16string name : {u"C", u"A", u"B"}) {
      PrinterSetup s = Printer(name);
      s.port = u"P" + name;
      if (name == defaultOne) s.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
      ASSERT_EQ(zk::test::AddPrinterAndDriver(s), ERROR_SUCCESS);
    }
    ASSERT_EQ(WriteDefaultDevice(defaultOne, u"P" + std::u16string(defaultOne)), ERROR_SUCCESS);
  }
  static bool MarkedDefault(std::u16string_view printer) {
    const auto record = ReadPrinter(printer);
    return record && (record->attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0;
  }
  // The printers carrying the default attribute; the default printer alone.
  static std::vector<std::u16string> Marked() {
    std::vector<std::u16string> marked;
    for (const auto& name : ListPrinters()) {
      if (MarkedDefault(name)) marked.push_back(name);
    }
    return marked;
  }
};

TEST_F(DefaultPrinterTest, ANewDefaultTakesTheMarkFromTheOldOne) {
  AddPrinters(u"B");
  ASSERT_EQ(SetDefaultPrinter(u"c"), ERROR_SUCCESS);
  EXPECT_EQ(Device(), u"C,winspool,PC");
  EXPECT_EQ(Marked(), std::vector<std::u16string>{u"C"});
  // As an installer adds a printer to be the default.
  PrinterSetup added = Printer(u"D");
  added.port = u"PD";
  added.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
  ASSERT_EQ(zk::test::AddPrinterAndDriver(added), ERROR_SUCCESS);
  EXPECT_EQ(Device(), u"D,winspool,PD");
  EXPECT_EQ(Marked(), std::vector<std::u16string>{u"D"});
  EXPECT_EQ(SetDefaultPrinter(u"Nobody"), ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(Marked(), std::vector<std::u16string>{u"D"});
}

// The user had B; an installed printer became the default and is
// uninstalled again: B is the default again, not the first printer listed.
TEST_F(DefaultPrinterTest, DeletingTheDefaultGivesItBackToTheOneBefore) {
  AddPrinters(u"B");
  ASSERT_EQ(SetDefaultPrinter(u"C"), ERROR_SUCCESS);
  PrinterSetup added = Printer(u"New");
  added.port = u"PN";
  added.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
  ASSERT_EQ(zk::test::AddPrinterAndDriver(added), ERROR_SUCCESS);
  ASSERT_EQ(DeletePrinter(u"New"), ERROR_SUCCESS);
  EXPECT_EQ(Device(), u"C,winspool,PC");
  EXPECT_EQ(Marked(), std::vector<std::u16string>{u"C"});
  ASSERT_EQ(DeletePrinter(u"C"), ERROR_SUCCESS);
  EXPECT_EQ(Device(), u"B,winspool,PB");
  EXPECT_EQ(Marked(), std::vector<std::u16string>{u"B"});
  // A former default deleted meanwhile is passed over.
  EXPECT_EQ(SetDefaultPrinter(u"C"), ERROR_INVALID_PRINTER_NAME);
  ASSERT_EQ(SetDefaultPrinter(u"A"), ERROR_SUCCESS);
  ASSERT_EQ(DeletePrinter(u"B"), ERROR_SUCCESS);
  ASSERT_EQ(DeletePrinter(u"A"), ERROR_SUCCESS);
  EXPECT_EQ(Device(), std::nullopt);
  EXPECT_EQ(Marked(), std::vector<std::u16string>{});
}

TEST_F(DefaultPrinterTest, DeletingTheDefaultMovesItToTheFirstPrinterLeft) {
  struct Case {
    const char16_t* defaultOne;
    const char16_t* deleted;
    std::optional<std::u16string> device;
  };
  const Case cases[] = {
      {u"B", u"B", u"A,winspool,PA"},
      {u"A", u"a", u"B,winspool,PB"},  // the name without case
      {u"B", u"C", u"B,winspool,PB"},  // another printer: the default stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::Narrow(c.deleted));
    AddPrinters(c.defaultOne);
    ASSERT_EQ(DeletePrinter(c.deleted), ERROR_SUCCESS);
    EXPECT_EQ(Device(), c.device);
    EXPECT_EQ(DefaultPrinterName(), c.device->substr(0, 1));
    EXPECT_EQ(Marked(), std::vector<std::u16string>{c.device->substr(0, 1)});
    for (const auto& name : ListPrinters()) ASSERT_EQ(DeletePrinter(name), ERROR_SUCCESS);
  }
}

TEST_F(DefaultPrinterTest, DeletingTheLastPrinterLeavesNoDefault) {
  AddPrinters(u"A");
  for (const std::u16string name : {u"A", u"B"}) ASSERT_EQ(DeletePrinter(name), ERROR_SUCCESS);
  EXPECT_EQ(Device(), u"C,winspool,PC");
  ASSERT_EQ(DeletePrinter(u"C"), ERROR_SUCCESS);
  EXPECT_EQ(Device(), std::nullopt);
  EXPECT_EQ(DefaultPrinterName(), std::nullopt);
}

TEST_F(DefaultPrinterTest, ARenamedDefaultStaysTheDefault) {
  AddPrinters(u"B");
  ASSERT_EQ(RenamePrinterNotified(u"B", u"Z"), ERROR_SUCCESS);
  EXPECT_EQ(Device(), u"Z,winspool,PB");
  EXPECT_EQ(Marked(), std::vector<std::u16string>{u"Z"});
  // As a former default it keeps its new name.
  ASSERT_EQ(SetDefaultPrinter(u"A"), ERROR_SUCCESS);
  ASSERT_EQ(DeletePrinter(u"A"), ERROR_SUCCESS);
  EXPECT_EQ(Device(), u"Z,winspool,PB");
}

}  // namespace
}  // namespace zk::spooler::testing
