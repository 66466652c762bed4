// DriverPdev: the graphics driver's device record. GDI holds it as the
// device's DHPDEV and every driver function that works on a device checks it
// first (IsValidPdev). It carries the job's settings, what was derived from
// them, the page geometry, the surface and its work areas, and the state of
// the document being printed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/graphics/core/compose_work.h"
#include "driver/graphics/core/derived_settings.h"
#include "driver/graphics/core/output_buffer.h"
#include "driver/graphics/core/page_geometry.h"
#include "driver/settings/devmode_layout.h"
#include "driver/settings/printer_name.h"
#include "driver/settings/proc_caps.h"
#include "platform/gdi/driver_interface.h"
#include "platform/gdi/objects.h"
#include "platform/sync/handle.h"
#include "platform/win32/limits.h"

namespace zk::graphics {

inline constexpr std::uint16_t kPdevSignature = 0x8940;

// DocumentFlags bits.
inline constexpr DWORD DOC_JOB_STARTED = 0x01;
inline constexpr DWORD DOC_PAGE_OPEN = 0x02;
inline constexpr DWORD DOC_WRITTEN = 0x04;
inline constexpr DWORD DOC_WRITE_FAILED = 0x08;
inline constexpr DWORD DOC_PAGE_SENT = 0x10;

// Text fields of the record, in characters.
inline constexpr std::size_t kPrinterNameChars = settings::kShortNameMaxChars;
inline constexpr std::size_t kOutputNameChars = 259;
inline constexpr std::size_t kDocumentNameChars = kMaxPathChars;

// The work areas, carved from one zero-filled block made with the surface:
// two pattern tables, a 256 KB area, and the output buffer's block.
inline constexpr std::size_t kPatternAreaBytes = 64 * 1024;
inline constexpr std::size_t kWorkAreaBytes = 256 * 1024;
inline constexpr std::size_t kOutputBlockSpare = 1024;  // in front of the output data
inline constexpr std::size_t kOutputBlockBytes = 64 * 1024;
static_assert(kOutputBlockSpare + kOutputBufferSize <= kOutputBlockBytes);

struct WorkAreas {
  std::unique_ptr<std::uint8_t[]> block;
  std::span<std::uint8_t> patternA;
  std::span<std::uint8_t> patternB;
  std::span<std::uint8_t> workArea;
  std::span<std::uint8_t> outputData;  // kOutputBufferSize bytes, kOutputBlockSpare into its block
};

// The drawn-area tracker's lists; the drawing hooks fill them. A row entry
// covers one row (or column) of the band, a rectangle entry one merged area.
using TrackerRowEntry = std::array<std::uint8_t, 16>;
using TrackerRectEntry = std::array<std::uint8_t, 20>;

struct DriverPdev {
  DriverPdev();
  DriverPdev(const DriverPdev&) = delete;
  DriverPdev& operator=(const DriverPdev&) = delete;

  std::uint16_t signature = kPdevSignature;
  std::uint32_t size = 0;  // sizeof(DriverPdev), set by the constructor

  // The job's settings; every part of the driver reads them here. Escapes
  // and the end of a job write into them.
  settings::DriverSettingsRecord settings{};
  DerivedSettings derived{};

  std::u16string printerName;
  std::u16string outputName;    // given to DrvEnablePDEV, carried to a reset device
  std::u16string documentName;
  DWORD jobId = 0;

  PageGeometry geometry{};
  BandParameters bandParameters{};

  std::array<LOGFONTW, 3> defaultFonts{};
  ULONG fontCount = 0;

  // Handles.
  HANDLE printer = nullptr;  // every spooler call, WritePrinter included
  HDEV engineDevice = nullptr;
  HPALETTE palette = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* surfaceObject = nullptr;  // the surface, locked from creation to deletion

  // Page state.
  ULONG pageCounter = 0;  // pages of the document on this device
  ULONG pageNumber = 0;   // pages of the document, carried to a reset device
  ULONG totalPages = 0;
  BandLayout band{};
  ULONG currentBand = 0;
  POINTL bandOrigin{};
  ULONG bandingFlag = 0;

  // Values reported to GDI.
  ULONG reportedXResolution = 0;
  ULONG reportedYResolution = 0;
  ULONG reportedDiagonal = 0;

  WorkAreas work;
  ComposeWork composeWork;  // panel composition's planes, kept through a document
  OutputBuffer output;
  DWORD documentFlags = 0;  // DOC_JOB_STARTED, DOC_PAGE_OPEN, DOC_PAGE_SENT; see DocumentFlags()
  std::array<std::vector<std::uint8_t>, kScratchBufferCount> scratch;

  // Rendering state.
  HalftoneInUse halftone{};
  std::vector<TrackerRowEntry> trackerRows;
  std::vector<TrackerRectEntry> trackerRects;

  // The print processor's capabilities and whether it fails the job's needs.
  settings::ProcCapsInfo procCaps{};
  std::uint16_t processorMismatch = 0;

  std::uint16_t tailSignature = kPdevSignature;
};

// Both signature words and the size field hold. Null is not valid.
bool IsValidPdev(const DriverPdev* pdev);

// The record behind GDI's device handle or behind a surface of the driver;
// null when it fails IsValidPdev (ERROR_INVALID_PARAMETER is then set).
DriverPdev* CheckedPdev(DHPDEV dhpdev);
DriverPdev* CheckedPdev(const SURFOBJ* surface);

inline DHPDEV ToDhpdev(DriverPdev* pdev) { return reinterpret_cast<DHPDEV>(pdev); }

// The page geometry and band parameters from the record's settings and the
// device's orientation: when the device is made and when an escape changes
// the orientation (the surface keeps its size).
void ComputeDeviceGeometry(DriverPdev& pdev);

// The whole DocumentFlags word: the record's bits and the output's.
DWORD DocumentFlags(const DriverPdev& pdev);

}  // namespace zk::graphics
