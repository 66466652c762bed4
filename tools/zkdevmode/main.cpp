// zkdevmode PRINTER [--raw-devmode FILE] [--raw-private FILE]: the printer's
// effective settings (stored, or the defaults) as "name = value" lines, and
// optionally the raw 23,284-byte device mode and the 160-byte value.
// Exit codes: 0 done, 1 the printer or a file failed, 2 usage.
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/printer_access.h"
#include "driver/settings/printer_settings.h"
#include "platform/process/program_usage.h"
#include "platform/text/utf.h"
#include "tools/zkdevmode/record_fields.h"

namespace {

using namespace zk::settings;

// Usage errors take their exit status from RefuseArguments instead of these two.
constexpr int kDone = 0;
constexpr int kFailed = 1;

constexpr zk::process::ProgramUsage kProgramUsage{
    "zkdevmode",
    "usage: zkdevmode PRINTER [--raw-devmode FILE] [--raw-private FILE]\n"
    "Shows the printer's settings (stored, or the defaults) as \"name = value\" lines; --raw-devmode\n"
    "and --raw-private also write the raw device mode and the private value into FILE.\n"
    "The sysroot is $ZK_ROOT.\n"
    "Exit status 0 done, 1 the printer or a file failed, 2 bad usage.\n"};

int Usage(const char* problem) { return zk::process::RefuseArguments(kProgramUsage, problem); }

// The stream's failure state sticks, so a file that could not be opened also makes the flush check
// false.
bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  // Help is checked before parsing, so a help request wins over any other argument, valid or not.
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  std::optional<std::string> printerArg, rawDevmode, rawPrivate;
  // Options may come before or after the printer; a repeated option keeps its last file, and a
  // second plain argument is refused.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--raw-devmode" || arg == "--raw-private") {
      if (i + 1 >= argc) return Usage("an option without its file");
      (arg == "--raw-devmode" ? rawDevmode : rawPrivate) = argv[++i];
    } else if (arg.starts_with("--") || printerArg) {
      return Usage("unknown argument");
    } else {
      printerArg = arg;
    }
  }
  if (!printerArg) return Usage("no printer");
  const auto name = zk::text::Utf8ToUtf16(*printerArg);
  if (!name) return Usage("the printer name is not UTF-8");

  HANDLE printer = nullptr;
  if (!OpenPrinterByName(*name, kOpenWithoutDefaults, printer)) {
    std::fprintf(stderr, "zkdevmode: no printer \"%s\"\n", printerArg->c_str());
    return kFailed;
  }
  // The buffer is exactly one record long; the raw files written below are slices of it.
  std::vector<std::uint8_t> bytes(kDriverSettingsRecordSize);
  const DWORD done = GetDriverSettings(std::span<std::uint8_t>(bytes), std::nullopt, printer, *name, GDS_COPY_RECORD,
                                       false);
  // The handle is closed before the result is checked, so both the failing and the succeeding path
  // release it.
  ClosePrinterHandle(printer);
  if (done == 0) {
    std::fprintf(stderr, "zkdevmode: the settings could not be read\n");
    return kFailed;
  }
  auto record = std::make_unique<DriverSettingsRecord>();
  DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize>(bytes), *record);
  // The listing is printed before either raw file is written, so a write failure still exits 1
  // after full output.
  for (const auto& [field, value] : zk::tools::NamedFields(*record)) {
    std::printf("%s = %s\n", field.c_str(), value.c_str());
  }
  const std::span<const std::uint8_t> all(bytes);
  // The first kPrivateDevmodeSize bytes are the device mode and everything after them is the
  // private value; a failure here stops before the second file is tried.
  if (rawDevmode && !WriteFile(*rawDevmode, all.first(kPrivateDevmodeSize))) {
    std::fprintf(stderr, "zkdevmode: cannot write %s\n", rawDevmode->c_str());
    return kFailed;
  }
  if (rawPrivate && !WriteFile(*rawPrivate, all.subspan(kPrivateDevmodeSize))) {
    std::fprintf(stderr, "zkdevmode: cannot write %s\n", rawPrivate->c_str());
    return kFailed;
  }
  return kDone;
}
