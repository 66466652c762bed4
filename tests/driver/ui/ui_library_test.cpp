// The user-interface library loaded by name, as the spooler loads it, and
// its conversion and capability exports against printers of a sysroot.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/settings/capabilities.h"
#include "driver/settings/conversion.h"
#include "driver/ui/ui_exports.h"
#include "platform/loader/loader.h"
#include "platform/win32/last_error.h"
#include "product/product_build.h"
#include "tests/driver/settings/spooler_fixture.h"

namespace zk::settings {
namespace {

using test::kCardPrinter;
using test::OpenPrinter;

// Bytes of a whole record: DC_SIZE 220 plus DC_EXTRA 23064, as the capability cases below expect.
constexpr LONG kRecordSize = 23284;

// SetUp loads the library and resolves the three exports the tests call through; each test still
// adds its own printer through the base fixture.
class UiLibraryTest : public test::SpoolerSettingsTest {
 protected:
  void SetUp() override {
    // The build's library name plus ".DLL", loaded by bare name as the spooler does rather than
    // from a full path.
    const std::u16string name = std::u16string(product::CurrentBuild().files.driverUi) + u".DLL";
    module_ = LoadLibraryW(name.c_str());
    // GetLastError is streamed so a failed load shows its reason.
    ASSERT_NE(module_, nullptr) << GetLastError();
    convert_ = reinterpret_cast<DrvConvertDevModeFn>(GetProcAddress(module_, "DrvConvertDevMode"));
    caps_ = reinterpret_cast<DrvDeviceCapabilitiesFn>(GetProcAddress(module_, "DrvDeviceCapabilities"));
    splCaps_ = reinterpret_cast<DrvSplDeviceCapsFn>(GetProcAddress(module_, "DrvSplDeviceCaps"));
    // All three exports must resolve; a missing one stops the test before any call through a null
    // pointer.
    ASSERT_TRUE(convert_ && caps_ && splCaps_);
  }
  void TearDown() override {
    // SetUp can fail before loading, so the handle is freed only when it was set.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Views a byte buffer as a record so the exports can be handed buffers padded with guard bytes.
  static DEVMODEW* Devmode(std::vector<std::uint8_t>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

  HMODULE module_ = nullptr;
  DrvConvertDevModeFn convert_ = nullptr;
  DrvDeviceCapabilitiesFn caps_ = nullptr;
  DrvSplDeviceCapsFn splCaps_ = nullptr;
};

TEST_F(UiLibraryTest, OnlyTheDriverInterfaceIsExported) {
  // Internal functions must not be reachable through GetProcAddress, while each driver entry point
  // listed next must be.
  for (const char* name : {"GetDriverSettings", "CreateSheetContext", "ParseInt", "SetupPageProc"}) {
    EXPECT_EQ(GetProcAddress(module_, name), nullptr) << name;
  }
  for (const char* name : {"DllMain", "DrvDocumentPropertySheets", "DrvDevicePropertySheets", "DrvDocumentProperties",
                           "DrvAdvancedDocumentProperties", "PrinterProperties"}) {
    EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  }
}

TEST_F(UiLibraryTest, ConvertDevModeSizesAndModes) {
  AddEditedPrinter();
  // A foreign record from the test helper, with its orientation set to 1.
  auto portrait = test::ForeignDevmode(220, 0, DM_ORIENTATION);
  test::PutI16(portrait, dm::kOrientation, 1);
  struct Case {
    const char* what;
    DWORD mode;
    LONG size;
    BOOL result;
    DWORD error;  // when it fails
    LONG sizeAfter;
    DWORD orientation;  // of the converted record
  };
  // Too small a size fails with ERROR_INSUFFICIENT_BUFFER; CDM_CONVERT then leaves the size at
  // 100, while CDM_DRIVER_DEFAULT reports the 23284 it needs. On success a conversion carries the
  // input's orientation 1 across, the driver default gives 2, and CDM_CONVERT351 is refused
  // outright.
  const Case cases[] = {
      {"convert, 100", CDM_CONVERT, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 100, 0},
      {"convert, whole", CDM_CONVERT, kRecordSize, TRUE, 0, kRecordSize, 1},
      {"default, 100", CDM_DRIVER_DEFAULT, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, kRecordSize, 0},
      {"default, whole", CDM_DRIVER_DEFAULT, kRecordSize, TRUE, 0, kRecordSize, 2},
      {"convert351", CDM_CONVERT351, kRecordSize, FALSE, ERROR_INVALID_PARAMETER, kRecordSize, 0},
  };
  std::u16string name(kCardPrinter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sixteen guard bytes of 0xEE after the record must survive every case, success or failure.
    std::vector<std::uint8_t> out(kRecordSize + 16, 0xEE);
    LONG size = c.size;
    // Cleared so a failing case's error is known to come from this call.
    SetLastError(0);
    EXPECT_EQ(convert_(name.data(), Devmode(portrait), Devmode(out), &size, c.mode), c.result);
    EXPECT_EQ(size, c.sizeAfter);
    EXPECT_EQ(std::vector<std::uint8_t>(out.end() - 16, out.end()), std::vector<std::uint8_t>(16, 0xEE));
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    const auto devmode = test::DecodeDevmode(out);
    EXPECT_EQ(devmode->options.orientation, c.orientation);
    // 19 is the printer's own print mode, so even a conversion from a foreign record carries the
    // printer's private settings.
    EXPECT_EQ(devmode->front.printMode, 19) << "the printer's settings";
    EXPECT_EQ(devmode->signature, kDevmodeSignature);
  }
  // A printer that does not exist.
  std::u16string unknown = u"No Such Printer";
  std::vector<std::uint8_t> out(kRecordSize);
  LONG size = kRecordSize;
  // An unknown printer name fails with ERROR_INVALID_PARAMETER even though the buffer is big
  // enough.
  EXPECT_FALSE(convert_(unknown.data(), nullptr, Devmode(out), &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Packs 16-bit values low byte first, as the exports write them: 256 becomes 0x00, 0x01.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> words) {
  std::vector<std::uint8_t> bytes;
  for (auto w : words) {
    bytes.push_back(static_cast<std::uint8_t>(w));
    bytes.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return bytes;
}

// The same for 32-bit values: 875 becomes 0x6B, 0x03, 0x00, 0x00.
std::vector<std::uint8_t> Dwords(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (auto v : values) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return bytes;
}

// A fixed-width UTF-16 field of `chars` characters, zero-filled after the text, the shape each
// name capability writes per entry.
std::vector<std::uint8_t> Name(std::u16string_view text, std::size_t chars) {
  std::vector<std::uint8_t> bytes(chars * 2, 0);
  for (std::size_t i = 0; i < text.size(); ++i) test::PutU16(bytes, 2 * i, text[i]);
  return bytes;
}

TEST_F(UiLibraryTest, DeviceCapabilitiesAnswersAndBytesWritten) {
  AddCardPrinter();
  OpenPrinter printer(kCardPrinter);
  const auto defaults = test::DefaultRecord(kCardPrinter);
  struct Case {
    WORD index;
    DWORD answer;
    std::vector<std::uint8_t> written;
  };
  // Each answer comes with the exact bytes written; an empty list means nothing may be written.
  // DC_MINEXTENT and DC_MAXEXTENT pack the DC_PAPERSIZE point as 875 × 65536 + 560, length high
  // and width low. DC_NUP, DC_MANUFACTURER, DC_FILEDEPENDENCIES and the unknown index 99 give
  // GDI_ERROR.
  const Case cases[] = {
      {DC_FIELDS, defaults->devmode.pub.dmFields, {}},
      {DC_PAPERS, 1, Words({256})},
      {DC_PAPERSIZE, 1, Dwords({560, 875})},
      {DC_MINEXTENT, 875u * 65536 + 560, Dwords({560, 875})},
      {DC_MAXEXTENT, 875u * 65536 + 560, Dwords({560, 875})},
      {DC_BINS, 1, Words({14})},
      {DC_DUPLEX, 1, {}},
      {DC_SIZE, 220, {}},
      {DC_EXTRA, 23064, {}},
      {DC_VERSION, 0x0401, {}},
      {DC_DRIVER, 0x0500, {}},
      {DC_BINNAMES, 1, Name(u"Card Tray", 24)},
      {DC_ENUMRESOLUTIONS, 1, Dwords({300, 300})},
      {DC_TRUETYPE, 1, {}},
      {DC_PAPERNAMES, 1, Name(u"Standard", 64)},
      {DC_ORIENTATION, 90, {}},
      {DC_COPIES, 999, {}},
      {DC_COLLATE, 1, {}},
      {DC_MEDIAREADY, 1, Name(u"Standard", 64)},
      {DC_STAPLE, 0, {}},
      {DC_COLORDEVICE, 1, {}},
      {DC_MEDIATYPENAMES, 1, Name(u"PVC", 64)},
      {DC_MEDIATYPES, 1, Dwords({1})},
      {DC_NUP, GDI_ERROR, {}},
      {DC_MANUFACTURER, GDI_ERROR, {}},
      {DC_FILEDEPENDENCIES, GDI_ERROR, {}},
      {99, GDI_ERROR, {}},
  };
  std::u16string name(kCardPrinter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // 512 bytes of 0xEE; comparing the whole buffer checks both the bytes written and that nothing
    // past them changed.
    std::vector<std::uint8_t> out(512, 0xEE);
    EXPECT_EQ(caps_(printer.Get(), name.data(), c.index, out.data(), nullptr), c.answer);
    std::vector<std::uint8_t> expected = c.written;
    expected.resize(512, 0xEE);
    EXPECT_EQ(out, expected);
    // A null buffer must still give the same answer, the count a caller sizes its buffer by.
    EXPECT_EQ(caps_(printer.Get(), name.data(), c.index, nullptr, nullptr), c.answer) << "without a buffer";
  }
}

TEST_F(UiLibraryTest, OrientationFollowsAMergedDeviceMode) {
  AddCardPrinter();
  OpenPrinter printer(kCardPrinter);
  auto own = test::DefaultRecord(kCardPrinter);
  // Setting landscapeDirection to 1 in a record passed as the device mode turns the answer from 90
  // to 270 degrees.
  own->devmode.options.landscapeDirection = 1;
  auto bytes = test::OwnDevmodeBytes(*own);
  std::u16string name(kCardPrinter);
  EXPECT_EQ(caps_(printer.Get(), name.data(), DC_ORIENTATION, nullptr, Devmode(bytes)), 270u);
  EXPECT_EQ(caps_(printer.Get(), name.data(), DC_ORIENTATION, nullptr, nullptr), 90u) << "the printer's own";
}

TEST_F(UiLibraryTest, SplDeviceCapsByBufferSize) {
  AddCardPrinter();
  OpenPrinter printer(kCardPrinter);
  struct Case {
    WORD capability;
    bool buffer;
    DWORD chars;
    DWORD answer;
    std::vector<std::uint8_t> written;
  };
  // The buffer size is counted in characters: 63 is too small for one 64-character paper name and
  // gives GDI_ERROR, while 127 and 64 suffice; without a buffer only the count comes back.
  // DC_PAPERS gets GDI_ERROR here even with room.
  const Case cases[] = {
      {DC_PAPERNAMES, false, 0, 1, {}},
      {DC_PAPERNAMES, true, 63, GDI_ERROR, {}},
      {DC_PAPERNAMES, true, 127, 1, Name(u"Standard", 64)},
      {DC_MEDIAREADY, false, 0, 1, {}},
      {DC_MEDIAREADY, true, 64, 1, Name(u"Standard", 64)},
      {DC_PAPERS, true, 128, GDI_ERROR, {}},
  };
  std::u16string name(kCardPrinter);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capability) + " " + std::to_string(c.chars));
    std::vector<std::uint8_t> out(300, 0xEE);
    // When c.buffer is false a null pointer is passed, so nothing may be written and all 300 guard
    // bytes must stay.
    EXPECT_EQ(splCaps_(printer.Get(), name.data(), c.capability, c.buffer ? out.data() : nullptr, c.chars, nullptr),
              c.answer);
    std::vector<std::uint8_t> expected = c.written;
    expected.resize(300, 0xEE);
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
}  // namespace zk::settings
