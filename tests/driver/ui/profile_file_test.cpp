// The printer profile file: save, load back, refusals, failed writes.
#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/ui/profile_file.h"
#include "platform/profile/ini_file.h"
#include "platform/profile/profile.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/fixed_field.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zk::settings::DriverSettingsRecord;
using zk::settings::PrivateDevmode;
using namespace zk::ui::profile;

// The profile path in the driver's Windows-style namespace. The fixture maps it to a host path
// under the temporary system root, and most tests save to it and load from it.
const std::u16string kPath = u"C:\\profiles\\job.dat";

// Compares two records through their encoded byte form, so fields without a name compare too.
// Returns the offset of the first differing byte, or nullopt when the encodings match. The loop
// walks x's length and reads y at the same offsets.
std::optional<std::size_t> FirstDifference(const PrivateDevmode& a, const PrivateDevmode& b) {
  const auto x = zk::settings::EncodePrivateDevmode(a);
  const auto y = zk::settings::EncodePrivateDevmode(b);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] != y[i]) return i;
  }
  return std::nullopt;
}

// Puts text into a fixed-size UTF-16 field of the record. How long text is cut or terminated is
// left to CopyToField.
void SetText(std::span<char16_t> field, std::u16string_view text) { zk::text::CopyToField(field, text); }

