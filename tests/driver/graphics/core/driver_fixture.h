// A card printer in the test's sysroot and devices of the graphics driver on
// it, driven the way GDI drives them: through the driver's function table,
// with the spooler's job calls around the document.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/graphics/core/function_table.h"
#include "driver/graphics/core/pdev.h"
#include "spoolstream/spool_reader.h"
#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/proc_caps.h"
#include "platform/codec/little_endian.h"
#include "platform/gdi/device.h"
#include "platform/gdi/driver_functions.h"
#include "platform/gdi/engine.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/support/printer_setup.h"
#include "tests/support/temp_sysroot.h"

namespace zk::graphics::test {

using Bytes = std::vector<std::uint8_t>;
inline constexpr std::u16string_view kPrinterName = u"ZK Card Printer";
inline constexpr std::u16string_view kNetworkPort = u"ZK-710N Port1";

// The functions of a driver table, by GDI index, cast to their types.
class DriverTable {
 public:
  explicit DriverTable(std::span<const DRVFN> table) {
    for (const DRVFN& f : table) functions_.at(f.iFunc) = f.pfn;
  }
  // The table of the driver's core, linked into the test.
  static DriverTable Core() { return DriverTable(DriverFunctionTable()); }

  template <class F>
  F Get(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(functions_.at(index)));
  }
  PFN Raw(ULONG index) const { return functions_.at(index); }

 private:
  std::array<PFN, INDEX_LAST> functions_{};
};

// The stored settings of a printer: defaults with the signature, for a test
// to change before the printer is added.
inline std::unique_ptr<settings::DriverSettingsRecord> DefaultSettings() {
  auto record = std::make_unique<settings::DriverSettingsRecord>();
  settings::BuildDefaultSettings(*record, kPrinterName);
  record->devmode.signature = settings::kDevmodeSignature;
  return record;
}

// PRINTPROCESSOR_CAPS_1 with the N-up values given.
inline Bytes ProcessorCaps(std::initializer_list<DWORD> nups, DWORD pageOrderFlags, DWORD copies, DWORD level = 1) {
  Bytes value(settings::kPrintProcessorCaps1Size);
  DWORD nupBits = 0;
  for (DWORD n : nups) nupBits |= DWORD{1} << (n - 1);
  le::Store<DWORD>(value, 0, level);
  le::Store<DWORD>(value, 4, nupBits);
  le::Store<DWORD>(value, 8, pageOrderFlags);
  le::Store<DWORD>(value, 12, copies);
  return value;
}

struct CardPrinterSetup {
  const settings::DriverSettingsRecord* settings = nullptr;  // none: the printer keeps no settings
  std::u16string port = std::u16string(kNetworkPort);
  DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
  std::optional<Bytes> processorCaps;
};

