/*
 * Answers GDI's two driver-level queries: DrvEnableDriver checks the engine version and record
 * size and then hands out the driver's function table, and DrvQueryDriverInfo reports user mode as
 * a DWORD 1.
 */
#include "driver/graphics/entry/entry.h"

#include "driver/graphics/core/function_table.h"
#include "platform/codec/little_endian.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace {

constexpr ULONG kMinEngineVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
constexpr ULONG kDriverVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
constexpr DWORD kUserModeAnswer = 1;

}  // namespace

BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  // A too-old engine and a record smaller than DRVENABLEDATA both get ERROR_BAD_DRIVER_LEVEL, and
  // both are checked before the null pointer.
  if (iEngineVersion < kMinEngineVersion || cj < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (pded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto table = zk::graphics::DriverFunctionTable();
  pded->iDriverVersion = kDriverVersion;
  pded->c = static_cast<ULONG>(table.size());
  pded->pdrvfn = table.data();
  return TRUE;
}

BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, DWORD* pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The needed size is reported even when the buffer then proves too small, so a caller can ask
  // with no buffer first.
  if (pcbNeeded != nullptr) *pcbNeeded = sizeof(DWORD);
  if (pBuffer == nullptr || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  zk::le::Store<DWORD>(std::span(static_cast<std::uint8_t*>(pBuffer), sizeof(DWORD)), 0, kUserModeAnswer);
  return TRUE;
}
