// A sysroot with the TCP/IP port monitor installed in the spooler stand-in,
// and the calls a port user interface and a test make through the spooler.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/little_endian.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/port_property.h"
#include "product/product_build.h"
#include "tests/support/printer_setup.h"
#include "tests/support/temp_sysroot.h"

namespace zk::portmon::test {

// Taken from the product build, so the name matches what the monitor registers. The same value
// installs the monitor in SetUp and forms the ",XcvMonitor NAME" object in MonitorXcv.
inline const std::u16string kMonitorName(product::CurrentBuild().tcpIp.monitorName);
// The library path is the build's monitor file name under System32 with ".DLL" appended, handed to
// AddMonitor in SetUp.
inline const std::u16string kMonitorLibrary =
    u"C:\\Windows\\System32\\" + std::u16string(product::CurrentBuild().files.tcpIpMonitor) + u".DLL";

// status starts at 0xFFFFFFFF, not 0, so an answer returned because the Xcv handle could not be
// opened never equals ERROR_SUCCESS. needed is what XcvDataW reports, and output holds exactly
// outputSize bytes.
struct XcvAnswer {
  DWORD status = 0xFFFFFFFF;
  DWORD needed = 0;
  std::vector<std::uint8_t> output;
};

// A file-type port writing into `folder` with the given prefix and extension and file output
// switched on. AddPort encodes it through ConfigBytes.
inline PortProperty FilePortProperty(std::u16string_view folder = u"C:\\Out") {
  PortProperty p;
  p.SetPortType(static_cast<std::uint32_t>(PortType::kFile));
  p.SetFilePrefix(u"ZOZ");
  p.SetFileExtension(u"PRN");
  p.SetOutputFolder(folder);
  p.SetFileOutputAllowed(true);
  return p;
}

// When encoding fails, the result is an empty vector rather than a failure; Xcv then sends a null
// input of size 0.
inline std::vector<std::uint8_t> ConfigBytes(std::u16string_view name, const PortProperty& property) {
  const auto bytes = EncodeXcvPortConfig({std::u16string(name), property});
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

// A port name as the name-only Xcv commands take it, in `size` bytes.
inline std::vector<std::uint8_t> NameInput(std::u16string_view name, std::size_t size) {
  // Each UTF-16 unit is stored little-endian at byte 2*i, but only while both of its bytes fit,
  // and the rest stays zero. For example, u"AB" with size 6 gives 41 00 42 00 00 00, so the name
  // ends in a zero unit. With size 3, only 'A' is stored, because for i = 1 the check 2*1+1 < 3
  // fails.
  std::vector<std::uint8_t> bytes(size, 0);
  for (std::size_t i = 0; i < name.size() && 2 * i + 1 < size; ++i) le::Store(std::span(bytes), 2 * i, std::uint16_t(name[i]));
  return bytes;
}

// The printer the monitor tests print on.
inline constexpr char16_t kPrinter[] = u"Card Printer";

class MonitorTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    // The caller is made an administrator before the monitor is installed. TearDown sets it back,
    // so a test that changes it cannot pass that state on.
    spooler::SetCallerIsAdministrator(true);
    ASSERT_EQ(spooler::AddMonitor(kMonitorName, kMonitorLibrary), ERROR_SUCCESS);
  }
  void TearDown() override {
    // Despooling still running from the test finishes first, so its hooks are cleared by
    // SetDespoolOptions({}) only once no job can call them.
    spooler::WaitForDespool();
    spooler::SetDespoolOptions({});
    spooler::SetCallerIsAdministrator(true);
  }

  // Adds kPrinter with its driver and the given attributes, then binds it to `port`. The ASSERTs
  // end only this helper, so callers go on after a failure.
  void AddPrinterOn(std::u16string_view port, DWORD attributes = PRINTER_ATTRIBUTE_LOCAL) const {
    spooler::PrinterSetup setup;
    setup.name = kPrinter;
    setup.attributes = attributes;
    ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
    ASSERT_EQ(spooler::SetPrinterPort(kPrinter, port), ERROR_SUCCESS);
  }

