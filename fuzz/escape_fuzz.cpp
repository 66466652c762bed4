// Escape numbers, inputs and output sizes an application hands to DrvEscape,
// on one device of the card printer (no document: data records are taken
// and dropped at the next flush). The printer's port carries a network
// address, so the address item has data to report and the card control is
// refused before it would load the USB library. Input: u16 escape (below
// 0x8000 an index into the escapes the driver knows, else the low 15 bits as
// the number), u16 output size (0xFFFF: no output), then the escape's input
// (none when empty). The device's settings are restored before every run.
#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driver/graphics/core/drv_functions.h"
#include "fuzz/fuzz_sysroot.h"
#include "driver/graphics/core/escape_records.h"
#include "driver/graphics/core/pdev.h"
#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "platform/codec/little_endian.h"
#include "platform/gdi/device.h"
#include "platform/gdi/engine.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "product/port_values.h"
#include "product/product_build.h"

namespace {

using namespace zk;
using namespace zk::graphics;

constexpr char16_t kPrinter[] = u"ZK Card Printer";
constexpr char16_t kPort[] = u"NET6";

constexpr std::array<std::uint32_t, 20> kEscapes{
    QUERYESCSUPPORT, SETCOPYCOUNT,     PASSTHROUGH,      GETTECHNOLOGY,    ESC_CONTACTLESS_IC, ESC_CONTACT_IC,
    ESC_MAG_JIS,     ESC_MAG_TRACK1,   ESC_MAG_TRACK2,   ESC_MAG_TRACK3,   ESC_MAG_TRACK1_7,   ESC_MAG_TRACK3_7,
    ESC_MAG_TRACK1_8, ESC_MAG_TRACK3_6, ESC_MAG_EXTRA,   ESC_DEVICE_SETTING, ESC_CARD_CONTROL, ESC_USER_HOOK,
    ESC_DEVICE_SETTING, ESC_DEVICE_SETTING};

void WritePortValue(std::u16string_view value, const std::vector<std::uint8_t>& data) {
  registry::RegKey key;
  const std::u16string path = std::u16string(spooler::kMonitorsKey) + u"\\" +
                              std::u16string(product::CurrentBuild().tcpIp.monitorName) + u"\\" +
                              std::u16string(portvalues::kPortsKey) + u"\\" + kPort;
  if (key.Create(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS ||
      registry::SetBinary(key.Get(), value, data) != ERROR_SUCCESS) {
    abort();
  }
}

// One device with its surface, made once for the whole run.
struct Device {
  Device() {
    fuzz::UseFuzzSysroot("escape-fuzz");

    auto record = std::make_unique<settings::DriverSettingsRecord>();
    settings::BuildDefaultSettings(*record, kPrinter);
    record->devmode.signature = settings::kDevmodeSignature;
    const auto bytes = settings::EncodeDriverSettingsRecord(*record);
    spooler::PrinterSetup setup;
    setup.name = kPrinter;
    setup.driver = u"ZK-710 Card Printer Driver";
    setup.port = kPort;
    setup.devmode = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + settings::kPrivateDevmodeSize);
    spooler::DriverSetup driver;  // the spooler takes no printer of a driver it lacks
    driver.name = *setup.driver;
    if (spooler::AddPrinterDriver(driver) != ERROR_SUCCESS || spooler::AddPrinter(setup) != ERROR_SUCCESS) abort();
    WritePortValue(portvalues::kAddressKindValue, {1});
    WritePortValue(portvalues::kAddressValue, std::vector<std::uint8_t>(16, 0x20));

    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(kPrinter, &printer, &defaults)) abort();
    dhpdev = DrvEnablePDEV(nullptr, const_cast<WCHAR*>(u"FILE:"), 0, nullptr, 0, nullptr, 0, nullptr, nullptr,
                           const_cast<WCHAR*>(kPrinter), printer);
    if (dhpdev == nullptr) abort();
    hdev = gdi::CreateDeviceHandle(dhpdev);
    DrvCompletePDEV(dhpdev, hdev);
    surface = DrvEnableSurface(dhpdev);
    if (surface == nullptr) abort();
    surfaceObject = EngLockSurface(surface);
    DriverPdev& pdev = Pdev();
    savedSettings = std::make_unique<settings::DriverSettingsRecord>(pdev.settings);
    savedDerived = pdev.derived;
    savedGeometry = pdev.geometry;
    savedBands = pdev.bandParameters;
  }

  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  DriverPdev& Pdev() const { return *reinterpret_cast<DriverPdev*>(dhpdev); }

  void Restore() const {
    DriverPdev& pdev = Pdev();
    pdev.settings = *savedSettings;
    pdev.derived = savedDerived;
    pdev.geometry = savedGeometry;
    pdev.bandParameters = savedBands;
  }

  HANDLE printer = nullptr;
  DHPDEV dhpdev = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* surfaceObject = nullptr;
  std::unique_ptr<settings::DriverSettingsRecord> savedSettings;
  DerivedSettings savedDerived;
  PageGeometry savedGeometry;
  BandParameters savedBands;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Device device;
  if (size < 4) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto selector = le::Load<std::uint16_t>(bytes, 0);
  const auto outputSize = le::Load<std::uint16_t>(bytes, 2);
  const std::uint32_t escape = selector < 0x8000 ? kEscapes[selector % kEscapes.size()] : selector & 0x7FFFu;
  // Exactly sized copies, so that a read or write past either shows.
  const std::vector<std::uint8_t> input(bytes.begin() + 4, bytes.end());
  std::unique_ptr<std::uint8_t[]> in;
  if (!input.empty()) {
    in = std::make_unique<std::uint8_t[]>(input.size());
    std::copy(input.begin(), input.end(), in.get());
  }
  const bool noOutput = outputSize == 0xFFFF;
  std::unique_ptr<std::uint8_t[]> out = noOutput ? nullptr : std::make_unique<std::uint8_t[]>(outputSize);

  device.Restore();
  DrvEscape(device.surfaceObject, escape, static_cast<ULONG>(input.size()), in.get(), noOutput ? 0 : outputSize,
            out.get());
  return 0;
}
