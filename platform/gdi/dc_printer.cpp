// Printer DCs: loading the printer's driver, enabling its device and
// surface, the document and page calls, escapes, reset and deletion.
#include "platform/gdi/dc_context.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/device.h"
#include "platform/gdi/engine.h"
#include "platform/spooler/driver_files.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/last_error.h"

#include <string>
#include <vector>

namespace zk::gdi::detail {
namespace {

// The driver's error when it set one, else `fallback`; for calls whose
// failure the driver may not explain.
void KeepDriverError(DWORD fallback) {
  // Callers clear the last error to ERROR_SUCCESS just before a driver call. If it is still zero
  // after a failure, the driver gave no reason, and only then is `fallback` stored.
  if (GetLastError() == ERROR_SUCCESS) SetLastError(fallback);
}

// The full path of the printer's driver library, from its driver information.
std::optional<std::u16string> DriverPath(HANDLE printer) {
  // The path comes from the spooler's driver information for the open printer handle. An empty
  // result makes CreateDCW return NULL before any library is loaded.
  return zk::spooler::PrinterDriverFile(printer, zk::spooler::DriverFileRole::kDriver);
}

// DrvEnablePDEV and DrvCompletePDEV for the printer's device mode.
std::unique_ptr<PrinterDevice> EnableDevice(const std::shared_ptr<DriverModule>& driver,
                                            const DeviceContext& dc, const DEVMODEW* devmode) {
  // Both entry points are required. A table lacking either fails with ERROR_PROC_NOT_FOUND before
  // any PrinterDevice is made.
  const auto enable = driver->Function<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  const auto complete = driver->Function<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  if (enable == nullptr || complete == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // The device holds a shared reference to the module, so the library stays loaded while
  // ~PrinterDevice may still call DrvDisableSurface and DrvDisablePDEV through it.
  auto device = std::make_unique<PrinterDevice>();
  device->driver = driver;
  // The driver gets writable copies of the names; it may keep pointers only
  // for the call.
  std::u16string deviceName = dc.printerName;
  std::optional<std::u16string> output = dc.outputName;
  // Room for HS_DDI_MAX (6) hatch-pattern surfaces the driver may fill in. It is zeroed so that
  // slots the driver leaves alone stay null.
  std::array<HSURF, HS_DDI_MAX> patterns{};
  // Cleared so KeepDriverError can tell a driver-set error from none.
  SetLastError(ERROR_SUCCESS);
  // The HDEV argument is null because the engine handle is only created afterwards, from the
  // returned dhpdev. GDIINFO goes in as a ULONG buffer of sizeof(GDIINFO) bytes, as the DDI
  // signature takes it.
  device->dhpdev =
      enable(const_cast<DEVMODEW*>(devmode), output ? output->data() : nullptr, HS_DDI_MAX,
             patterns.data(), sizeof(GDIINFO), reinterpret_cast<ULONG*>(&device->gdiInfo),
             sizeof(DEVINFO), &device->devInfo, nullptr, deviceName.data(), dc.printer);
  if (device->dhpdev == nullptr) {
    KeepDriverError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // deviceSurface is a STYPE_DEVICE SURFOBJ naming this PDEV and HDEV. Driver calls made before
  // EnableSurface, or after DisableSurface, still get a surface that identifies the device.
  device->hdev = CreateDeviceHandle(device->dhpdev);
  device->deviceSurface.dhpdev = device->dhpdev;
  device->deviceSurface.hdev = device->hdev;
  device->deviceSurface.iType = STYPE_DEVICE;
  // DrvCompletePDEV returns nothing, so no failure path follows it.
  complete(device->dhpdev, device->hdev);
  return device;
}

// The document's end on the driver and in the spooler.
bool FinishDocument(DeviceContext& dc, bool abort) {
  // The driver's end is tried first. The spooler call below runs even when the driver fails,
  // because `&& ok` is written after the call and cannot short-circuit it away.
  bool ok = true;
  if (const auto endDoc = dc.device->driver->Function<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) {
    SetLastError(ERROR_SUCCESS);
    if (!endDoc(dc.device->SurfaceForDriver(), abort ? ED_ABORTDOC : 0)) {
      KeepDriverError(ERROR_INVALID_PARAMETER);
      ok = false;
    }
  }
  ok = (abort ? AbortPrinter(dc.printer) : EndDocPrinter(dc.printer)) && ok;
  // The state is reset whatever the outcome, so the DC can start another document and DeleteDC
  // does not abort the same job again.
  dc.inDocument = false;
  dc.inPage = false;
  dc.jobId = 0;
  return ok;
}

// The DC's printer device, or nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceContext> FindPrinterDC(HDC hdc) {
  // A null from FindDC passes straight through. Only a DC that exists but is not a printer gets
  // ERROR_INVALID_HANDLE here.
  auto dc = FindDC(hdc);
  if (dc && !dc->IsPrinter()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc;
}

}  // namespace

std::shared_ptr<DriverModule> DriverModule::Load(std::u16string_view path) {
  const std::u16string name(path);
  // The object exists before the library is loaded, so each early return below releases what was
  // gained through ~DriverModule.
  std::shared_ptr<DriverModule> driver(new DriverModule());
  driver->module_ = LoadLibraryW(name.c_str());
  if (driver->module_ == nullptr) return nullptr;
  const auto enable =
      reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(driver->module_, "DrvEnableDriver"));
  if (enable == nullptr) return nullptr;  // the destructor frees the library
  DRVENABLEDATA data{};
  SetLastError(ERROR_SUCCESS);
  // The driver is asked for DDI_DRIVER_VERSION_NT5_01_SP1 with the struct's size. A refusal with
  // no driver error becomes ERROR_BAD_DRIVER_LEVEL.
  if (!enable(DDI_DRIVER_VERSION_NT5_01_SP1, sizeof data, &data)) {
    KeepDriverError(ERROR_BAD_DRIVER_LEVEL);
    return nullptr;
  }
  // A null pdrvfn with a nonzero count is read as an empty table. Entries whose iFunc falls
  // outside functions_ are ignored rather than written past its end.
  for (ULONG i = 0; i < data.c && data.pdrvfn != nullptr; ++i) {
    const DRVFN& fn = data.pdrvfn[i];
    if (fn.iFunc < driver->functions_.size()) {
      driver->functions_[fn.iFunc] = reinterpret_cast<void (*)()>(fn.pfn);
    }
  }
  // Set only after a successful DrvEnableDriver. The failure paths above leave it false, so the
  // destructor then only frees the library without calling DrvDisableDriver.
  driver->enabled_ = true;
  return driver;
}

DriverModule::~DriverModule() {
  if (enabled_) {
    if (const auto disable = Function<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
  }
  if (module_ != nullptr) {
    // The last error is kept across FreeLibrary. This destructor runs on the failure paths of
    // Load, where the caller's error must survive.
    const DWORD error = GetLastError();
    FreeLibrary(module_);
    SetLastError(error);
  }
}

PrinterDevice::~PrinterDevice() {
  // The caller's last error is saved here, because teardown can run while a failure is being
  // reported.
  const DWORD error = GetLastError();
  // Teardown order is the surface first, then the PDEV it belongs to, then the engine's device
  // handle.
  DisableSurface();
  if (dhpdev != nullptr) {
    if (const auto disable = driver->Function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) {
      disable(dhpdev);
    }
  }
  if (hdev != nullptr) DeleteDeviceHandle(hdev);
  SetLastError(error);
}

BOOL PrinterDevice::EnableSurface() {
  // Repeat calls are idempotent. A locked surface is reused, so a second StartDocW does not enable
  // it twice.
  if (so != nullptr) return TRUE;
  const auto enable = driver->Function<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  if (enable == nullptr) return FailWith(ERROR_PROC_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  const HSURF made = enable(dhpdev);
  if (made == nullptr) {
    KeepDriverError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  surface = made;
  so = EngLockSurface(surface);
  if (so == nullptr) {
    // The surface is already set, so DisableSurface can hand it back to DrvDisableSurface before
    // the lock failure is reported.
    DisableSurface();
    return FailWith(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}

void PrinterDevice::DisableSurface() {
  // The guard is keyed on `surface`, not `so`, so a surface whose lock failed is still disabled on
  // the driver.
  if (surface == nullptr) return;
  if (so != nullptr) EngUnlockSurface(so);
  so = nullptr;
  surface = nullptr;
  if (const auto disable = driver->Function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) {
    disable(dhpdev);
  }
}

SURFOBJ* PrinterDevice::SurfaceForDriver() { return so != nullptr ? so : &deviceSurface; }

}  // namespace zk::gdi::detail

namespace gd = zk::gdi::detail;

// The driver-name argument is ignored. The device (printer) name alone selects the driver, through
// the spooler.
HDC CreateDCW(const WCHAR* /*driver*/, const WCHAR* device, const WCHAR* output,
              const DEVMODEW* devmode) {
  if (device == nullptr || device[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<gd::DeviceContext>();
  dc->printerName = device;
  if (output != nullptr) dc->outputName = std::u16string(output);
  // If opening fails, no guard exists yet, so there is no handle to close.
  if (!OpenPrinterW(device, &dc->printer, nullptr)) return nullptr;
  // Closes the printer on every way out that does not keep the DC.
  struct PrinterGuard {
    HANDLE printer;
    bool kept = false;
    ~PrinterGuard() {
      if (kept) return;
      const DWORD error = GetLastError();
      ClosePrinter(printer);
      SetLastError(error);
    }
  } guard{dc->printer};

  const auto path = gd::DriverPath(dc->printer);
  if (!path) return nullptr;
  const auto driver = gd::DriverModule::Load(*path);
  if (!driver) return nullptr;
  dc->device = gd::EnableDevice(driver, *dc, devmode);
  if (!dc->device) return nullptr;

  // The reference is taken before the move, because AddDC takes ownership. SelectDefaults needs
  // both the DC and its new handle.
  gd::DeviceContext& raw = *dc;
  const HDC hdc = gd::AddDC(std::move(dc));
  gd::SelectDefaults(raw, hdc);
  guard.kept = true;  // the DC owns it now
  return hdc;
}

HDC ResetDCW(HDC hdc, const DEVMODEW* devmode) {
  const auto dc = gd::FindPrinterDC(hdc);
  if (!dc) return nullptr;
  // The new PDEV is enabled from the same driver with the new device mode while the old one still
  // exists. If the driver has DrvResetPDEV, it can carry state from the old PDEV to the new one.
  // Without it, the swap happens without that step.
  auto fresh = gd::EnableDevice(dc->device->driver, *dc, devmode);
  if (!fresh) return nullptr;
  if (const auto reset = dc->device->driver->Function<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)) {
    SetLastError(ERROR_SUCCESS);
    if (!reset(dc->device->dhpdev, fresh->dhpdev)) {
      gd::KeepDriverError(ERROR_INVALID_PARAMETER);
      return nullptr;  // `fresh` is disabled, the DC keeps its device
    }
  }
  // If the old device had a surface, the new one gets one too, so a document in progress can keep
  // drawing. If that enable fails, the DC is left holding the new device without a surface.
  const bool hadSurface = dc->device->so != nullptr;
  dc->device = std::move(fresh);  // the old device is disabled here
  if (hadSurface && !dc->device->EnableSurface()) return nullptr;
  return hdc;
}

BOOL DeleteDC(HDC hdc) {
  // The DC leaves the table first, so its handle is already unknown to other calls during
  // teardown.
  const auto dc = gd::RemoveDC(hdc);
  if (!dc) return FailWith(ERROR_INVALID_HANDLE);
  if (dc->IsPrinter()) {
    // An open document is aborted. The device is then destroyed (surface, PDEV, device handle)
    // before the printer handle it was enabled with is closed.
    if (dc->inDocument) gd::FinishDocument(*dc, /*abort=*/true);
    dc->device.reset();
    ClosePrinter(dc->printer);
    dc->printer = nullptr;
  }
  gd::ReleaseObjects(*dc);
  return TRUE;
}

INT StartDocW(HDC hdc, const DOCINFOW* docInfo) {
  const auto dc = gd::FindPrinterDC(hdc);
  if (!dc) return SP_ERROR;
  // A second StartDocW while a document is open is rejected.
  if (docInfo == nullptr || dc->inDocument) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The strings are copied into owned buffers because DOC_INFO_1W and DrvStartDoc take non-const
  // pointers. Fields the caller left null stay null.
  std::optional<std::u16string> name, output, datatype;
  const auto copy = [](const WCHAR* text) {
    return text != nullptr ? std::optional<std::u16string>(text) : std::nullopt;
  };
  name = copy(docInfo->lpszDocName);
  output = copy(docInfo->lpszOutput);
  datatype = copy(docInfo->lpszDatatype);
  const auto pointer = [](std::optional<std::u16string>& text) {
    return text ? text->data() : nullptr;
  };
  DOC_INFO_1W job{pointer(name), pointer(output), pointer(datatype)};
  const DWORD jobId = StartDocPrinterW(dc->printer, 1, reinterpret_cast<BYTE*>(&job));
  if (jobId == 0) return SP_ERROR;

  gd::PrinterDevice& device = *dc->device;
  const auto startDoc = device.driver->Function<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  SetLastError(ERROR_SUCCESS);
  // The surface is enabled at the first document. If either the surface or DrvStartDoc fails, the
  // spooler job just created is aborted, with the error kept across AbortPrinter.
  if (!device.EnableSurface() ||
      (startDoc != nullptr && !startDoc(device.so, pointer(name), jobId))) {
    gd::KeepDriverError(ERROR_INVALID_PARAMETER);
    const DWORD error = GetLastError();
    AbortPrinter(dc->printer);
    SetLastError(error);
    return SP_ERROR;
  }
  dc->inDocument = true;
  dc->jobId = jobId;
  // A successful start returns the spooler's job id, which is nonzero.
  return static_cast<INT>(jobId);
}

INT StartPage(HDC hdc) {
  const auto dc = gd::FindPrinterDC(hdc);
  if (!dc) return SP_ERROR;
  // A page needs an open document and no page already open.
  if (!dc->inDocument || dc->inPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (!StartPagePrinter(dc->printer)) return SP_ERROR;
  const auto startPage = dc->device->driver->Function<PFN_DrvStartPage>(INDEX_DrvStartPage);
  SetLastError(ERROR_SUCCESS);
  // `so` is used directly here. A document being open means StartDocW's EnableSurface succeeded.
  if (startPage != nullptr && !startPage(dc->device->so)) {
    gd::KeepDriverError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  dc->inPage = true;
  return 1;
}

INT EndPage(HDC hdc) {
  const auto dc = gd::FindPrinterDC(hdc);
  if (!dc) return SP_ERROR;
  if (!dc->inPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The flag is cleared before the calls, so EndDoc does not try to end a page whose end has
  // already failed.
  dc->inPage = false;
  const auto sendPage = dc->device->driver->Function<PFN_DrvSendPage>(INDEX_DrvSendPage);
  SetLastError(ERROR_SUCCESS);
  bool ok = true;
  if (sendPage != nullptr && !sendPage(dc->device->so)) {
    gd::KeepDriverError(ERROR_INVALID_PARAMETER);
    ok = false;
  }
  // A job cancelled meanwhile shows here: the driver reports no failed write.
  ok = EndPagePrinter(dc->printer) && ok;
  return ok ? 1 : SP_ERROR;
}

INT EndDoc(HDC hdc) {
  const auto dc = gd::FindPrinterDC(hdc);
  if (!dc) return SP_ERROR;
  if (!dc->inDocument) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // An open page is ended first. If ending it fails, the document is still finished, and 1 is
  // returned only when both steps succeed.
  const bool pageSent = !dc->inPage || EndPage(hdc) > 0;
  const bool ended = gd::FinishDocument(*dc, /*abort=*/false);
  return pageSent && ended ? 1 : SP_ERROR;
}

INT AbortDoc(HDC hdc) {
  const auto dc = gd::FindPrinterDC(hdc);
  if (!dc) return SP_ERROR;
  if (!dc->inDocument) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  return gd::FinishDocument(*dc, /*abort=*/true) ? 1 : SP_ERROR;
}

INT ExtEscape(HDC hdc, INT escape, INT inputSize, const char* input, INT outputSize, char* output) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return -1;
  // Negative sizes are refused before the casts to ULONG below, where -1 would become 4294967295.
  if (inputSize < 0 || outputSize < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Non-printer DCs, and drivers without DrvEscape, answer 0 (not supported) rather than -1.
  if (!dc->IsPrinter()) return 0;
  const auto call = dc->device->driver->Function<PFN_DrvEscape>(INDEX_DrvEscape);
  if (call == nullptr) return 0;
  return static_cast<INT>(call(dc->device->SurfaceForDriver(), static_cast<ULONG>(escape),
                               static_cast<ULONG>(inputSize), const_cast<char*>(input),
                               static_cast<ULONG>(outputSize), output));
}
