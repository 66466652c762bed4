// A private sysroot with a printer whose driver is the test driver
// (libZKTESTGD.so, installed into the sysroot's driver folder), the driver's
// record of the calls it got and the pixels of its surface.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/driver_interface.h"
#include "platform/gdi/engine.h"
#include "platform/loader/loader.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_admin.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/gdi/test_driver.h"
#include "tests/support/temp_sysroot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zk::gdi::test {

inline constexpr char16_t kPrinter[] = u"Card Printer";
inline constexpr char16_t kDriverName[] = u"ZK Test Driver";

inline constexpr FLONG kAllHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT |
                                   HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH |
                                   HOOK_LINETO | HOOK_COPYBITS | HOOK_STRETCHBLTROP;

class PrinterDcTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    const auto folder = sysroot::HostPath(sysroot::DriverDirectory());
    ASSERT_TRUE(folder.has_value());
    std::filesystem::copy_file(sysroot::LibraryDirectory() / "libZKTESTGD.so",
                               *folder / "libZKTESTGD.so");
    spooler::DriverSetup driver;
    driver.name = kDriverName;
    driver.driverFile = u"ZKTESTGD.DLL";
    ASSERT_EQ(spooler::AddPrinterDriver(driver), ERROR_SUCCESS);
    spooler::PrinterSetup printer;
    printer.name = kPrinter;
    printer.driver = kDriverName;
    printer.port = u"ZK-710N Port1";
    ASSERT_EQ(spooler::AddPrinter(printer), ERROR_SUCCESS);
    // The test holds the driver too, so its record outlives the DC; the DC
    // loads the same module by the same path.
    driver_ = LoadLibraryW((sysroot::DriverDirectory() + u"\\ZKTESTGD.DLL").c_str());
    ASSERT_NE(driver_, nullptr) << GetLastError();
    configure_ = Export<ZkTestDriverConfigureFn>("ZkTestDriverConfigure");
    log_ = Export<ZkTestDriverLogFn>("ZkTestDriverLog");
    surface_ = Export<ZkTestDriverSurfaceFn>("ZkTestDriverSurface");
    ASSERT_TRUE(configure_ && log_ && surface_);
  }

  void TearDown() override {
    spooler::ClearJobFaults();
    if (driver_ != nullptr) FreeLibrary(driver_);
  }

  void Configure(FLONG hooks, bool writePages = false, LONG width = 120, LONG height = 80) {
    const ZkTestDriverConfig config{hooks, width, height, 300, writePages ? TRUE : FALSE};
    configure_(&config);
  }

  static HDC Printer(const DEVMODEW* devmode = nullptr) {
    return CreateDCW(nullptr, kPrinter, u"OUT.PRN", devmode);
  }

  // The driver's record, a line per call.
  std::vector<std::string> Log() const {
    std::string text(log_(nullptr, 0), '\0');
    log_(text.data(), text.size());
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The record's lines whose first word is one of `kinds` (all when empty).
  std::vector<std::string> Calls(const std::vector<std::string>& kinds = {}) const {
    std::vector<std::string> out;
    for (const std::string& line : Log()) {
      const std::string kind = line.substr(0, line.find(' '));
      if (kinds.empty() || std::ranges::find(kinds, kind) != kinds.end()) out.push_back(line);
    }
    return out;
  }

  bool Called(const std::string& kind) const { return !Calls({kind}).empty(); }

  // The surface's pixel as 0x00BBGGRR (the test driver's palette is RGB:
  // red in the first byte).
  COLORREF Pixel(LONG x, LONG y) const {
    SURFOBJ* so = EngLockSurface(surface_());
    if (so == nullptr) {
      ADD_FAILURE() << "no surface";
      return CLR_INVALID;
    }
    ULONG v = 0;
    std::memcpy(&v, static_cast<BYTE*>(so->pvScan0) + y * so->lDelta + 3 * x, 3);
    EngUnlockSurface(so);
    return v;
  }

  // Every pixel, row by row.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    SURFOBJ* so = EngLockSurface(surface_());
    if (so == nullptr) return out;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) {
        ULONG v = 0;
        std::memcpy(&v, static_cast<BYTE*>(so->pvScan0) + y * so->lDelta + 3 * x, 3);
        out.push_back(v);
      }
    }
    EngUnlockSurface(so);
    return out;
  }

  static std::string SpoolBytes(DWORD job) {
    const auto path = spooler::JobSpoolFile(job);
    if (!path) return "(no job)";
    std::ifstream in(*path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static DOCINFOW Doc(const WCHAR* name) {
    return DOCINFOW{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
  }

 private:
  template <class F>
  F Export(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(driver_, name));
  }

  HMODULE driver_ = nullptr;
  ZkTestDriverConfigureFn configure_ = nullptr;
  ZkTestDriverLogFn log_ = nullptr;
  ZkTestDriverSurfaceFn surface_ = nullptr;
};

}  // namespace zk::gdi::test
