// The capability answers and the bytes each writes.
#include <gtest/gtest.h>

#include "driver/settings/capabilities.h"
#include "driver/settings/merge.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

// Each value is written low byte first in width bytes: 2 for the WORD lists, 4 for the paired
// sizes and resolutions.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> values, std::size_t width) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t v : values) {
    for (std::size_t i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return bytes;
}

// One fixed-size UTF-16 entry per name, NUL-padded.
std::vector<std::uint8_t> Names(std::initializer_list<std::u16string_view> names, std::size_t entryChars) {
  std::vector<std::uint8_t> bytes;
  for (auto name : names) {
    for (std::size_t i = 0; i < entryChars; ++i) {
      // Names longer than entryChars are cut and shorter ones padded with NUL units, each unit
      // written low byte first.
      const char16_t c = i < name.size() ? name[i] : u'\0';
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
  }
  return bytes;
}

struct CapabilityCase {
  const char* name;
  DWORD index;
  DWORD answer;
  std::vector<std::uint8_t> output;
};

TEST(DeviceCapabilitiesTest, AnswerAndOutputPerIndex) {
  const auto record = test::DefaultRecord(u"Card Printer");
  // The extents pack length in the high word and width in the low one, 875 * 65536 + 560, and min
  // and max both give the one card size. DC_FIELDS, DC_SIZE and DC_EXTRA return the default
  // dmFields, dmSize and dmDriverExtra. Name entries take 24 units for bins and 64 for papers and
  // media types. The last case shows that only the low 16 bits of the index are read.
  const CapabilityCase cases[] = {
      {"DC_FIELDS", DC_FIELDS, 0x0200AF4F, {}},
      {"DC_PAPERS", DC_PAPERS, 1, Words({256}, 2)},
      {"DC_PAPERSIZE", DC_PAPERSIZE, 1, Words({560, 875}, 4)},
      {"DC_MINEXTENT", DC_MINEXTENT, 875 * 65536 + 560, Words({560, 875}, 4)},
      {"DC_MAXEXTENT", DC_MAXEXTENT, 875 * 65536 + 560, Words({560, 875}, 4)},
      {"DC_BINS", DC_BINS, 1, Words({14}, 2)},
      {"DC_DUPLEX", DC_DUPLEX, 1, {}},
      {"DC_SIZE", DC_SIZE, 220, {}},
      {"DC_EXTRA", DC_EXTRA, 23064, {}},
      {"DC_VERSION", DC_VERSION, 0x0401, {}},
      {"DC_DRIVER", DC_DRIVER, 0x0500, {}},
      {"DC_BINNAMES", DC_BINNAMES, 1, Names({u"Card Tray"}, 24)},
      {"DC_ENUMRESOLUTIONS", DC_ENUMRESOLUTIONS, 1, Words({300, 300}, 4)},
      {"DC_TRUETYPE", DC_TRUETYPE, 1, {}},
      {"DC_PAPERNAMES", DC_PAPERNAMES, 1, Names({u"Standard"}, 64)},
      {"DC_ORIENTATION", DC_ORIENTATION, 90, {}},
      {"DC_COPIES", DC_COPIES, 999, {}},
      {"DC_COLLATE", DC_COLLATE, 1, {}},
      {"DC_MEDIAREADY", DC_MEDIAREADY, 1, Names({u"Standard"}, 64)},
      {"DC_STAPLE", DC_STAPLE, 0, {}},
      {"DC_COLORDEVICE", DC_COLORDEVICE, 1, {}},
      {"DC_MEDIATYPENAMES", DC_MEDIATYPENAMES, 1, Names({u"PVC"}, 64)},
      {"DC_MEDIATYPES", DC_MEDIATYPES, 1, Words({1}, 4)},
      {"high bits ignored", 0x00050000 | DC_COPIES, 999, {}},
  };
  for (const auto& c : cases) {
    const CapabilityAnswer answer = DeviceCapability(*record, c.index);
    EXPECT_EQ(answer.value, c.answer) << c.name;
    EXPECT_EQ(answer.output, c.output) << c.name;
  }
}

TEST(DeviceCapabilitiesTest, UnsupportedIndicesAnswerMinusOneAndWriteNothing) {
  const auto record = test::DefaultRecord();
  for (DWORD index : {DC_FILEDEPENDENCIES, DC_BINADJUST, DC_EMF_COMPLIANT, DC_DATATYPE_PRODUCED, DC_MANUFACTURER,
                      DC_MODEL, DC_PERSONALITY, DC_PRINTRATE, DC_PRINTRATEUNIT, DC_PRINTERMEM, DC_PRINTRATEPPM,
                      DC_NUP, WORD{0}, WORD{36}, WORD{0xFFFF}}) {
    const CapabilityAnswer answer = DeviceCapability(*record, index);
    EXPECT_EQ(answer.value, GDI_ERROR) << index;
    EXPECT_TRUE(answer.output.empty()) << index;
  }
}

TEST(DeviceCapabilitiesTest, AnswersFollowTheMergedRecord) {
  auto record = test::DefaultRecord(u"Card Printer");
  auto own = test::DefaultRecord(u"Card Printer");
  own->devmode.options.landscapeDirection = 1;
  own->devmode.options.customWidth = 500;  // never taken from a caller's private part
  // Once merged, landscapeDirection 1 turns DC_ORIENTATION from 90 into 270. The caller's
  // customWidth of 500 is dropped, so the size stays 560 by 875.
  ApplyCallerDevmode(*record, test::OwnDevmodeBytes(*own), u"Card Printer", 205, false, {});
  EXPECT_EQ(DeviceCapability(*record, DC_ORIENTATION).value, 270u);
  EXPECT_EQ(DeviceCapability(*record, DC_PAPERSIZE).output, Words({560, 875}, 4));

  // Edits made to the record after the merge show in the next answers, so each call reads the
  // record as it stands.
  record->privateData.featureSelectors.collate = 0;
  EXPECT_EQ(DeviceCapability(*record, DC_COLLATE).value, 0u);
  record->devmode.options.customWidth = 540;
  EXPECT_EQ(DeviceCapability(*record, DC_PAPERSIZE).output, Words({540, 875}, 4));
}

TEST(DeviceCapabilitiesTest, MediaReadyNamesOnlyTrayRowsThatExist) {
  auto record = test::DefaultRecord();
  // Row 0 names Standard while row 5 adds nothing; once tray 1 is out of range as well, the answer
  // is 0 with no bytes.
  record->privateData.tray2PaperRow = 5;
  record->privateData.tray1PaperRow = 0;
  CapabilityAnswer answer = DeviceCapability(*record, DC_MEDIAREADY);
  EXPECT_EQ(answer.value, 1u);
  EXPECT_EQ(answer.output, Names({u"Standard"}, 64));

  record->privateData.tray1PaperRow = 0xFFFFFFFF;
  answer = DeviceCapability(*record, DC_MEDIAREADY);
  EXPECT_EQ(answer.value, 0u);
  EXPECT_TRUE(answer.output.empty());
}

struct SplCase {
  const char* name;
  WORD capability;
  // An empty optional means no buffer; for the two name capabilities that returns the count and
  // writes nothing.
  std::optional<DWORD> bufferChars;
  DWORD answer;
  std::size_t namesWritten;
};

TEST(SplDeviceCapsTest, PaperNamesAndMediaReadyByBufferSize) {
  const auto record = test::DefaultRecord();
  // A buffer must hold at least one 64-unit name. 0 or 63 units fail with GDI_ERROR, while 64, 127
  // and 0xFFFFFFFF write exactly one entry. Capabilities other than the two name lists fail
  // whatever the buffer.
  const SplCase cases[] = {
      {"paper names, no buffer", DC_PAPERNAMES, std::nullopt, 1, 0},
      {"paper names, 63", DC_PAPERNAMES, 63, GDI_ERROR, 0},
      {"paper names, 0", DC_PAPERNAMES, 0, GDI_ERROR, 0},
      {"paper names, 64", DC_PAPERNAMES, 64, 1, 1},
      {"paper names, 127", DC_PAPERNAMES, 127, 1, 1},
      {"paper names, huge", DC_PAPERNAMES, 0xFFFFFFFF, 1, 1},
      {"media ready, no buffer", DC_MEDIAREADY, std::nullopt, 1, 0},
      {"media ready, 63", DC_MEDIAREADY, 63, GDI_ERROR, 0},
      {"media ready, 200", DC_MEDIAREADY, 200, 1, 1},
      {"copies", DC_COPIES, 200, GDI_ERROR, 0},
      {"papers", DC_PAPERS, std::nullopt, GDI_ERROR, 0},
  };
  for (const auto& c : cases) {
    const CapabilityAnswer answer = SplDeviceCapability(*record, c.capability, c.bufferChars);
    EXPECT_EQ(answer.value, c.answer) << c.name;
    EXPECT_EQ(answer.output, c.namesWritten ? Names({u"Standard"}, 64) : std::vector<std::uint8_t>{}) << c.name;
  }
}

}  // namespace
}  // namespace zk::settings
