/*
 * Turns GDI's device handles back into the DriverPdev record, accepting it only when its
 * signatures and size match. Also recomputes page geometry and band parameters from the settings,
 * and builds the document flags word from stored bits and the output buffer's state.
 */
#include "driver/graphics/core/pdev.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::graphics {

DriverPdev::DriverPdev() : size(sizeof(DriverPdev)) {}

bool IsValidPdev(const DriverPdev* pdev) {
  // Checking the signature at both ends and the size rejects a pointer whose words at those places
  // do not match this record's layout.
  return pdev != nullptr && pdev->signature == kPdevSignature && pdev->size == sizeof(DriverPdev) &&
         pdev->tailSignature == kPdevSignature;
}

DriverPdev* CheckedPdev(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<DriverPdev*>(dhpdev);
  if (IsValidPdev(pdev)) return pdev;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// A null surface becomes a null handle, so it fails the same check and sets the same error.
DriverPdev* CheckedPdev(const SURFOBJ* surface) { return CheckedPdev(surface != nullptr ? surface->dhpdev : nullptr); }

void ComputeDeviceGeometry(DriverPdev& pdev) {
  pdev.geometry = ComputePageGeometry(pdev.settings, pdev.derived);
  pdev.bandParameters = ComputeBandParameters(pdev.settings.devmode.options, pdev.derived);
  // Row rounding is added after ComputeBandParameters returns, whatever layout flags it chose.
  pdev.bandParameters.layoutFlags |= kLayoutRowRounding;
}

DWORD DocumentFlags(const DriverPdev& pdev) {
  // DOC_WRITTEN and DOC_WRITE_FAILED are worked out from the output buffer on each call rather
  // than kept in documentFlags.
  return pdev.documentFlags | (pdev.output.Written() ? DOC_WRITTEN : 0) | (pdev.output.Failed() ? DOC_WRITE_FAILED : 0);
}

}  // namespace zk::graphics