  // Spools one job with these bytes and waits for its despooling.
  static DWORD PrintJob(const std::string& bytes) {
    // The job id comes from SpoolJob, and WaitForDespool returns once despooling ends, so output
    // files and job statuses can be checked right after.
    const DWORD job = SpoolJob(bytes);
    spooler::WaitForDespool();
    return job;
  }
  // Spools one job with these bytes; its despooling runs on.
  static DWORD SpoolJob(const std::string& bytes) {
    // Uses EXPECT rather than ASSERT, so a failing step is reported and the rest still runs. A
    // failed StartDocPrinterW makes the returned job 0. The bytes are copied because WritePrinter
    // takes a non-const buffer.
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
    std::u16string name = u"Card";
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
    EXPECT_NE(job, 0u);
    DWORD written = 0;
    std::string data = bytes;
    EXPECT_TRUE(WritePrinter(printer, data.data(), static_cast<DWORD>(data.size()), &written));
    EXPECT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    return job;
  }

  // One Xcv exchange on a fresh handle of ",XcvMonitor NAME" or ",XcvPort NAME".
  static XcvAnswer Xcv(const std::u16string& object, const std::u16string& command, std::vector<std::uint8_t> input,
                       DWORD outputSize = 0, ACCESS_MASK access = SERVER_ACCESS_ADMINISTER) {
    // `access` goes in through PRINTER_DEFAULTSW, so a test can open the Xcv object with rights
    // other than administer.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE xcv = nullptr;
    XcvAnswer answer;
    if (!OpenPrinterW(object.c_str(), &xcv, &defaults)) {
      ADD_FAILURE() << "cannot open the Xcv handle: " << GetLastError();
      return answer;
    }
    // Prefilling with 0xCC lets a test tell which output bytes XcvDataW left unwritten. A size of
    // 0 passes a null buffer, as an empty input does.
    answer.output.assign(outputSize, 0xCC);
    EXPECT_TRUE(XcvDataW(xcv, command.c_str(), input.empty() ? nullptr : input.data(),
                         static_cast<DWORD>(input.size()), outputSize ? answer.output.data() : nullptr, outputSize,
                         &answer.needed, &answer.status));
    ClosePrinter(xcv);
    return answer;
  }
  static XcvAnswer MonitorXcv(const std::u16string& command, std::vector<std::uint8_t> input, DWORD outputSize = 0,
                              ACCESS_MASK access = SERVER_ACCESS_ADMINISTER) {
    return Xcv(u",XcvMonitor " + kMonitorName, command, std::move(input), outputSize, access);
  }
  static DWORD AddPort(std::u16string_view name, const PortProperty& property) {
    // Returns the monitor's status from the exchange, not XcvDataW's BOOL, so ERROR_SUCCESS means
    // the monitor accepted the port.
    return MonitorXcv(u"AddPort", ConfigBytes(name, property)).status;
  }

  // The job's status at level 1; none for a job that is gone.
  static std::optional<DWORD> JobStatus(DWORD job) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(kPrinter, &printer, nullptr)) return std::nullopt;
    std::vector<BYTE> info(4096);
    DWORD needed = 0;
    // GetJobW at level 1 into a 4096-byte buffer. A failed lookup gives nullopt, so a gone job is
    // never confused with a listed job whose status is 0.
    const BOOL found = GetJobW(printer, job, 1, info.data(), static_cast<DWORD>(info.size()), &needed);
    ClosePrinter(printer);
    if (!found) return std::nullopt;
    return reinterpret_cast<const JOB_INFO_1W*>(info.data())->Status;
  }

  // What the files of a host folder hold, sorted.
  static std::vector<std::string> Outputs(const std::filesystem::path& folder) {
    // Results are sorted by content, not file name, so comparisons do not depend on how files are
    // named. An empty file reads as "" and sorts before any text.
    std::vector<std::string> texts;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(file.path(), std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ranges::sort(texts);
    return texts;
  }
};

}  // namespace zk::portmon::test
