// zkspool and zkdevmode as real processes on a private sysroot: a new
// printer shows the defaults; printer data written through the tool or the
// settings core shows up in the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "driver/settings/printer_settings.h"
#include "spooler_fixture.h"
#include "tests/support/child_process.h"

namespace zk::settings {
namespace {

class SettingsToolsTest : public test::SpoolerSettingsTest {
 protected:
  static zk::test::ChildResult Tool(const char* program, const std::vector<std::string>& arguments) {
    // A child that cannot be run is recorded as a test failure. A default ChildResult is then
    // returned so the test can go on to its exit-code checks.
    const auto result = zk::test::RunChild(program, arguments);
    EXPECT_TRUE(result.has_value());
    return result.value_or(zk::test::ChildResult{});
  }

  // zkdevmode's lines as a map.
  static std::map<std::string, std::string> Fields(const std::string& output) {
    // Each line is split at its first " = ", with the key on the left and the value after the
    // three-character separator. For example, "job.sideMode = 16" gives key job.sideMode and value
    // 16. A line with no separator fails and is skipped, and a repeated key keeps its last value.
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
      const auto eq = line.find(" = ");
      EXPECT_NE(eq, std::string::npos) << line;
      if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return fields;
  }

  // Scratch files live under the sysroot path, so they belong to each test's private sysroot.
  std::filesystem::path Scratch(const char* name) const { return sysroot_.Path() / name; }

  static std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    // The ofstream truncates any existing file, so the file holds exactly these bytes afterwards.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(SettingsToolsTest, ANewPrinterShowsTheDefaultsAndWrittenDataShowsNext) {
  // The driver must exist before a printer can name it. list then shows that exactly one printer
  // exists.
  auto run = Tool(ZKSPOOL_PATH, {"add-driver", "ZK Card Driver"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = Tool(ZKSPOOL_PATH, {"add-printer", "Card Printer", "--driver", "ZK Card Driver", "--port", "ZK-710N Port1"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = Tool(ZKSPOOL_PATH, {"list"});
  EXPECT_EQ(run.output, "Card Printer\n");

  const auto devmodeFile = Scratch("devmode.bin");
  const auto valueFile = Scratch("private.bin");
  // A single zkdevmode run prints the fields and also writes the raw device mode and the raw value
  // to the two scratch files.
  run = Tool(ZKDEVMODE_PATH, {"Card Printer", "--raw-devmode", devmodeFile.string(), "--raw-private", valueFile.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto fields = Fields(run.output);
  EXPECT_EQ(fields["dmDeviceName"], "\"Card Printer\"");
  EXPECT_EQ(fields["job.sideMode"], "16");
  EXPECT_EQ(fields["front.printMode"], "3");
  EXPECT_EQ(fields["options.orientation"], "2");
  EXPECT_EQ(fields["private.tray1PaperRow"], "0");
  EXPECT_EQ(fields["signature"], "0x28116119");

  // The raw files are the defaults, byte for byte.
  auto defaults = test::DefaultRecord(u"Card Printer");
  // The expected bytes get kDevmodeSignature so they match the raw device mode the tool wrote,
  // whose signature field it printed above.
  defaults->devmode.signature = kDevmodeSignature;
  const auto stored = test::StoredPrinter::From(*defaults);
  const auto devmode = ReadAll(devmodeFile);
  EXPECT_EQ(devmode, *stored.devmode);
  auto value = ReadAll(valueFile);
  EXPECT_EQ(value, *stored.value);

  // The printer gets the device mode as its own; then the value changes
  // through the tool: tray 1 holds row 3.
  ASSERT_EQ(Tool(ZKSPOOL_PATH, {"set-devmode", "Card Printer", devmodeFile.string()}).exitCode, 0);
  // Storing 3 at byte offset 156 of the value shows up in the next zkdevmode run as
  // private.tray1PaperRow 3, which ties that offset to the field.
  test::PutU32(value, 156, 3);
  WriteAll(valueFile, value);
  run = Tool(ZKSPOOL_PATH, {"set-data", "Card Printer", "Private DevMode", "--file", valueFile.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Fields(Tool(ZKDEVMODE_PATH, {"Card Printer"}).output)["private.tray1PaperRow"], "3");
  run = Tool(ZKSPOOL_PATH, {"show-data", "Card Printer"});
  // rfind at position 0 is a prefix test. The output must start with the type, the 160-byte size
  // and the first four bytes.
  EXPECT_EQ(run.output.rfind("Private DevMode = REG_BINARY 160 bytes: 02 00 00 00", 0), 0u) << run.output;

  // And through the settings core: DM_UPDATE with another printer's value in
  // the working record writes it back.
  {
    // The braces scope the handle, so it is closed before the next zkdevmode process reads the
    // printer.
    test::OpenPrinter printer(u"Card Printer", PRINTER_ALL_ACCESS);
    test::PutU32(value, 136, 0);  // N-up selector 0: not offered
    SetData(u"Card Printer", u"Private DevMode", value);
    // No input and no output are given, only DM_UPDATE, and the call must answer 1.
    EXPECT_EQ(GetDriverSettings(std::nullopt, std::nullopt, printer.Get(), u"Card Printer", DM_UPDATE, false), 1u);
  }
  fields = Fields(Tool(ZKDEVMODE_PATH, {"Card Printer"}).output);
  // Both the selector written through SetData and the tray row written earlier through the tool
  // are visible after the update.
  EXPECT_EQ(fields["private.selector.nup"], "0");
  EXPECT_EQ(fields["private.tray1PaperRow"], "3");
}

TEST_F(SettingsToolsTest, UsageAndRefusalsGiveTheirExitCodes) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    int exitCode;
  };
  // Usage errors give 2, and a printer that does not exist gives 1. Usage is checked first: P with
  // a dangling --raw-devmode gives 2 even though no printer P exists.
  const Case cases[] = {
      {ZKSPOOL_PATH, {}, 2},
      {ZKSPOOL_PATH, {"frobnicate"}, 2},
      {ZKSPOOL_PATH, {"add-printer"}, 2},
      {ZKSPOOL_PATH, {"add-printer", "P", "--colour", "red"}, 2},
      {ZKSPOOL_PATH, {"set-data", "P", "V", "--dword", "twelve"}, 2},
      {ZKSPOOL_PATH, {"delete-printer", "Nobody"}, 1},
      {ZKSPOOL_PATH, {"set-data", "Nobody", "V", "--dword", "12"}, 1},
      {ZKDEVMODE_PATH, {}, 2},
      {ZKDEVMODE_PATH, {"Nobody"}, 1},
      {ZKDEVMODE_PATH, {"P", "--raw-devmode"}, 2},
  };
  for (const Case& c : cases) {
    // The command line is rebuilt only to label a failure.
    std::string line = c.program;
    for (const auto& a : c.arguments) line += " " + a;
    EXPECT_EQ(Tool(c.program, c.arguments).exitCode, c.exitCode) << line;
  }
}

}  // namespace
}  // namespace zk::settings