inline void SetPrinterValue(const std::u16string& name, const Bytes& data) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(std::u16string(kPrinterName).c_str(), &h, &defaults));
  ASSERT_EQ(SetPrinterDataW(h, name.c_str(), REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  ClosePrinter(h);
}

inline void AddCardPrinter(const CardPrinterSetup& setup = {}) {
  spooler::PrinterSetup s;
  s.name = std::u16string(kPrinterName);
  s.driver = u"ZK-710 Card Printer Driver";
  s.port = setup.port;
  s.attributes = setup.attributes;
  if (setup.settings != nullptr) {
    const auto bytes = settings::EncodeDriverSettingsRecord(*setup.settings);
    s.devmode = Bytes(bytes.begin(), bytes.begin() + settings::kPrivateDevmodeSize);
  }
  ASSERT_EQ(zk::test::AddPrinterAndDriver(s), ERROR_SUCCESS);
  if (setup.settings != nullptr) {
    const auto bytes = settings::EncodeDriverSettingsRecord(*setup.settings);
    SetPrinterValue(std::u16string(settings::kPrivateDevmodeValueName),
                    Bytes(bytes.begin() + settings::kPrivateDevmodeSize, bytes.end()));
  }
  if (setup.processorCaps) SetPrinterValue(std::u16string(settings::kPrintProcCapsValueName), *setup.processorCaps);
}

// The graphics driver's deliverable copied into the sysroot's driver folder
// and added to the spooler, so that a DC of the card printer loads it.
inline void InstallGraphicsDriver() {
  const auto folder = sysroot::HostPath(sysroot::DriverDirectory());
  ASSERT_TRUE(folder.has_value());
  std::filesystem::copy_file(sysroot::LibraryDirectory() / "libTKW10GD.so", *folder / "libTKW10GD.so");
  spooler::DriverSetup driver;
  driver.name = u"ZK-710 Card Printer Driver";
  driver.driverFile = u"TKW10GD.DLL";
  ASSERT_EQ(spooler::AddPrinterDriver(driver), ERROR_SUCCESS);
}

inline HANDLE OpenCardPrinter() {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE h = nullptr;
  EXPECT_TRUE(OpenPrinterW(std::u16string(kPrinterName).c_str(), &h, &defaults));
  return h;
}

// The records of a stream, by type.
inline std::vector<spool::SpoolRecordType> RecordTypes(const Bytes& stream) {
  std::vector<spool::SpoolRecordType> types;
  const auto error = spool::ReadSpoolStream(
      stream, [&](const spool::SpoolRecordView& r) { types.push_back(r.header.type); }, spool::FirstRecordRule::kAny);
  EXPECT_FALSE(error.has_value()) << spool::DescribeSpoolError(*error);
  return types;
}

inline Bytes SpoolFileOf(DWORD jobId) {
  const auto path = spooler::JobSpoolFile(jobId);
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One device of the driver on the card printer, as GDI keeps it: the record,
// the engine's device, the surface. The printer handle may be shared with
// another device (a reset).
class Device {
 public:
  explicit Device(const DriverTable& table, HANDLE printer, const Bytes* appDevmode = nullptr)
      : table_(table), printer_(printer) {
    gdiInfo_.fill(0xCC);
    devInfo_.fill(0xCC);
    auto* pdm = appDevmode != nullptr ? reinterpret_cast<DEVMODEW*>(const_cast<std::uint8_t*>(appDevmode->data()))
                                      : nullptr;
    std::array<HSURF, HS_DDI_MAX> patterns;
    patterns.fill(reinterpret_cast<HSURF>(std::uintptr_t{0x1234}));
    dhpdev_ = table_.Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(
        pdm, const_cast<WCHAR*>(u"FILE:"), HS_DDI_MAX, patterns.data(), sizeof(GDIINFO),
        reinterpret_cast<ULONG*>(gdiInfo_.data()), sizeof(DEVINFO), reinterpret_cast<DEVINFO*>(devInfo_.data()),
        nullptr, const_cast<WCHAR*>(kPrinterName.data()), printer_);
    for (HSURF p : patterns) patternsCleared_ = patternsCleared_ && p == nullptr;
    if (dhpdev_ == nullptr) return;
    hdev_ = gdi::CreateDeviceHandle(dhpdev_);
    table_.Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(dhpdev_, hdev_);
  }

  ~Device() {
    if (surface_ != nullptr) {
      EngUnlockSurface(surfaceObject_);
      table_.Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dhpdev_);
    }
    if (dhpdev_ != nullptr && !disabled_) table_.Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev_);
    if (hdev_ != nullptr) gdi::DeleteDeviceHandle(hdev_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool EnableSurface() {
    surface_ = table_.Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(dhpdev_);
    if (surface_ == nullptr) return false;
    surfaceObject_ = EngLockSurface(surface_);
    return surfaceObject_ != nullptr;
  }

  // The document framed by the spooler's job calls, as GDI frames it.
  DWORD StartDoc(std::u16string name = u"Card") {
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
    EXPECT_NE(jobId_, 0u);
    EXPECT_TRUE(table_.Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(surfaceObject_, name.data(), jobId_));
    return jobId_;
  }
  void StartPage() {
    StartPagePrinter(printer_);
    EXPECT_TRUE(table_.Get<PFN_DrvStartPage>(INDEX_DrvStartPage)(surfaceObject_));
  }
  void SendPage() {
    EXPECT_TRUE(table_.Get<PFN_DrvSendPage>(INDEX_DrvSendPage)(surfaceObject_));
    EndPagePrinter(printer_);
  }
  void Page() {
    StartPage();
    SendPage();
  }
  // DrvEndDoc's result; the spooler's end of the job follows.
  BOOL EndDoc(FLONG flags = 0) {
    const BOOL result = table_.Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(surfaceObject_, flags);
    EndDocPrinter(printer_);
    return result;
  }
  // The bytes the job sent to the spooler.
  Bytes Stream() const { return SpoolFileOf(jobId_); }

  // Ends the device early (a reset retires the old one).
  void Disable() {
    if (surface_ != nullptr) {
      EngUnlockSurface(surfaceObject_);
      table_.Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dhpdev_);
      surface_ = nullptr;
    }
    table_.Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev_);
    disabled_ = true;
  }

  DHPDEV Dhpdev() const { return dhpdev_; }
  DriverPdev& Pdev() const { return *reinterpret_cast<DriverPdev*>(dhpdev_); }
  HSURF Surface() const { return surface_; }
  SURFOBJ* SurfaceObject() const { return surfaceObject_; }
  HDEV Hdev() const { return hdev_; }
  DWORD JobId() const { return jobId_; }
  const GDIINFO& Gdi() const { return *reinterpret_cast<const GDIINFO*>(gdiInfo_.data()); }
  const DEVINFO& DevInfo() const { return *reinterpret_cast<const DEVINFO*>(devInfo_.data()); }
  bool PatternsCleared() const { return patternsCleared_; }

 private:
  const DriverTable& table_;
  HANDLE printer_;
  alignas(8) std::array<std::uint8_t, sizeof(GDIINFO)> gdiInfo_{};
  alignas(8) std::array<std::uint8_t, sizeof(DEVINFO)> devInfo_{};
  DHPDEV dhpdev_ = nullptr;
  HDEV hdev_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ* surfaceObject_ = nullptr;
  DWORD jobId_ = 0;
  bool patternsCleared_ = true;
  bool disabled_ = false;
};

// A test in its own sysroot with the card printer open.
class DriverTest : public zk::test::TempSysrootTest {
 protected:
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    spooler::ClearJobFaults();
  }

  // Adds the printer and opens it.
  void UsePrinter(const CardPrinterSetup& setup = {}) {
    AddCardPrinter(setup);
    printer_ = OpenCardPrinter();
  }
  void UsePrinter(const settings::DriverSettingsRecord& settings) { UsePrinter(CardPrinterSetup{.settings = &settings}); }

  HANDLE printer_ = nullptr;
  DriverTable table_ = DriverTable::Core();
};

}  // namespace zk::graphics::test
