// Inside the application side: a device context, the printer device and
// driver behind a printer DC, and where a drawing call lands.
#pragma once

#include "platform/gdi/dc_objects.h"
#include "platform/gdi/driver_functions.h"
#include "platform/loader/loader.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace zk::gdi::detail {

// A loaded driver library and the functions it handed over.
class DriverModule {
 public:
  // Loads the library by its Windows path and runs DrvEnableDriver; nullptr
  // with the last error set on failure.
  static std::shared_ptr<DriverModule> Load(std::u16string_view path);
  ~DriverModule();  // DrvDisableDriver, then the library is freed
  DriverModule(const DriverModule&) = delete;
  DriverModule& operator=(const DriverModule&) = delete;

  // The driver's function for the index, or nullptr.
  template <class F>
  F Function(ULONG index) const {
    return index < functions_.size() ? reinterpret_cast<F>(functions_[index]) : nullptr;
  }

 private:
  DriverModule() = default;
  HMODULE module_ = nullptr;
  bool enabled_ = false;  // DrvEnableDriver succeeded
  // As the generic function type, which converts to any other.
  std::array<void (*)(), INDEX_LAST> functions_{};
};

// One device of a driver (its PDEV) with the surface it draws on.
struct PrinterDevice {
  PrinterDevice() = default;
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;
  // The surface, then the device.
  ~PrinterDevice();

  std::shared_ptr<DriverModule> driver;
  DHPDEV dhpdev = nullptr;
  HDEV hdev = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;  // the surface, locked while it exists
  // The device without a surface, as escapes before the first document see it.
  SURFOBJ deviceSurface{};

  // DrvEnableSurface, once; FALSE with the last error set.
  BOOL EnableSurface();
  void DisableSurface();
  // The surface, or the bare device when none is enabled yet.
  SURFOBJ* SurfaceForDriver();
};

struct DeviceContext {
  // A printer DC: the spooler's handle and the device.
  HANDLE printer = nullptr;
  std::u16string printerName;
  std::optional<std::u16string> outputName;
  std::unique_ptr<PrinterDevice> device;
  bool inDocument = false;
  bool inPage = false;
  DWORD jobId = 0;

  // A memory DC: the capabilities it answers with.
  GDIINFO memoryCaps{};

  // Selected objects; a memory DC also has its bitmap.
  HGDIOBJ fontHandle = nullptr;
  std::shared_ptr<GdiObject> font;
  HGDIOBJ penHandle = nullptr;
  std::shared_ptr<GdiObject> pen;
  HGDIOBJ brushHandle = nullptr;
  std::shared_ptr<GdiObject> brush;
  HGDIOBJ bitmapHandle = nullptr;
  std::shared_ptr<GdiObject> bitmap;
  // The font made from the device's default font, deleted with the DC.
  HGDIOBJ ownFontHandle = nullptr;

  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  INT bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINTL position{0, 0};

  bool IsPrinter() const { return device != nullptr; }
  const GDIINFO& Caps() const { return device ? device->gdiInfo : memoryCaps; }
};

std::shared_ptr<DeviceContext> FindDC(HDC hdc);  // ERROR_INVALID_HANDLE when unknown
HDC AddDC(std::shared_ptr<DeviceContext> dc);
std::shared_ptr<DeviceContext> RemoveDC(HDC hdc);

// Puts the stock pen, brush and the font into a new DC.
void SelectDefaults(DeviceContext& dc, HDC hdc);
// Deselects everything (bitmaps become free for other DCs) and deletes the
// DC's own font.
void ReleaseObjects(DeviceContext& dc);

// Where a drawing call lands: the surface, its hook bits and the driver
// behind them, and the palette colours become indexes of.
struct Target {
  SURFOBJ* so = nullptr;
  FLONG hooks = 0;
  const DriverModule* driver = nullptr;
  HPALETTE palette = nullptr;

  // The driver's function when the surface hooks the call, else the engine's.
  template <class F>
  F Route(ULONG index, FLONG hook, F engine) const {
    if (driver != nullptr && (hooks & hook) != 0) {
      if (F own = driver->Function<F>(index)) return own;
    }
    return engine;
  }
  RECTL Bounds() const { return {0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy}; }
  ULONG Color(COLORREF color) const { return ColorIndex(palette, color); }
};

// The DC's drawing surface; nullopt with the last error set when it has none
// (a printer DC before its first document).
std::optional<Target> DrawTarget(const DeviceContext& dc);

// The mix of every drawing call: the pen copied.
inline constexpr MIX kCopyPen = MakeMix(R2_COPYPEN, R2_COPYPEN);

}  // namespace zk::gdi::detail
