// DrvConvertDevMode's checks, flags and reported size.
#include <gtest/gtest.h>

#include "driver/settings/conversion.h"
#include "driver/settings/driver_settings.h"
#include "platform/win32/errors.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

constexpr std::u16string_view kPrinter = u"Card Printer";
constexpr int kVista = 203;
// This is 220 bytes of public part plus 23064 of driver extra, the dmSize and dmDriverExtra
// defaults.
constexpr LONG kRecordSize = 23284;

class ConvertTest : public ::testing::Test {
 protected:
  // The stored printer carries the signature and a back print mode of 2 instead of the default 3,
  // so a merge can be seen keeping stored values it was not given.
  void SetUp() override {
    auto record = test::DefaultRecord(kPrinter);
    record->devmode.signature = kDevmodeSignature;
    record->devmode.back.printMode = 2;
    stored_ = test::StoredPrinter::From(*record);
  }

  // The printer's part, as the export will run it, recording what it was asked.
  ConvertSettingsStep Step(ConvertStepResult result = ConvertStepResult::kDone) {
    // Each call counts itself and records its flags and whether input came. A non-kDone result
    // returns at once without writing. Otherwise the stored printer's settings are produced for
    // those flags and copied into output, which must be large enough.
    return [this, result](DWORD flags, std::optional<std::span<const std::uint8_t>> input,
                          std::span<std::uint8_t> output) {
      ++calls_;
      flags_ = flags;
      hadInput_ = input.has_value();
      if (result != ConvertStepResult::kDone) return result;
      std::optional<std::vector<std::uint8_t>> in;
      if (input) in.emplace(input->begin(), input->end());
      const auto bytes = test::RunGetDriverSettings(stored_, kPrinter, in, flags, kVista);
      EXPECT_LE(bytes.size(), output.size());
      std::copy(bytes.begin(), bytes.end(), output.begin());
      return result;
    };
  }

  test::StoredPrinter stored_;
  int calls_ = 0;
  DWORD flags_ = 0;
  bool hadInput_ = false;
};

struct SizeCase {
  DWORD mode;
  LONG size;
  BOOL result;
  std::optional<DWORD> error;
  LONG sizeAfter;
};

TEST_F(ConvertTest, SizesInBothModes) {
  // CDM_CONVERT leaves a short size as it was, but CDM_DRIVER_DEFAULT reports kRecordSize even
  // when it fails. On success a larger size such as 30000 is cut to kRecordSize, and a size of -5
  // gets an empty buffer.
  const SizeCase cases[] = {
      {CDM_CONVERT, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 100},  // the size stays
      {CDM_CONVERT, kRecordSize - 1, FALSE, ERROR_INSUFFICIENT_BUFFER, kRecordSize - 1},
      {CDM_CONVERT, kRecordSize, TRUE, std::nullopt, kRecordSize},
      {CDM_CONVERT, 30000, TRUE, std::nullopt, kRecordSize},
      {CDM_DRIVER_DEFAULT, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, kRecordSize},
      {CDM_DRIVER_DEFAULT, -5, FALSE, ERROR_INSUFFICIENT_BUFFER, kRecordSize},
      {CDM_DRIVER_DEFAULT, kRecordSize, TRUE, std::nullopt, kRecordSize},
  };
  const auto input = test::ForeignDevmode(220, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.size);
    // The 0xCC fill lets a failed call show that it wrote nothing.
    std::vector<std::uint8_t> output(static_cast<std::size_t>(std::max<LONG>(c.size, 0)), 0xCC);
    std::optional<LONG> size = c.size;
    calls_ = 0;
    const auto outcome = ConvertDevMode(c.mode, std::span<const std::uint8_t>(input), std::span<std::uint8_t>(output),
                                        size, Step());
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.lastError, c.error);
    EXPECT_EQ(size, c.sizeAfter);
    // The printer step runs only when the call succeeds, so the size is checked before the printer
    // is asked.
    EXPECT_EQ(calls_, c.result ? 1 : 0);
    if (!c.result) {
      EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](std::uint8_t b) { return b == 0xCC; }));
    }
  }
}

TEST_F(ConvertTest, DriverDefaultWritesThePrintersDeviceMode) {
  std::vector<std::uint8_t> output(kRecordSize);
  std::optional<LONG> size = kRecordSize;
  const auto input = test::ForeignDevmode(220, 0, DM_ORIENTATION);
  const auto outcome =
      ConvertDevMode(CDM_DRIVER_DEFAULT, std::span<const std::uint8_t>(input), std::span<std::uint8_t>(output), size, Step());
  EXPECT_EQ(outcome.result, TRUE);
  // The default asks only for a copy, and the step gets no input although one was passed, so the
  // output equals the stored record byte for byte.
  EXPECT_EQ(flags_, DM_COPY);
  EXPECT_FALSE(hadInput_) << "the default ignores any input";
  EXPECT_EQ(output, *stored_.devmode);
}

