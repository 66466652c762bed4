// A device's life: DrvEnablePDEV builds the record from the printer's
// settings and the application's device mode, DrvCompletePDEV hands over the
// engine's device, DrvEnableSurface makes the drawing surface, DrvResetPDEV
// carries a running document over to a new device, and the disable calls
// free it all again.
#include <algorithm>
#include <memory>
#include <new>

#include "driver/graphics/core/device_caps.h"
#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/guarded.h"
#include "driver/graphics/core/pdev.h"
#include "driver/graphics/core/print_processor.h"
#include "driver/graphics/core/printer_access.h"
#include "driver/graphics/core/spool_output.h"
#include "driver/graphics/core/surface.h"
#include "driver/settings/merge.h"
#include "driver/settings/printer_query.h"
#include "driver/settings/printer_settings.h"
#include "driver/settings/windows_version.h"
#include "platform/gdi/engine.h"
#include "platform/text/fixed_field.h"

namespace zk::graphics {

namespace {

// The job's settings: the printer's stored ones (or the defaults), with the
// application's device mode merged in. Nothing is written back.
void GetPdevSettings(DriverPdev& pdev, const DEVMODEW* devmode) {
  const settings::PrinterName name = std::u16string_view(pdev.printerName);
  settings::ReadPrinterSettings(pdev.settings, pdev.printer, name);
  const auto in = settings::CallerDevmodeBytes(devmode);
  if (!in) return;
  const settings::ProcCapsReader readProcCaps = [&]() -> std::optional<settings::ProcCapsInfo> {
    settings::ProcCapsInfo caps;
    if (!settings::ReadPrintProcCaps(pdev.printer, name, settings::kPrintProcCapsValueName, caps)) return std::nullopt;
    return caps;
  };
  settings::ApplyCallerDevmode(pdev.settings, *in, name, settings::CurrentWindowsVersionCode(),
                               /*takeCopiesAlways=*/true, readProcCaps);
}

std::u16string BoundedText(const WCHAR* text, std::size_t maxChars) {
  if (text == nullptr) return {};
  return std::u16string(text, text::BoundedLength(text, maxChars));
}

// Everything the device derives from its settings; false when the palette
// cannot be made.
bool InitialiseDevice(DriverPdev& pdev) {
  pdev.derived = DeriveSettings(pdev.settings);
  ComputeDeviceGeometry(pdev);
  pdev.defaultFonts = MakeDefaultFonts(pdev.derived.xResolution);
  pdev.fontCount = 0;
  pdev.reportedXResolution = pdev.derived.xResolution;
  pdev.reportedYResolution = pdev.derived.yResolution;
  pdev.reportedDiagonal = pdev.derived.diagonal;
  pdev.halftone = SelectHalftone(pdev.derived);
  ConnectOutput(pdev);
  pdev.palette = EngCreatePalette(PaletteModeOf(pdev.derived.colourKind), 0, nullptr, 0, 0, 0);
  return pdev.palette != nullptr;
}

void FreeDevice(DriverPdev* pdev) {
  if (pdev == nullptr) return;
  if (HasSurface(*pdev)) DestroySurface(*pdev);
  if (pdev->palette != nullptr) EngDeletePalette(pdev->palette);
  // A stale handle then fails the record check rather than passing it.
  pdev->signature = 0;
  pdev->tailSignature = 0;
  delete pdev;
}

struct DeviceDeleter {
  void operator()(DriverPdev* pdev) const { FreeDevice(pdev); }
};
using DevicePtr = std::unique_ptr<DriverPdev, DeviceDeleter>;

DHPDEV EnablePdev(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                  ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HANDLE hDriver) {
  const auto printerName = QueryPrinterName(hDriver);
  if (!printerName) return nullptr;

  DevicePtr pdev(new (std::nothrow) DriverPdev());
  if (!pdev) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pdev->printer = hDriver;
  pdev->printerName = *printerName;
  GetPdevSettings(*pdev, pdm);
  pdev->outputName = BoundedText(pwszLogAddress, kOutputNameChars);
  if (!InitialiseDevice(*pdev)) return nullptr;
  ResetProcessorCheck(*pdev);

  if (pdevcaps != nullptr) {
    const GDIINFO info = MakeGdiInfo(*pdev);
    CopyToCaller({reinterpret_cast<std::uint8_t*>(pdevcaps), cjCaps}, &info, sizeof info);
  }
  if (pdi != nullptr) {
    const DEVINFO info = MakeDevInfo(*pdev, settings::CurrentWindowsVersionCode());
    CopyToCaller({reinterpret_cast<std::uint8_t*>(pdi), cjDevInfo}, &info, sizeof info);
  }
  if (phsurfPatterns != nullptr) std::fill_n(phsurfPatterns, cPat, nullptr);
  return ToDhpdev(pdev.release());
}

BOOL ResetPdev(DriverPdev& old, DriverPdev& next) {
  if (old.documentFlags & DOC_PAGE_OPEN) {
    WriteEndOfSide(old);
    old.documentFlags = (old.documentFlags & ~DOC_PAGE_OPEN) | DOC_PAGE_SENT;
  }
  old.documentFlags &= ~DOC_JOB_STARTED;
  FlushOutput(old);

  // The document goes on on the new device; its own page counter starts at
  // 0, and the page number keeps the job-start record from being repeated.
  next.pageNumber = old.pageNumber;
  next.totalPages = old.totalPages;
  next.outputName = old.outputName;
  if (!old.documentName.empty()) next.documentName = old.documentName;
  if (old.jobId != 0) next.jobId = old.jobId;
  next.output.ContinueFrom(old.output);
  return TRUE;
}

}  // namespace

}  // namespace zk::graphics

using namespace zk::graphics;

extern "C" {

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV /*hdev*/, LPWSTR /*pwszDeviceName*/,
                     HANDLE hDriver) {
  return Guarded<DHPDEV>(nullptr, [&] {
    return EnablePdev(pdm, pwszLogAddress, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hDriver);
  });
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  if (DriverPdev* pdev = CheckedPdev(dhpdev)) pdev->engineDevice = hdev;
}

BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  DriverPdev* old = CheckedPdev(dhpdevOld);
  DriverPdev* next = CheckedPdev(dhpdevNew);
  if (old == nullptr || next == nullptr) return FALSE;
  return Guarded<BOOL>(FALSE, [&] { return ResetPdev(*old, *next); });
}

void DrvDisablePDEV(DHPDEV dhpdev) {
  if (DriverPdev* pdev = CheckedPdev(dhpdev)) GuardedVoid([&] { FreeDevice(pdev); });
}

HSURF DrvEnableSurface(DHPDEV dhpdev) {
  DriverPdev* pdev = CheckedPdev(dhpdev);
  if (pdev == nullptr) return nullptr;
  return Guarded<HSURF>(nullptr, [&]() -> HSURF {
    if (HasSurface(*pdev)) DestroySurface(*pdev);
    if (!CreateSurface(*pdev)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    CheckPrintProcessor(*pdev);
    return pdev->surface;
  });
}

void DrvDisableSurface(DHPDEV dhpdev) {
  if (DriverPdev* pdev = CheckedPdev(dhpdev)) GuardedVoid([&] { DestroySurface(*pdev); });
}

void DrvSynchronize(DHPDEV /*dhpdev*/, RECTL* /*prcl*/) {}

void DrvSynchronizeSurface(SURFOBJ* /*pso*/, RECTL* /*prcl*/, FLONG /*fl*/) {}

}  // extern "C"
