// The working record from what the spooler stored, and what GetDriverSettings
// hands back.
#include <gtest/gtest.h>

#include "driver/settings/driver_settings.h"
#include "platform/text/fixed_field.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

using test::RunGetDriverSettings;
using test::StoredPrinter;
using test::View;

// The queried printer name. EditedPrinter can be given another name, so the stored device name can
// differ from this query.
constexpr std::u16string_view kQueryPrinter = u"Card Printer";
// These are passed as versionCode. The tests below expect kQueryXp to refuse another printer's
// device mode and kQueryVista to accept it.
constexpr int kQueryXp = 104;
constexpr int kQueryVista = 203;

// A printer whose stored settings differ from the defaults.
StoredPrinter EditedPrinter(std::u16string_view name = kQueryPrinter) {
  // Each edit differs from the defaults, so a test can tell a stored record from a default one.
  // Those edits are printMode 19 and landscapeDirection 1 in the device mode, and copies 0 in the
  // stored value.
  auto record = test::DefaultRecord(name);
  record->devmode.signature = kDevmodeSignature;
  record->devmode.front.printMode = 19;
  record->devmode.options.landscapeDirection = 1;
  record->devmode.pub.dmScale = 55;  // the stored public part is kept as stored
  record->privateData.featureSelectors.copies = 0;
  return StoredPrinter::From(*record);
}

// Returns the record LoadStoredSettings filled. When taken is given, it receives true if the
// stored bytes were used and false if the defaults were. The query always names kQueryPrinter,
// whatever name the stored printer carries.
std::unique_ptr<DriverSettingsRecord> Load(const StoredPrinter& printer, int versionCode, bool* taken = nullptr) {
  auto record = std::make_unique<DriverSettingsRecord>();
  const bool fromStore = LoadStoredSettings(*record, View(printer.devmode), View(printer.value), kQueryPrinter, versionCode);
  if (taken) *taken = fromStore;
  return record;
}

// The record expected whenever the store is refused: the defaults plus this driver's signature
// word.
std::unique_ptr<DriverSettingsRecord> DefaultsWithSignature() {
  auto record = test::DefaultRecord(kQueryPrinter);
  record->devmode.signature = kDevmodeSignature;
  return record;
}

// An edited printer read at the Vista version code must come back as its stored bytes, not as the
// defaults.
TEST(LoadStoredSettingsTest, StoredSettingsAreTakenAsStored) {
  const StoredPrinter printer = EditedPrinter();
  bool taken = false;
  const auto record = Load(printer, kQueryVista, &taken);
  EXPECT_TRUE(taken);
  // The record encodes as the stored device mode followed directly by the stored value, with no
  // byte added or changed between them.
  std::vector<std::uint8_t> expected = *printer.devmode;
  expected.insert(expected.end(), printer.value->begin(), printer.value->end());
  EXPECT_EQ(EncodeDriverSettingsRecord(*record), expected);
}

TEST(LoadStoredSettingsTest, AValueOfAnyOtherSizeGivesTheDefaultsDeviceModeIncluded) {
  // 159 and 161 lie one byte either side of the 160 bytes the private data spans (23284 + 156 + 4
  // in the layout table). 0 is an empty value and the empty optional is an absent one.
  for (const std::optional<std::size_t> size : {std::optional<std::size_t>(159), std::optional<std::size_t>(161),
                                                std::optional<std::size_t>(0), std::optional<std::size_t>()}) {
    SCOPED_TRACE(size ? std::to_string(*size) : "absent");
    StoredPrinter printer = EditedPrinter();
    if (size) {
      printer.value->resize(*size);
    } else {
      printer.value.reset();
    }
    bool taken = true;
    const auto record = Load(printer, kQueryVista, &taken);
    EXPECT_FALSE(taken);
    // The stored device mode here is valid, yet it is dropped together with the value: printMode
    // 19 does not survive.
    EXPECT_EQ(*record, *DefaultsWithSignature());
  }
}

