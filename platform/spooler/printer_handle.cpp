/*
 * Turns printer names into handles and handles back into printer records. OpenPrinterW first
 * offers the name to the Xcv path. Otherwise it looks the printer up, maps the requested access
 * and registers a PrinterHandle in the process's handle table. HandlePrinter is the check other
 * printer calls make: it resolves the handle, tests the rights and rereads the printer's record on
 * every call. ClosePrinter releases either kind of handle.
 */
#include "platform/spooler/printer_handle.h"

#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/spooler.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler::detail {

namespace {

// Generic rights as the printer object maps them.
ACCESS_MASK MapAccess(ACCESS_MASK asked) {
  // No requested access means PRINTER_ACCESS_USE. Generic bits are stripped and replaced by the
  // printer rights they map to; e.g. GENERIC_READ alone gives PRINTER_READ, and MAXIMUM_ALLOWED
  // gives PRINTER_ALL_ACCESS.
  if (asked == 0) return PRINTER_ACCESS_USE;
  ACCESS_MASK access = asked & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
  if (asked & GENERIC_READ) access |= PRINTER_READ;
  if (asked & GENERIC_WRITE) access |= PRINTER_WRITE;
  if (asked & GENERIC_EXECUTE) access |= PRINTER_EXECUTE;
  if (asked & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= PRINTER_ALL_ACCESS;
  return access;
}

}  // namespace

std::optional<PrinterRecord> HandlePrinter(HANDLE printer, ACCESS_MASK rights) {
  const auto handle = sync::ObjectAs<PrinterHandle>(printer);
  if (!handle) return std::nullopt;  // ERROR_INVALID_HANDLE set
  if (!handle->Allows(rights)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  // The record is reread on each call, so a printer deleted after the handle was opened is
  // reported here.
  auto record = ReadPrinter(handle->Printer());
  if (!record) SetLastError(ERROR_INVALID_PRINTER_NAME);
  return record;
}

}  // namespace zk::spooler::detail

BOOL OpenPrinterW(const WCHAR* printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults) {
  using namespace zk::spooler;
  if (printer == nullptr || printerName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  const DWORD desired = defaults != nullptr ? defaults->DesiredAccess : 0;
  // An Xcv name is handled entirely by OpenXcv; success then depends only on whether a handle came
  // back.
  if (detail::OpenXcv(printerName, desired, printer)) return *printer != nullptr;
  if (InMonitorCall()) LogMonitorEvent("OpenPrinterW " + zk::text::Narrow(printerName));
  const auto record = ReadPrinter(PrinterOwnName(printerName));
  if (!record) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  const ACCESS_MASK access = detail::MapAccess(defaults != nullptr ? defaults->DesiredAccess : 0);
  // The handle keeps the printer's stored name, not the caller's spelling.
  HANDLE handle = zk::sync::OpenHandle(std::make_shared<detail::PrinterHandle>(record->name, access));
  if (handle == nullptr) return FALSE;  // the table's error is set
  *printer = handle;
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  // Xcv handles are closed before the type check below, which would reject them.
  if (zk::spooler::detail::IsXcvHandle(printer)) return CloseHandle(printer);
  if (!zk::sync::ObjectAs<zk::spooler::detail::PrinterHandle>(printer)) return FALSE;
  if (zk::spooler::InMonitorCall()) zk::spooler::LogMonitorEvent("ClosePrinter");
  return CloseHandle(printer);
}
