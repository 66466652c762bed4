// The document flow: DrvStartDoc to DrvEndDoc frame the job's record stream.
// None of these calls reports a failed write; it shows in the spooler's job.
#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/guarded.h"
#include "driver/graphics/core/page_separation.h"
#include "driver/graphics/core/pdev.h"
#include "driver/graphics/core/printer_access.h"
#include "driver/graphics/core/spool_output.h"
#include "driver/graphics/core/surface.h"
#include "driver/settings/windows_version.h"
#include "platform/text/fixed_field.h"

namespace zk::graphics {

namespace {

constexpr POINTL kNoMoreBands{-1, -1};

void StartBand(DriverPdev& pdev, ULONG band) {
  pdev.currentBand = band;
  pdev.bandOrigin = {pdev.band.entry.originX, pdev.band.entry.originY};
}

void StartDoc(DriverPdev& pdev, const WCHAR* documentName, DWORD jobId) {
  PaintSlicesWhite(pdev);
  if (documentName != nullptr && documentName[0] != u'\0') {
    pdev.documentName.assign(documentName, text::BoundedLength(documentName, kDocumentNameChars));
  }
  if (jobId != 0) pdev.jobId = jobId;
  pdev.composeWork.Release();
  // Windows 2000 hands over the name of the spool file; the job knows the real one.
  if (settings::CurrentWindowsVersionCode() == settings::kVersionCodeWindows2000 && jobId != 0) {
    pdev.documentName = JobDocumentName(pdev);
  }
  pdev.output.StartDocument();
  FlushOutput(pdev);
}

void StartPage(DriverPdev& pdev) {
  PaintSlicesWhite(pdev);
  ++pdev.pageCounter;
  ++pdev.pageNumber;
  ++pdev.totalPages;
  if (pdev.pageCounter == 1) {
    WriteJobHeader(pdev);
    pdev.documentFlags |= DOC_JOB_STARTED;
  }
  pdev.documentFlags |= DOC_PAGE_OPEN;
  StartBand(pdev, 0);
  ClearTrackerLists(pdev);
}

// The page's drawing is done: its records, then the end of its side.
void EndPage(DriverPdev& pdev) {
  ClearSlice(pdev, Slice::PageSlice);
  ClearTrackerLists(pdev);
  WriteEndOfSide(pdev);
  pdev.documentFlags = (pdev.documentFlags & ~DOC_PAGE_OPEN) | DOC_PAGE_SENT;
  FlushOutput(pdev);
}

void SeparateBand(DriverPdev& pdev) {
  if (BandIsDrawn(pdev.band.entry) && pdev.derived.surfaceKind == kSurfaceEngineBitmap) SeparatePage(pdev);
}

void SendPage(DriverPdev& pdev) {
  SeparateBand(pdev);
  EndPage(pdev);
}

void EndDoc(DriverPdev& pdev) {
  if (pdev.documentFlags & DOC_JOB_STARTED) WriteEndOfJob(pdev);
  FlushOutput(pdev);
  pdev.pageCounter = 0;
  pdev.pageNumber = 0;
  pdev.documentFlags = 0;
  pdev.output.EndDocument();
  pdev.composeWork.Release();
}

void StartBanding(DriverPdev& pdev, POINTL* origin) {
  StartBand(pdev, 0);
  if (origin != nullptr) *origin = pdev.bandOrigin;
  ClearSlice(pdev, Slice::PageSlice);
}

// The surface is not a banding surface, so GDI never calls this. The
// job-start record was written by DrvStartPage already.
void NextBand(DriverPdev& pdev, POINTL* origin) {
  SeparateBand(pdev);
  ClearSlice(pdev, Slice::PageSlice);
  if (pdev.currentBand + 1 < pdev.band.count) {
    StartBand(pdev, pdev.currentBand + 1);
    if (origin != nullptr) *origin = pdev.bandOrigin;
    return;
  }
  EndPage(pdev);
  if (origin != nullptr) *origin = kNoMoreBands;
}

template <class F>
BOOL OnDevice(SURFOBJ* pso, F&& body) {
  DriverPdev* pdev = CheckedPdev(pso);
  if (pdev == nullptr) return FALSE;
  return Guarded<BOOL>(FALSE, [&] {
    body(*pdev);
    return TRUE;
  });
}

}  // namespace

}  // namespace zk::graphics

using namespace zk::graphics;

extern "C" {

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  return OnDevice(pso, [&](DriverPdev& pdev) { StartDoc(pdev, pwszDocName, dwJobId); });
}

BOOL DrvStartPage(SURFOBJ* pso) {
  return OnDevice(pso, [](DriverPdev& pdev) { StartPage(pdev); });
}

BOOL DrvSendPage(SURFOBJ* pso) {
  return OnDevice(pso, [](DriverPdev& pdev) { SendPage(pdev); });
}

// An aborted document (ED_ABORTDOC) ends the same way.
BOOL DrvEndDoc(SURFOBJ* pso, FLONG /*fl*/) {
  return OnDevice(pso, [](DriverPdev& pdev) { EndDoc(pdev); });
}

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  return OnDevice(pso, [&](DriverPdev& pdev) { StartBanding(pdev, pptl); });
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
  return OnDevice(pso, [&](DriverPdev& pdev) { NextBand(pdev, pptl); });
}

}  // extern "C"