TEST_F(ConvertTest, ConvertMergesTheInput) {
  auto input = test::ForeignDevmode(220, 0, DM_ORIENTATION);
  test::PutI16(input, dm::kOrientation, 1);
  std::vector<std::uint8_t> output(kRecordSize);
  std::optional<LONG> size = kRecordSize;
  const auto outcome =
      ConvertDevMode(CDM_CONVERT, std::span<const std::uint8_t>(input), std::span<std::uint8_t>(output), size, Step());
  EXPECT_EQ(outcome.result, TRUE);
  // Convert asks for copy and modify: the input orientation of 1 is taken, while the stored back
  // print mode 2 and the signature stay.
  EXPECT_EQ(flags_, DM_COPY | DM_MODIFY);
  EXPECT_TRUE(hadInput_);
  const auto devmode = test::DecodeDevmode(output);
  EXPECT_EQ(devmode->pub.dmOrientation, 1);
  EXPECT_EQ(devmode->back.printMode, 2);
  EXPECT_EQ(devmode->signature, kDevmodeSignature);
}

// Every one of these calls gives ERROR_INVALID_PARAMETER, leaves any given size unchanged and
// never reaches the printer step.
TEST_F(ConvertTest, MissingArgumentsAndOtherModesAreInvalid) {
  std::vector<std::uint8_t> buffer(kRecordSize);
  const std::span<const std::uint8_t> in(buffer);
  const std::span<std::uint8_t> out(buffer);
  struct Case {
    const char* name;
    DWORD mode;
    bool input, output, size;
  };
  const Case cases[] = {
      {"convert without input", CDM_CONVERT, false, true, true},
      {"convert without output", CDM_CONVERT, true, false, true},
      {"convert without size", CDM_CONVERT, true, true, false},
      {"default without size", CDM_DRIVER_DEFAULT, true, true, false},
      {"convert351", CDM_CONVERT351, true, true, true},
      {"mode 0", 0, true, true, true},
      {"mode 8", 8, true, true, true},
  };
  for (const auto& c : cases) {
    std::optional<LONG> size;
    // An empty size models a missing size argument.
    if (c.size) size = kRecordSize;
    const auto outcome = ConvertDevMode(c.mode, c.input ? std::optional(in) : std::nullopt,
                                        c.output ? std::optional(out) : std::nullopt, size, Step());
    EXPECT_EQ(outcome.result, FALSE) << c.name;
    EXPECT_EQ(outcome.lastError, ERROR_INVALID_PARAMETER) << c.name;
    if (c.size) {
      EXPECT_EQ(size, kRecordSize) << c.name;
    }
  }
  EXPECT_EQ(calls_, 0);
}

TEST_F(ConvertTest, DriverDefaultWithoutOutputAsksForTheSize) {
  std::optional<LONG> size = kRecordSize;
  // With no output, the default mode reports the size it needs, which is how a caller can size its
  // buffer.
  const auto outcome = ConvertDevMode(CDM_DRIVER_DEFAULT, std::nullopt, std::nullopt, size, Step());
  EXPECT_EQ(outcome.result, FALSE);
  EXPECT_EQ(outcome.lastError, ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, kRecordSize);
}

TEST_F(ConvertTest, PrinterFailures) {
  std::vector<std::uint8_t> output(kRecordSize);
  std::optional<LONG> size = kRecordSize;
  // A printer that cannot be opened reports ERROR_INVALID_PARAMETER and keeps the size. A settings
  // failure sets no error and reports a size of 0.
  auto outcome = ConvertDevMode(CDM_DRIVER_DEFAULT, std::nullopt, std::span<std::uint8_t>(output), size,
                                Step(ConvertStepResult::kOpenFailed));
  EXPECT_EQ(outcome.result, FALSE);
  EXPECT_EQ(outcome.lastError, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(size, kRecordSize);

  outcome = ConvertDevMode(CDM_DRIVER_DEFAULT, std::nullopt, std::span<std::uint8_t>(output), size,
                           Step(ConvertStepResult::kSettingsFailed));
  EXPECT_EQ(outcome.result, FALSE);
  EXPECT_EQ(outcome.lastError, std::nullopt);
  EXPECT_EQ(size, 0);
}

// The size says the buffer holds a record but the buffer is shorter: nothing is written.
TEST_F(ConvertTest, AnOutputShorterThanItsSizeIsRefused) {
  std::vector<std::uint8_t> output(100);
  std::optional<LONG> size = kRecordSize;
  const auto outcome =
      ConvertDevMode(CDM_DRIVER_DEFAULT, std::nullopt, std::span<std::uint8_t>(output), size, Step());
  EXPECT_EQ(outcome.result, FALSE);
  EXPECT_EQ(outcome.lastError, ERROR_INSUFFICIENT_BUFFER);
  // The buffer's real length is checked before the printer step, so the step never runs.
  EXPECT_EQ(calls_, 0);
}

}  // namespace
}  // namespace zk::settings