// A record whose every profile field holds a value of its accepted set, most
// of them not the default.
PrivateDevmode RichRecord() {
  // BuildDefaultSettings fills the whole heap-allocated settings record, and only its device mode
  // is kept. Every edit below therefore starts from the defaults.
  auto record = std::make_unique<DriverSettingsRecord>();
  zk::settings::BuildDefaultSettings(*record, std::nullopt);
  PrivateDevmode d = record->devmode;
  d.job.copies = d.options.copies = 12;
  d.job.orientation = d.options.orientation = 1;
  d.job.sideMode = 32;
  d.job.cardFlags = 0x13;  // reverse before ejection, turn over, back side first
  d.job.magneticOption = 17;
  d.job.icOption = 49;
  d.front.printMode = 19;
  d.back.printMode = 2;
  d.front.resinKUse = 64;
  d.back.resinKUse = 32;
  d.front.rotate180 = 1;
  d.back.securityErase = 1;
  d.front.securityEraseValue = 20;
  d.back.securityEraseValue = 7;
  d.front.uvMode = 19;
  d.back.uvMode = 64;
  d.front.uvTextColor = 0x123456;
  d.back.uvTextColor = 0xFFFFFF;  // no text extraction on the back: stored as the dialog left it
  d.front.macAddressPosition = 2;
  d.back.noPrintColor = 0xFFFFFF;
  d.area.areaEnabled = 1;
  d.area.rects[0] = {1, 10, 20, 300, 400, 1, 1};
  d.area.rects[1] = {1, -5, 0, 1033, 664, 2, 2};
  d.area.levelA0 = 7;
  d.area.levelA1 = {200, 200, 1};
  d.color = {1, -100, 55, {10, 100, 37}, {-1, 0, 100}};
  d.lut.lutEnabled = 1;
  d.lut.lutIndex = 2;
  for (int i = 0; i < 3; ++i) {
    SetText(d.lut.lutNames[i], u"table " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    SetText(d.lut.lutPaths[i], u"C:\\luts\\t" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".csv");
  }
  d.dither.ditherAdjust = {27, 27, 27};
  d.overlay.uvFilmPanels = 3;
  d.overlay.entries[0].overlayUsed = 1;
  SetText(d.overlay.entries[0].overlayName, u"logo");
  SetText(d.overlay.entries[0].overlayFile, u"C:\\art\\logo.bmp");
  d.overlay.entries[0].overlayX = 118;
  d.overlay.entries[0].overlayY = 59;
  d.overlay.entries[0].overlaySide = 2;
  // The final good-file load in the refusal test shows that each printer value here is one the
  // loader accepts.
  auto& p = d.printerSettings;
  p.printerSettingsEnabled = 1;
  p.kLevel = 0;
  p.sp1Level = 8;
  p.kFine = 1;
  p.coolTime = 15;
  p.mgPrint = 0;
  p.rtTemp = 5;
  p.rtSpeedA = 0;
  p.rtSpeedB = 12;
  p.cdTemp = 10;
  p.cdSpeed = 4;
  p.coercivity = 2;
  p.inlineType = 3;
  p.laminateMode = 3;
  p.posiA = 14;
  p.tempB = 16;
  p.fanA = 0;
  p.timeB = 6;
  return d;
}

// Builds the Setup values from a record: landscape when orientation is 1, the job copies, and bit
// 1 of cardFlags as the third flag. For RichRecord this gives true, 12 and true, because 0x13 & 2
// = 2.
SetupValues SetupOf(const PrivateDevmode& d) {
  return {d.job.orientation == 1, static_cast<std::int32_t>(d.job.copies), (d.job.cardFlags & 2) != 0};
}

class ProfileFileTest : public zk::test::TempSysrootTest {
 protected:
  // Creates the profiles folder under the temporary root, so a save to kPath can create its file.
  void SetUp() override { fs::create_directories(*zk::sysroot::HostPath(u"C:\\profiles")); }
  static fs::path Host() { return *zk::sysroot::HostPath(kPath); }
  // Reads the whole host file as raw bytes, so exact contents can be compared, including the CRLF
  // line ends.
  static std::string Bytes() {
    std::ifstream in(Host(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Replaces the file with the given bytes and drops any longer old content.
  static void PutBytes(const std::string& bytes) { std::ofstream(Host(), std::ios::binary | std::ios::trunc) << bytes; }
  // Writes one key through the Win32 profile API. A null value removes the key. A failed ASSERT
  // returns only from this helper, not from the test.
  static void Write(const char16_t* section, const char16_t* key, const char16_t* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, kPath.c_str()));
  }
  static std::u16string Read(const char16_t* section, const char16_t* key) {
    char16_t buffer[300];
    // An absent key yields "<missing>", so it can be told apart from a key that is present and
    // empty. n is the count of characters copied and sets the length of the result.
    const DWORD n = GetPrivateProfileStringW(section, key, u"<missing>", buffer, 300, kPath.c_str());
    return {buffer, n};
  }
};

TEST_F(ProfileFileTest, ASavedProfileLoadsBackEqualButForTheKeylessBits) {
  const PrivateDevmode original = RichRecord();
  ASSERT_EQ(SaveProfileFile(kPath, original, SetupOf(original)), SaveResult::kSaved);

  // Load over a record that differs everywhere the profile reaches, and in
  // bytes it does not reach, which must keep their values.
  PrivateDevmode target = RichRecord();
  target.color = {0, 3, 3, {50, 50, 50}, {3, 3, 3}};
  target.lut = {};
  target.overlay.entries[0] = {};
  target.printerSettings.cdSpeed = 0;
  target.area.rects[1] = {};
  // jobHeaderByte, failedOverlayIndex and ditherMode have no key in the file. The load must leave
  // 9, 5 and 4 in them.
  target.job.jobHeaderByte = 9;
  target.printerSettings.failedOverlayIndex = 5;
  target.dither.ditherMode = 4;
  ASSERT_TRUE(LoadProfileFile(kPath, target));

  // The expected result holds the original's profile values, the target's keyless bytes, and the
  // adjustments below.
  PrivateDevmode expected = original;
  expected.job.jobHeaderByte = 9;
  expected.printerSettings.failedOverlayIndex = 5;
  expected.dither.ditherMode = 4;
  expected.job.cardFlags = 0x12;  // bits 1 and 4 only
  auto& p = expected.printerSettings;
  // These reserved printer-settings bytes have no key. After a load they are expected to be zero,
  // whatever the target held.
  p.reserved23108 = p.reserved23112 = p.reserved23114 = p.reserved23117 = 0;
  p.reserved23123 = {0, 0, 0};
  p.reserved23132 = p.reserved23134 = p.reserved23135 = p.reserved23136 = 0;
  for (std::size_t row = 2; row < 8; ++row) expected.area.rects[row] = {};  // ink and side −1 become 0
  // A single comparison of the encodings covers every field at once.
  EXPECT_EQ(FirstDifference(target, expected), std::nullopt);
}

TEST_F(ProfileFileTest, AProfileTheAdministratorSavedLoadsForAnotherUser) {
  // Acting as another uid needs root. Without root the test is skipped rather than failed.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const PrivateDevmode original = RichRecord();
  ASSERT_EQ(SaveProfileFile(kPath, original, SetupOf(original)), SaveResult::kSaved);
  // Opens the whole temporary root to every user, so the child running under the other uid can
  // reach the saved file.
  zk::test::OpenToEveryUser(zk::sysroot::Root());
  constexpr uid_t kOtherUser = 64035;
  EXPECT_EQ(zk::test::ExitCodeAsUser(kOtherUser, [&] {
              // Flushes the INI cache in the child, so the load reads the file as that user.
              zk::profile::FlushIniCache();
              PrivateDevmode loaded = RichRecord();
              // Copies start at 1, so reading 12 proves the file's value arrived. The child exits
              // with 0 only when the load succeeded and copies is 12.
              loaded.job.copies = loaded.options.copies = 1;
              return LoadProfileFile(kPath, loaded) && loaded.job.copies == 12 ? 0 : 1;
            }),
            0);
}

TEST_F(ProfileFileTest, TheFileHoldsTheSectionsInOrderWithShiftedValues) {
  PrivateDevmode record = RichRecord();
  record.lut.lutIndex = -1;
  // The Setup values are given directly. Not landscape is written as orientation=2, copies as 5,
  // and the true flag as load_r=2.
  ASSERT_EQ(SaveProfileFile(kPath, record, {false, 0 + 5, true}), SaveResult::kSaved);
  // Pins the exact start of the file: Device, Setup, then Print, with CRLF line ends and a blank
  // line after each section. side=32 comes from sideMode, b_first=16 from bit 4 of 0x13, and
  // modeA=19 and modeB=2 from the print modes.
  EXPECT_TRUE(Bytes().starts_with("[Device]\r\nprinter=ZK-710 Card Printer Driver\r\ntype=1280\r\n\r\n"
                                  "[Setup]\r\ncard=256\r\norientation=2\r\ncopies=5\r\nload_r=2\r\n\r\n"
                                  "[Print]\r\nside=32\r\nb_first=16\r\nmodeA=19\r\nmodeB=2\r\n"));
  EXPECT_EQ(Read(u"Color", u"brightness"), u"0");  // −100 written plus 100
  // Another colour value raised by 100: a stored 100 is written as 200.
  EXPECT_EQ(Read(u"Color", u"hue_b"), u"200");
  EXPECT_EQ(Read(u"LUT", u"index"), u"100");  // none
  EXPECT_EQ(Read(u"LUT", u"name_1"), u"table B");
  // file_15 is present and empty, not "<missing>". LUT keys are written for indexes up to 15 even
  // though only three hold text.
  EXPECT_EQ(Read(u"LUT", u"file_15"), u"");
  EXPECT_EQ(Read(u"Area", u"right_1"), u"1033");  // width, not the right edge
  EXPECT_EQ(Read(u"Area", u"plane_7"), u"-1");
  EXPECT_EQ(Read(u"UV", u"name_0"), u"logo");
  EXPECT_EQ(Read(u"Printer", u"cd_temp"), u"10");
  const std::string bytes = Bytes();
  // Area rows are written one after another in index order, each row's keys together.
  EXPECT_LT(bytes.find("rc_0=1\r\nleft_0=10"), bytes.find("rc_1=1\r\nleft_1=-5"));
  EXPECT_LT(bytes.find("[UV]"), bytes.find("[Printer]"));
}

struct BadKeys {
  const char* why;
  // Each tuple is a section, a key and a value, written over a good file.
  std::vector<std::tuple<const char16_t*, const char16_t*, const char16_t*>> keys;  // null value: key removed
};

TEST_F(ProfileFileTest, OneBadKeyRefusesTheWholeFileAndLeavesTheRecordAsItWas) {
  const PrivateDevmode original = RichRecord();
  ASSERT_EQ(SaveProfileFile(kPath, original, SetupOf(original)), SaveResult::kSaved);
  const std::string good = Bytes();
  // Each case breaks one rule. The multi-key cases first set valid energies so that only the
  // ordering fails. With lv1 200, lv2 210 is refused because E2 may not exceed E1. With lv1 200
  // and lv2 100, lv3 150 is refused because E3 may not exceed E2.
  const BadKeys cases[] = {
      {"copies 0", {{u"Setup", u"copies", u"0"}}},
      {"copies 1000", {{u"Setup", u"copies", u"1000"}}},
      {"copies far beyond the int range", {{u"Setup", u"copies", u"4294967297"}}},
      {"another card", {{u"Setup", u"card", u"257"}}},
      {"orientation 3", {{u"Setup", u"orientation", u"3"}}},
      {"load_r without bit 1", {{u"Setup", u"load_r", u"1"}}},
      {"side 8", {{u"Print", u"side", u"8"}}},
      {"b_first without bit 4", {{u"Print", u"b_first", u"8"}}},
      {"print mode 4", {{u"Print", u"modeA", u"4"}}},
      {"resin K use 18", {{u"Print", u"k_modeB", u"18"}}},
      {"rotate 2", {{u"Print", u"rotateA", u"2"}}},
      {"negative erase value", {{u"Print", u"ksec_valueB", u"-1"}}},
      {"IC 18", {{u"Encode", u"IC", u"18"}}},
      {"inline 4", {{u"Encode", u"inline", u"4"}}},
      {"coercivity 0", {{u"Encode", u"coercivity", u"0"}}},
      {"laminate mode 4", {{u"Laminate", u"mode", u"4"}}},
      {"patch position 15", {{u"Laminate", u"posiA", u"15"}}},
      {"cool time 7", {{u"Laminate", u"timeB", u"7"}}},
      {"area flag 2", {{u"Area", u"flag", u"2"}}},
      {"row flag 2", {{u"Area", u"rc_3", u"2"}}},
      {"level a0 0", {{u"Area", u"a0_lv", u"0"}}},
      {"energy 256", {{u"Area", u"a1_lv1", u"256"}}},
      {"energy 0", {{u"Area", u"a1_lv3", u"0"}}},
      {"E2 above E1", {{u"Area", u"a1_lv1", u"200"}, {u"Area", u"a1_lv2", u"210"}, {u"Area", u"a1_lv3", u"100"}}},
      {"E3 above E2", {{u"Area", u"a1_lv1", u"200"}, {u"Area", u"a1_lv2", u"100"}, {u"Area", u"a1_lv3", u"150"}}},
      {"brightness 201", {{u"Color", u"brightness", u"201"}}},
      {"gamma 9", {{u"Color", u"gamma_g", u"9"}}},
      {"no LUT index", {{u"LUT", u"index", nullptr}}},
      {"LUT index 16", {{u"LUT", u"index", u"16"}}},
      {"dither 31", {{u"Dither", u"adjust", u"31"}}},
      {"UV mode 20", {{u"UV", u"modeB", u"20"}}},
      {"black text with text extraction", {{u"UV", u"textA", u"0"}}},
      {"white text with text extraction", {{u"UV", u"modeB", u"17"}, {u"UV", u"textB", u"16777215"}}},
      {"position 3", {{u"UV", u"positionF", u"3"}}},
      {"no-print colour beyond white", {{u"UV", u"backcolorB", u"16777216"}}},
      {"film panels 4", {{u"UV", u"print", u"4"}}},
      {"entry flag 2", {{u"UV", u"rc_5", u"2"}}},
      {"printer flag 2", {{u"Printer", u"flag", u"2"}}},
      {"level 9", {{u"Printer", u"k_level", u"9"}}},
      {"re-transfer speed 13", {{u"Printer", u"rt_speedA", u"13"}}},
      {"bend remedy temperature 6", {{u"Printer", u"cd_temp", u"6"}}},
      {"bend remedy speed 7", {{u"Printer", u"cd_speed", u"7"}}},
  };
  for (const BadKeys& c : cases) {
    // Restores the good bytes for every case, so one case's writes never carry into the next.
    PutBytes(good);
    for (const auto& [section, key, value] : c.keys) Write(section, key, value);
    PrivateDevmode record = RichRecord();
    record.color.brightness = 33;  // differs from the file, so a partial load would show
    const PrivateDevmode before = record;
    // The load must refuse, and the record must match its earlier bytes exactly. A reader that
    // applied keys before finding the bad one would fail the second check.
    EXPECT_FALSE(LoadProfileFile(kPath, record)) << c.why;
    EXPECT_EQ(FirstDifference(record, before), std::nullopt) << c.why;
  }
  PutBytes(good);
  PrivateDevmode record = RichRecord();
  // The unmodified file loads, so each refusal above comes only from the keys that case wrote.
  EXPECT_TRUE(LoadProfileFile(kPath, record));  // the good file itself loads
}

TEST_F(ProfileFileTest, EdgeValuesLoadAsTheirRulesSay) {
  PrivateDevmode original = RichRecord();
  ASSERT_EQ(SaveProfileFile(kPath, original, SetupOf(original)), SaveResult::kSaved);
  Write(u"Print", u"side", u"16");  // b_first 16 stays in the file
  // A missing orientation is accepted. It loads as 1 in both blocks.
  Write(u"Setup", u"orientation", nullptr);
  // A missing brightness loads as -100, the value a stored 0 gives after the offset of 100.
  Write(u"Color", u"brightness", nullptr);
  // 100 is the written form of "no table" and loads back as -1.
  Write(u"LUT", u"index", u"100");
  Write(u"UV", u"modeA", u"18");  // no text bit: black text is kept
  Write(u"UV", u"textA", u"0");
  // 16777215 is the largest no-print colour accepted. The refusal cases reject 16777216.
  Write(u"UV", u"backcolorF", u"16777215");
  // A different printer name in the Device section does not stop the load.
  Write(u"Device", u"printer", u"Some other driver");
  Write(u"LUT", u"name_0", u"0123456789012345678901234567890123456789");
  const std::u16string longPath = u"C:\\" + std::u16string(297, u'p');
  Write(u"LUT", u"file_0", longPath.c_str());
  Write(u"UV", u"rc_1", u"0");  // its other keys are not read
  Write(u"UV", u"name_1", u"ignored");
  // Row 2's flag is 0, so its left_2 of 77 is ignored and the row loads as all zeros.
  Write(u"Area", u"rc_2", u"0");
  Write(u"Area", u"left_2", u"77");

  PrivateDevmode record = RichRecord();
  ASSERT_TRUE(LoadProfileFile(kPath, record));
  EXPECT_EQ(record.job.sideMode, 16);
  EXPECT_EQ(record.job.cardFlags, 0x02);
  EXPECT_EQ(record.job.orientation, 1u);
  EXPECT_EQ(record.options.orientation, 1u);
  EXPECT_EQ(record.color.brightness, -100);
  EXPECT_EQ(record.lut.lutIndex, -1);
  EXPECT_EQ(record.front.uvTextColor, 0u);
  EXPECT_EQ(record.front.noPrintColor, 0xFFFFFFu);
  EXPECT_EQ(zk::text::FieldText(record.lut.lutNames[0]), u"0123456789012345678901234567890");
  EXPECT_EQ(zk::text::FieldText(record.lut.lutPaths[0]), longPath.substr(0, 259));
  EXPECT_EQ(record.overlay.entries[1], zk::settings::OverlayFileEntry{});
  EXPECT_EQ(record.area.rects[2], zk::settings::PrintAreaRect{});
}

TEST_F(ProfileFileTest, SpInkRowsBeyondTheRecordsLimitLoadUnused) {
  PrivateDevmode original = RichRecord();
  // The row comments come from the test. Rows 0 and 2 share the last two values (1, 1). Row 3 has
  // 2 as its last value.
  original.area.rects[2] = {1, 1, 1, 50, 50, 1, 1};  // a second SP-Ink2 row on the front
  original.area.rects[3] = {1, 2, 2, 50, 50, 1, 2};  // the first on the back
  ASSERT_EQ(SaveProfileFile(kPath, original, SetupOf(original)), SaveResult::kSaved);
  PrivateDevmode record = RichRecord();
  // The limit is taken from the target record, not from the file. It is 1 here.
  record.job.areaRectLimit = 1;
  ASSERT_TRUE(LoadProfileFile(kPath, record));
  EXPECT_EQ(record.area.rects[0].rectValid, 1u);
  // The row beyond the limit keeps every value except its flag, which loads as 0. Rows 0 and 3
  // stay valid.
  EXPECT_EQ(record.area.rects[2], (zk::settings::PrintAreaRect{0, 1, 1, 50, 50, 1, 1}));
  EXPECT_EQ(record.area.rects[3].rectValid, 1u);
}

// A FIFO named for the profile is no file: it loads nothing, takes no
// save, stays as it was and is never waited for.
TEST_F(ProfileFileTest, AFifoIsNoProfileAndIsNeverWaitedFor) {
  // Puts a named pipe where the profile file would be.
  ASSERT_TRUE(zk::test::MakeFifo(Host()));
  const PrivateDevmode original = RichRecord();
  PrivateDevmode record = original;
  bool loaded = true;
  SaveResult saved = SaveResult::kSaved;
  // Opening a FIFO to read blocks until a writer appears. The helper passes only if the load ends
  // with no writer ever attached, so the load never opened it that way.
  ASSERT_TRUE(zk::test::EndsWithoutAWriter(Host(), [&] { loaded = LoadProfileFile(kPath, record); }));
  // The same check for the save: opening a FIFO to write blocks until a reader appears.
  ASSERT_TRUE(
      zk::test::EndsWithoutAReader(Host(), [&] { saved = SaveProfileFile(kPath, original, SetupOf(original)); }));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(FirstDifference(record, original), std::nullopt);
  // The save reports kCannotCreate, and the pipe is still there afterwards.
  EXPECT_EQ(saved, SaveResult::kCannotCreate);
  EXPECT_TRUE(zk::test::IsFifo(Host()));
}

TEST_F(ProfileFileTest, AFailedWriteLeavesNoFile) {
  const PrivateDevmode record = RichRecord();
  // failAt chooses which key write fails: the first, the second, or a later one. The old file is
  // put back each time, so the check below shows that a failed save leaves neither a partial file
  // nor the old one.
  for (const int failAt : {0, 1, 57, 206}) {
    PutBytes("[Old]\r\nkey=1\r\n");
    int calls = 0;
    // Passes every entry to the real profile API except the call numbered failAt, which reports
    // failure.
    const KeyWriter flaky = [&](const ProfileEntry& entry, const std::u16string& file) {
      if (calls++ == failAt) return false;
      // The section is turned into a std::u16string to get a null-terminated pointer for the API.
      const std::u16string section(entry.section);
      return WritePrivateProfileStringW(section.c_str(), entry.key.c_str(), entry.value.c_str(), file.c_str()) != 0;
    };
    EXPECT_EQ(SaveProfileFile(kPath, record, SetupOf(record), flaky), SaveResult::kCannotWrite) << failAt;
    EXPECT_FALSE(fs::exists(Host())) << failAt;
  }
}

TEST_F(ProfileFileTest, SavingReplacesAnOldFileAndRefusesWhatCouldNotLoadAgain) {
  const PrivateDevmode record = RichRecord();
  PutBytes("[Old]\r\nkey=1\r\n");
  // Copies outside 1..999 are refused as kBadCopies before the file is touched, so the old bytes
  // stay.
  for (const std::int32_t copies : {0, 1000, -1}) {
    EXPECT_EQ(SaveProfileFile(kPath, record, {false, copies, false}), SaveResult::kBadCopies) << copies;
    EXPECT_EQ(Bytes(), "[Old]\r\nkey=1\r\n");
  }
  // 999 is the highest count accepted. A successful save replaces the old file entirely, so its
  // [Old] key is gone.
  ASSERT_EQ(SaveProfileFile(kPath, record, {false, 999, false}), SaveResult::kSaved);
  EXPECT_EQ(Read(u"Old", u"key"), u"<missing>");
  // A path whose folder does not exist gives kCannotCreate.
  EXPECT_EQ(SaveProfileFile(u"C:\\no such folder\\x.dat", record, SetupOf(record)), SaveResult::kCannotCreate);
}

}  // namespace