TEST(LoadStoredSettingsTest, AStoredDeviceModeOfAnotherSizeGivesTheDefaults) {
  // Three ways to break the stored device mode: a self-consistent header of another size, a header
  // claiming more bytes than are stored, and no device mode at all.
  const std::pair<const char*, void (*)(StoredPrinter&)> cases[] = {
      {"older layout",
       [](StoredPrinter& p) {
         auto& devmode = *p.devmode;
         test::PutU16(devmode, dm::kDriverExtra, 23000);
         // The older layout ends in its own signature at 220 + 23000 - 4. It is still refused
         // because its private part is not the 23064 bytes this record holds.
         devmode.resize(220 + 23000);
         test::PutU32(devmode, devmode.size() - 4, kDevmodeSignature);
       }},
      {"fewer bytes than claimed", [](StoredPrinter& p) { p.devmode->resize(23000); }},
      {"none", [](StoredPrinter& p) { p.devmode.reset(); }},
  };
  for (const auto& [name, edit] : cases) {
    StoredPrinter printer = EditedPrinter();
    edit(printer);
    EXPECT_EQ(*Load(printer, kQueryVista), *DefaultsWithSignature()) << name;
  }
}

TEST(LoadStoredSettingsTest, AStoredDeviceModeWithoutTheSignatureGivesTheDefaults) {
  StoredPrinter printer = EditedPrinter();
  // Only the signature word is zeroed, while size and name stay intact, so the signature alone
  // decides the refusal.
  test::PutU32(*printer.devmode, block::kSignature, 0);
  EXPECT_EQ(*Load(printer, kQueryVista), *DefaultsWithSignature());
}

TEST(LoadStoredSettingsTest, AnotherPrintersDeviceModeIsRefusedOnlyBeforeVista) {
  const StoredPrinter printer = EditedPrinter(u"Other Printer");
  bool taken = true;
  // The same bytes at two versions. Before Vista the name mismatch refuses the store; from Vista
  // on, printMode 19 shows that the stored device mode was kept.
  EXPECT_EQ(*Load(printer, kQueryXp, &taken), *DefaultsWithSignature());
  EXPECT_FALSE(taken);
  EXPECT_EQ(Load(printer, kQueryVista, &taken)->devmode.front.printMode, 19);
  EXPECT_TRUE(taken);
}

TEST(GetDriverSettingsTest, PlainApplicationDevmodeComesBackAsAWholeRecord) {
  const StoredPrinter printer = EditedPrinter();
  // A 220-byte public part with no private bytes, flagging only orientation as set.
  auto in = test::ForeignDevmode(220, 0, DM_ORIENTATION);
  test::PutI16(in, dm::kOrientation, 1);
  const auto out = RunGetDriverSettings(printer, kQueryPrinter, in, DM_COPY | DM_MODIFY, kQueryVista);
  // The output is a whole device mode of this driver, not the caller's 220 bytes.
  ASSERT_EQ(out.size(), kPrivateDevmodeSize);
  const auto devmode = test::DecodeDevmode(out);
  EXPECT_EQ(devmode->pub.dmOrientation, 1);
  EXPECT_EQ(devmode->options.orientation, 1u);
  EXPECT_EQ(devmode->front.printMode, 19) << "the private part is the printer's";
  EXPECT_EQ(devmode->options.landscapeDirection, 1u);
  EXPECT_EQ(devmode->signature, kDevmodeSignature);
  EXPECT_EQ(devmode->pub.dmScale, 100) << "the merge rebuilt the public part";
}

TEST(GetDriverSettingsTest, AnInputShorterThanThePublicPartComesBackAsGiven) {
  // dmSize 156 is shorter than the 220-byte public part. The 40 trailing bytes get the pattern i &
  // 0xFF, so any change to them would show.
  auto in = test::ForeignDevmode(156, 40, DM_ORIENTATION);
  test::PutI16(in, dm::kOrientation, 1);
  for (std::size_t i = 156; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i);
  for (DWORD merge : {DM_MODIFY, GDS_MERGE}) {
    EXPECT_EQ(RunGetDriverSettings(EditedPrinter(), kQueryPrinter, in, DM_COPY | merge, kQueryVista), in);
  }
  // Without a merge flag the input is not looked at.
  EXPECT_EQ(RunGetDriverSettings(EditedPrinter(), kQueryPrinter, in, DM_COPY, kQueryVista), *EditedPrinter().devmode);
}

