// The demo tests' printers set up as root's set-up does it, with the
// command-line tools as real processes, and the cards an emulated printer
// printed. For test programs that define ZKSPOOL_PATH and ZKDEVMODE_PATH.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "product/product_build.h"
#include "tests/portmon/monitor/installed_names.h"
#include "tests/support/child_process.h"

namespace zk::demo {

inline const std::string kUsbMonitor = text::Narrow(product::CurrentBuild().usb.monitorName);
inline const std::string kUsbMonitorFile =
    "C:\\Windows\\System32\\" + text::Narrow(product::CurrentBuild().files.usbMonitor) + ".DLL";

// The cards printed into `images`, counted by their front sides.
inline unsigned CardsPrinted(const std::filesystem::path& images) {
  unsigned cards = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(images, error)) {
    if (entry.path().filename().string().ends_with("-side-1.png")) ++cards;
  }
  return cards;
}

// A set-up step that must succeed.
inline void Ok(const char* program, const std::vector<std::string>& arguments) {
  const auto result = test::RunChild(program, arguments);
  ASSERT_TRUE(result.has_value()) << program;
  ASSERT_EQ(result->exitCode, 0) << program << " " << arguments.front() << "\n" << result->output;
}

// A printer of the product's driver on `port`, the driver's default
// settings stored with it.
inline void AddPrinter(const std::string& name, const std::string& port) {
  Ok(ZKSPOOL_PATH, {"add-printer", name, "--driver", portmon::test::installed::kDriver, "--attributes", "0x40"});
  Ok(ZKSPOOL_PATH, {"set-port", name, port});
  const auto devmode = (sysroot::Root() / "devmode.bin").string();
  const auto value = (sysroot::Root() / "private.bin").string();
  Ok(ZKDEVMODE_PATH, {name, "--raw-devmode", devmode, "--raw-private", value});
  Ok(ZKSPOOL_PATH, {"set-devmode", name, devmode});
  Ok(ZKSPOOL_PATH, {"set-data", name, "Private DevMode", "--file", value});
}

}  // namespace zk::demo