TEST(GetDriverSettingsTest, AShortInputsPrivatePartIsCappedAtTheRecordsPrivateSize) {
  // dmSize 100 with 23100 private bytes claimed and given, all 0x5A. The record's private part
  // holds only 23064, which is 23284 - 220.
  std::vector<std::uint8_t> in(100 + 23100, 0x5A);
  test::PutU16(in, dm::kSpecVersion, 0x0400);
  test::PutU16(in, dm::kSize, 100);
  test::PutU16(in, dm::kDriverExtra, 23100);
  test::PutU32(in, dm::kFields, 0);
  const auto out = RunGetDriverSettings(EditedPrinter(), kQueryPrinter, in, DM_COPY | DM_MODIFY, kQueryVista);
  // 100 + 23064: the private bytes are cut to the record's size and dmDriverExtra is rewritten to
  // match. The caller's own header words stay.
  ASSERT_EQ(out.size(), 100u + 23064u);
  EXPECT_EQ(test::GetU16(out, dm::kSpecVersion), 0x0400);
  EXPECT_EQ(test::GetU16(out, dm::kSize), 100);
  EXPECT_EQ(test::GetU16(out, dm::kDriverExtra), 23064);
  EXPECT_TRUE(std::equal(out.begin() + 100, out.end(), in.begin() + 100));

  // A claim beyond the bytes given copies only the bytes given.
  in.resize(100 + 10);
  const auto shortOut = RunGetDriverSettings(EditedPrinter(), kQueryPrinter, in, DM_COPY | DM_MODIFY, kQueryVista);
  // Only 10 private bytes remain, so 100 + 10 come back, and dmDriverExtra says 10 rather than the
  // 23100 still claimed.
  ASSERT_EQ(shortOut.size(), 110u);
  EXPECT_EQ(test::GetU16(shortOut, dm::kDriverExtra), 10);
}

TEST(GetDriverSettingsTest, CopyRecordHandsBackTheWholeWorkingRecord) {
  const StoredPrinter printer = EditedPrinter();
  std::vector<std::uint8_t> expected = *printer.devmode;
  expected.insert(expected.end(), printer.value->begin(), printer.value->end());
  // With no input, GDS_COPY_RECORD returns the stored device mode and value as one record; adding
  // DM_COPY does not change that.
  EXPECT_EQ(RunGetDriverSettings(printer, kQueryPrinter, std::nullopt, GDS_COPY_RECORD, kQueryVista), expected);
  EXPECT_EQ(RunGetDriverSettings(printer, kQueryPrinter, std::nullopt, GDS_COPY_RECORD | DM_COPY, kQueryVista), expected);
  // DM_UPDATE alone copies nothing out.
  EXPECT_TRUE(RunGetDriverSettings(printer, kQueryPrinter, std::nullopt, DM_UPDATE, kQueryVista).empty());
}

TEST(GetDriverSettingsTest, OwnRecordForThisPrinterIsTakenWithItsSignature) {
  auto own = test::DefaultRecord(kQueryPrinter);
  own->devmode.back.uvMode = 19;
  own->devmode.options.optionWord7 = 2;
  const auto in = test::OwnDevmodeBytes(*own);
  // The input is this driver's own device mode for the queried printer. It is merged at the
  // pre-Vista version code, where another name would be refused.
  const auto out = RunGetDriverSettings(EditedPrinter(), kQueryPrinter, in, GDS_COPY_RECORD | DM_MODIFY, kQueryXp);
  const auto record = test::DecodeRecord(out);
  EXPECT_EQ(record->devmode.back.uvMode, 19);
  EXPECT_EQ(record->devmode.options.optionWord7, 2u);
  EXPECT_EQ(record->privateData.featureSelectors.copies, 0u) << "the value stays the printer's";
}

}  // namespace
}  // namespace zk::settings
