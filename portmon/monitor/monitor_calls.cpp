// The monitor's entry points: its start, port enumeration, the port and
// document calls with their dispatch by port type, and the Xcv channel.
#include "portmon/monitor/card_print.h"
#include "portmon/monitor/monitor_calls_internal.h"

#include "platform/clock/win32_time.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/spooler/spooler.h"
#include "platform/text/fixed_field.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/file_port.h"
#include "portmon/monitor/monitor_build.h"
#include "portmon/monitor/port_registry.h"
#include "portmon/monitor/printer_job.h"
#include "portmon/monitor/spool_parser.h"
#include "portmon/monitor/throughput_report.h"
#include "portmon/monitor/version_code.h"
#include "portmon/monitor/win32_file_errors.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace zk::portmon {
namespace {

// Test hook read by WritePort: when it is set, it is used in place of the port's own
// PortCardSequence.
std::atomic<CardSequence*> gSequence{nullptr};
// Set by DllMain on process attach and read through MonitorModule by LoadText.
std::atomic<HMODULE> gModule{nullptr};

constexpr DWORD kMonitor2Size = sizeof(MONITOR2);
// The table size reported to a Windows 2000 spooler, chosen in InitializeMonitor from
// ReducedVersionCode.
constexpr DWORD kMonitor2SizeWindows2000 = 148;

// Null slots are calls this monitor does not offer. This one static table is returned by every
// InitializeMonitor, which rewrites cbSize each time.
MONITOR2 gTable{
    kMonitor2Size, EnumPorts, OpenPort,   nullptr,     StartDocPort, WritePort, ReadPort,    EndDocPort,
    ClosePort,     nullptr,   AddPortEx,  nullptr,     nullptr,      nullptr,   nullptr,     XcvOpenPort,
    XcvDataPort,   XcvClosePort, Shutdown, SendRecvBidiDataFromPort,
};

// A null pointer gives an empty string; otherwise the length comes from text::BoundedLength with
// maxChars as its limit.
std::u16string Bounded(const WCHAR* text, std::size_t maxChars) {
  if (text == nullptr) return {};
  return std::u16string(text, text::BoundedLength(text, maxChars));
}

// LoadStringW's result is clamped at 0, so a failed load gives an empty description rather than a
// negative length; texts are cut to the 128-character buffer.
std::u16string LoadText(unsigned id) {
  WCHAR buffer[128] = {};
  const int length = LoadStringW(MonitorModule(), id, buffer, 128);
  return std::u16string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

// Resets every per-document field and closes any output descriptor left from an earlier document,
// so StartDocPort begins each document without one.
void ClearDocument(PortRecord& port) {
  port.printerName.clear();
  port.documentName.clear();
  port.jobId = 0;
  port.printer = nullptr;
  port.documentPortType = 0;
  if (port.outputFd >= 0) ::close(port.outputFd);
  port.outputFd = -1;
  port.outputOpen = false;
  port.startTick = 0;
  port.byteCount = 0;
}

// StartJob: the document's start by port type.
BOOL StartJob(PortRecord& port) {
  if (port.flags & kDocumentActive) return FailWith(ERROR_INVALID_PARAMETER);
  // The port type is fixed for the document here; WritePort, ReadPort and EndJob dispatch on this
  // copy, not on the live property.
  port.documentPortType = port.property.PortTypeValue();
  const bool report = port.property.ThroughputReport();
  // Non-file ports start the throughput clock before the printer job starts. The file port starts
  // it only once its file exists, so a failed create leaves startTick untouched.
  if (port.documentPortType != static_cast<std::uint32_t>(PortType::kFile) && report) {
    port.startTick = GetTickCount();
    port.byteCount = 0;
  }
  if (port.documentPortType == static_cast<std::uint32_t>(PortType::kFile)) {
    const int fd = CreateOutputFile(port.property);
    if (fd < 0) return FALSE;
    port.outputFd = fd;
    port.outputOpen = true;
    if (report) {
      port.startTick = GetTickCount();
      port.byteCount = 0;
    }
  } else if (port.documentPortType == static_cast<std::uint32_t>(PortType::kPrinter)) {
    // Any other port type needs no start step and is only marked active.
    if (!StartPrinterJob(port)) return FALSE;
  }
  // Set only after every start step succeeded, so EndJob and WritePort refuse a document whose
  // start failed.
  port.flags |= kDocumentActive;
  return TRUE;
}

void ReportThroughput(PortRecord& port) {
  // Unsigned 32-bit subtraction stays right across a wrap of the tick counter: a start of
  // 0xFFFFFF00 and a current count of 0x100 give 0x200 ms.
  const std::uint32_t elapsed = GetTickCount() - static_cast<std::uint32_t>(port.startTick);
  const std::u16string text = ThroughputText(port.printerName, port.documentName, port.byteCount, elapsed);
  OutputDebugStringW(text.c_str());
  ShowSessionMessage(text);
}

BOOL EndJob(PortRecord& port) {
  if ((port.flags & kDocumentActive) == 0) return FailWith(ERROR_INVALID_PARAMETER);
  BOOL result = TRUE;
  DWORD error = ERROR_SUCCESS;
  // Stays true for the file port and every other non-printer type.
  bool sent = true;
  if (port.documentPortType == static_cast<std::uint32_t>(PortType::kFile)) {
    // A file document whose descriptor is already gone fails with ERROR_INVALID_HANDLE; either
    // way, both descriptor fields are reset below.
    if (!port.outputOpen || port.outputFd < 0) {
      result = FALSE;
      error = ERROR_INVALID_HANDLE;
    } else if (::close(port.outputFd) != 0) {
      result = FALSE;
      error = Win32ErrorOf(errno);
    }
    port.outputFd = -1;
    port.outputOpen = false;
  } else if (port.documentPortType == static_cast<std::uint32_t>(PortType::kPrinter)) {
    // A job that failed was not sent: the spooler keeps it as failed.
    if (const DWORD failure = EndPrinterJob(port); failure != ERROR_SUCCESS) {
      result = FALSE;
      error = failure;
      sent = false;
    }
  }
  if (port.printer != nullptr && sent) {
    // The job is marked sent under the spooler's own identity, and client impersonation is
    // restored only when RevertToPrinterSelf returned a token.
    HANDLE token = RevertToPrinterSelf();
    SetJobW(port.printer, port.jobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
    if (token != nullptr) ImpersonatePrinterClient(token);
  }
  // The document ends even when the file close or the printer job failed, so the port can take a
  // new StartDocPort.
  port.flags &= ~kDocumentActive;
  if (port.property.ThroughputReport()) ReportThroughput(port);
  // Set last because ReportThroughput and SetJobW may have changed the last error.
  SetLastError(result ? ERROR_SUCCESS : error);
  return result;
}

BOOL WriteOutput(PortRecord& port, const BYTE* buffer, DWORD size, DWORD* written) {
  if (!port.outputOpen || port.outputFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  DWORD done = 0;
  // A write may take fewer bytes than asked, so the loop runs until all are written; EINTR retries
  // without counting anything.
  while (done < size) {
    const ssize_t n = ::write(port.outputFd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write is reported as ERROR_WRITE_FAULT instead of looping for ever, and *written
    // still tells how much reached the file.
    if (n <= 0) {
      *written = done;
      return FailWith(n < 0 ? Win32ErrorOf(errno) : ERROR_WRITE_FAULT);
    }
    done += static_cast<DWORD>(n);
  }
  *written = done;
  return TRUE;
}

template <class F>
auto Guarded(F&& f, decltype(f()) onException) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return onException;
  }
}

}  // namespace

CardSequence* TestCardSequence() { return gSequence.load(); }
void SetCardSequence(CardSequence* sequence) { gSequence = sequence; }
void SetMonitorModule(HMODULE module) { gModule = module; }
HMODULE MonitorModule() { return gModule.load(); }

MONITOR2* InitializeMonitor(MONITORINIT* init, HANDLE* monitor) {
  return Guarded(
      [&]() -> MONITOR2* {
        // All three pointers are checked before anything is built, and *monitor is cleared first
        // so that a later failure leaves it null.
        if (init == nullptr || monitor == nullptr || init->pMonitorReg == nullptr) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        *monitor = nullptr;
        TakeRoot();
        auto root = std::make_unique<MonitorRoot>();
        root->init = init;
        DWORD error = ERROR_SUCCESS;
        // On a read failure its error is passed on and no root is published.
        const auto stored = ReadStoredPorts(*init, error);
        if (!stored) {
          SetLastError(error);
          return nullptr;
        }
        for (const auto& s : *stored) {
          auto port = std::make_unique<PortRecord>();
          port->name = s.name;
          port->property = s.property;
          port->init = init;
          port->root = root.get();
          root->ports.push_back(std::move(port));
        }
        // The pointer is taken before PublishRoot takes ownership; it becomes the monitor handle
        // given back to the spooler.
        MonitorRoot* published = root.get();
        PublishRoot(std::move(root));
        SweepStaleTempFiles();
        // When ReducedVersionCode equals kVersionWindows2000 the size is 148 bytes; any other
        // version gets sizeof(MONITOR2).
        gTable.cbSize = ReducedVersionCode() == kVersionWindows2000 ? kMonitor2SizeWindows2000 : kMonitor2Size;
        *monitor = published;
        return &gTable;
      },
      nullptr);
}

BOOL EnumPorts(HANDLE, WCHAR*, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
  return Guarded(
      [&]() -> BOOL {
        // Levels 0, 1 and 2 pass this check; level 0 later reports only the port count.
        if (level > 2) return FailWith(ERROR_INVALID_LEVEL);
        MonitorRoot* root = Root();
        if (root == nullptr) return FailWith(ERROR_DLL_INIT_FAILED);
        if (needed == nullptr || returned == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
        const std::u16string descriptions[] = {LoadText(kStringNullPort), LoadText(kStringFilePort),
                                               LoadText(kStringPrinterPort)};
        std::lock_guard lock(root->lock);
        std::size_t total = 0;
        for (const auto& port : root->ports) {
          const std::uint32_t type = port->property.PortTypeValue();
          // Monitor name, description and type flags are rebuilt from the current property on
          // every enumeration, so a changed port type shows at the next call.
          port->monitorName = kBuild.names.monitorName;
          // Type 0 takes the NULL text, 1 the FILE text and 3 the printer-port text; any other
          // value gets an empty description. Only type 3 is reported as readable.
          port->description = type == 0 ? descriptions[0] : type == 1 ? descriptions[1]
                              : type == 3 ? descriptions[2] : std::u16string();
          port->portTypeFlags = type == 3 ? (PORT_TYPE_WRITE | PORT_TYPE_READ) : PORT_TYPE_WRITE;
          // Each string counts its terminator: a level-2 port named "LPT9", with a 10-character
          // monitor name and a 12-character description, adds sizeof(PORT_INFO_2W) +
          // (4+10+12+3)*2, that is sizeof plus 58 bytes.
          if (level == 1) total += sizeof(PORT_INFO_1W) + (port->name.size() + 1) * sizeof(WCHAR);
          if (level == 2) {
            total += sizeof(PORT_INFO_2W) + (port->name.size() + port->monitorName.size() +
                                             port->description.size() + 3) * sizeof(WCHAR);
          }
        }
        *needed = static_cast<DWORD>(total);
        *returned = static_cast<DWORD>(root->ports.size());
        // Level 0 reports a size of 0 but still leaves the port count in *returned.
        if (level == 0) {
          *needed = 0;
          return TRUE;
        }
        // A short buffer leaves the needed size in *needed and sets *returned to 0; a null buffer
        // is accepted only when there are no ports.
        if (size < total || (total > 0 && buffer == nullptr)) {
          *returned = 0;
          return FailWith(ERROR_INSUFFICIENT_BUFFER);
        }
        // Strings are packed downward from the buffer's end while the structures fill it upward
        // from its start; the size check above keeps the two from overlapping.
        std::size_t end = size;
        auto pack = [&](const std::u16string& text) {
          end -= (text.size() + 1) * sizeof(WCHAR);
          std::memcpy(buffer + end, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
          return reinterpret_cast<WCHAR*>(buffer + end);
        };
        std::size_t i = 0;
        for (const auto& port : root->ports) {
          if (level == 1) {
            PORT_INFO_1W info{pack(port->name)};
            // memcpy places each structure in the byte buffer whatever the buffer's alignment.
            std::memcpy(buffer + i * sizeof info, &info, sizeof info);
          } else {
            PORT_INFO_2W info{};
            info.pPortName = pack(port->name);
            info.pMonitorName = pack(port->monitorName);
            info.pDescription = pack(port->description);
            info.fPortType = port->portTypeFlags;
            info.Reserved = 0;
            std::memcpy(buffer + i * sizeof info, &info, sizeof info);
          }
          ++i;
        }
        return TRUE;
      },
      FALSE);
}

BOOL OpenPort(HANDLE, WCHAR* name, HANDLE* handle) {
  return Guarded(
      [&]() -> BOOL {
        if (name == nullptr || handle == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
        MonitorRoot* root = Root();
        if (root == nullptr) return FailWith(ERROR_UNKNOWN_PORT);
        std::lock_guard lock(root->lock);
        // The handle given out is the PortRecord itself, with no per-open object, so every
        // OpenPort of one name returns the same handle.
        PortRecord* port = root->FindPortLocked(name);
        if (port == nullptr) return FailWith(ERROR_UNKNOWN_PORT);
        port->flags |= kPortOpen;
        *handle = port;
        return TRUE;
      },
      FALSE);
}

BOOL ClosePort(HANDLE handle) {
  MonitorRoot* root = Root();
  if (root == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(root->lock);
  // The handle is checked against the root's live ports before use; closing only clears kPortOpen,
  // and the record stays.
  PortRecord* port = root->LivePortLocked(handle);
  if (port == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  port->flags &= ~kPortOpen;
  return TRUE;
}

BOOL StartDocPort(HANDLE handle, WCHAR* printerName, DWORD jobId, DWORD, BYTE* docInfo) {
  return Guarded(
      [&]() -> BOOL {
        PortRecord* port = PortOf(handle);
        if (port == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
        // A port that already holds a document is refused before any of its fields are cleared.
        if (port->flags & kDocumentActive) return FailWith(ERROR_INVALID_PARAMETER);
        ClearDocument(*port);
        port->printerName = Bounded(printerName, kMaxPrinterNameChars);
        if (docInfo != nullptr) {
          port->documentName = Bounded(reinterpret_cast<const DOC_INFO_1W*>(docInfo)->pDocName, kMaxDocumentNameChars);
        }
        port->jobId = jobId;
        // For a real job the spooler's document name replaces the DOC_INFO one. The first GetJobW
        // only asks for the size, and the record is read only if it holds at least a JOB_INFO_1W.
        if (jobId != 0) {
          HANDLE printer = nullptr;
          if (OpenPrinterW(port->printerName.c_str(), &printer, nullptr)) {
            // Kept on the port for EndJob's SetJobW; it is closed by EndDocPort, or below when the
            // start fails.
            port->printer = printer;
            DWORD needed = 0;
            GetJobW(printer, jobId, 1, nullptr, 0, &needed);
            std::vector<BYTE> job(needed);
            if (needed >= sizeof(JOB_INFO_1W) && GetJobW(printer, jobId, 1, job.data(), needed, &needed)) {
              const auto* info = reinterpret_cast<const JOB_INFO_1W*>(job.data());
              if (info->pDocument != nullptr) port->documentName = Bounded(info->pDocument, kMaxDocumentNameChars);
            }
          }
        }
        if (!StartJob(*port)) {
          // The spooler sends no EndDocPort after a failed start: nothing may stay open.
          const DWORD error = GetLastError();
          // The error was saved first, so ClosePrinter's own last error cannot replace StartJob's.
          if (port->printer != nullptr) ClosePrinter(port->printer);
          port->printer = nullptr;
          SetLastError(error);
          return FALSE;
        }
        return TRUE;
      },
      FALSE);
}

BOOL WritePort(HANDLE handle, BYTE* buffer, DWORD size, DWORD* written) {
  return Guarded(
      [&]() -> BOOL {
        PortRecord* port = PortOf(handle);
        // Zeroed before the checks so that a rejected call reports no bytes.
        if (written != nullptr) *written = 0;
        if (port == nullptr || buffer == nullptr || size == 0 || written == nullptr ||
            (port->flags & kDocumentActive) == 0) {
          return FailWith(ERROR_INVALID_PARAMETER);
        }
        BOOL ok = TRUE;
        switch (port->documentPortType) {
          // Type 1, the file port: the bytes are written straight to the output descriptor.
          case 1: ok = WriteOutput(*port, buffer, size, written); break;
          case 3: {
            // Type 3, the printer port: the spool bytes go to the job's parser, using the port's
            // own card sequence unless a test sequence is set. own lives only for this call.
            PortCardSequence own(*port);
            CardSequence* chosen = TestCardSequence();
            ok = ParseSpoolData(port->job, chosen != nullptr ? *chosen : own, std::span(buffer, size), *written);
            break;
          }
          // Any other type accepts and drops every byte, reporting them all as written.
          default: *written = size; break;  // discarded
        }
        // Counts what *written says, so a partial file write adds only the bytes that reached the
        // file.
        if (port->property.ThroughputReport()) port->byteCount += *written;
        return ok;
      },
      FALSE);
}

BOOL ReadPort(HANDLE handle, BYTE* buffer, DWORD size, DWORD* read) {
  PortRecord* port = PortOf(handle);
  if (port == nullptr || buffer == nullptr || size == 0 || read == nullptr || (port->flags & kDocumentActive) == 0) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  *read = 0;
  // Port types above 1 succeed with no data. Type 1 with its file closed fails with
  // ERROR_INVALID_HANDLE; type 1 with an open file, and type 0, fail with ERROR_CANTREAD.
  if (port->documentPortType > 1) return TRUE;
  if (port->documentPortType == 1 && !port->outputOpen) return FailWith(ERROR_INVALID_HANDLE);
  return FailWith(ERROR_CANTREAD);
}

BOOL EndDocPort(HANDLE handle) {
  return Guarded(
      [&]() -> BOOL {
        PortRecord* port = PortOf(handle);
        if (port == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
        // EndJob's error is saved before ClosePrinter and restored after it, so the caller sees
        // the job's result.
        const BOOL result = EndJob(*port);
        const DWORD error = GetLastError();
        if (port->printer != nullptr) ClosePrinter(port->printer);
        port->printer = nullptr;
        SetLastError(error);
        return result;
      },
      FALSE);
}

BOOL AddPortEx(HANDLE, WCHAR*, DWORD level, BYTE*, WCHAR*) {
  // Adding a port through this call always fails: levels 1 and 2 with ERROR_INVALID_PARAMETER, any
  // other level with ERROR_INVALID_LEVEL.
  return FailWith(level != 1 && level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
}

BOOL XcvOpenPort(HANDLE, const WCHAR* object, ACCESS_MASK granted, HANDLE* xcv) {
  return Guarded(
      [&]() -> BOOL {
        MonitorRoot* root = Root();
        if (root == nullptr || xcv == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
        // The handle is owned by the root's xcvHandles list; the raw pointer given back stays
        // valid until XcvClosePort erases it.
        auto handle = std::make_unique<XcvHandle>();
        if (object != nullptr) handle->objectName = Bounded(object, kMaxXcvObjectChars);
        handle->grantedAccess = granted;
        handle->root = root;
        std::lock_guard lock(root->lock);
        *xcv = handle.get();
        root->xcvHandles.push_back(std::move(handle));
        return TRUE;
      },
      FALSE);
}

DWORD XcvDataPort(HANDLE xcv, const WCHAR* command, BYTE* input, DWORD inputSize, BYTE* output, DWORD outputSize,
                  DWORD* needed) {
  return Guarded(
      [&]() -> DWORD {
        MonitorRoot* root = Root();
        XcvHandle* handle = nullptr;
        if (root != nullptr && xcv != nullptr) {
          // The handle is looked up under the lock and must match both address and magic, but the
          // command below runs after the lock is released.
          std::lock_guard lock(root->lock);
          for (const auto& h : root->xcvHandles) {
            if (h.get() == xcv && h->magic == kXcvHandleMagic) handle = h.get();
          }
        }
        // A null command is refused even when the handle is valid.
        if (command == nullptr) return ERROR_INVALID_PARAMETER;
        if (handle == nullptr) {
          // Only "DeletePort" tells a missing handle apart.
          return std::u16string_view(command) == u"DeletePort" ? ERROR_INVALID_DATA : ERROR_INVALID_PARAMETER;
        }
        return RunXcvCommand(*handle, command, input, inputSize, output, outputSize, needed);
      },
      ERROR_NOT_ENOUGH_MEMORY);
}

BOOL XcvClosePort(HANDLE xcv) {
  MonitorRoot* root = Root();
  if (root == nullptr || xcv == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(root->lock);
  const auto it = std::find_if(root->xcvHandles.begin(), root->xcvHandles.end(),
                               [&](const auto& h) { return h.get() == xcv; });
  if (it == root->xcvHandles.end()) return FailWith(ERROR_INVALID_PARAMETER);
  // Erasing destroys the handle, so a later XcvDataPort with the same value finds no handle.
  root->xcvHandles.erase(it);
  return TRUE;
}

void Shutdown(HANDLE) {}

DWORD SendRecvBidiDataFromPort(HANDLE, DWORD, const WCHAR*, BIDI_REQUEST_CONTAINER*, BIDI_RESPONSE_CONTAINER**) {
  // Bidi requests are always refused with ERROR_NOT_SUPPORTED.
  return ERROR_NOT_SUPPORTED;
}

BOOL SetPortStatus(PortRecord& port, DWORD status, DWORD severity) {
  if (status > PORT_STATUS_LAST) return FailWith(ERROR_INVALID_PARAMETER);
  // When a token is already saved, this call leaves the current identity alone; only the call that
  // did the revert restores impersonation and clears the token.
  const bool reverted = port.savedToken == nullptr;
  if (reverted) port.savedToken = RevertToPrinterSelf();
  PORT_INFO_3W info{status, nullptr, severity};
  const BOOL ok = SetPortW(nullptr, port.name.c_str(), 3, reinterpret_cast<BYTE*>(&info));
  // Saved before ImpersonatePrinterClient so the caller sees SetPortW's own error.
  const DWORD error = GetLastError();
  if (reverted && port.savedToken != nullptr) {
    ImpersonatePrinterClient(port.savedToken);
    port.savedToken = nullptr;
  }
  SetLastError(error);
  return ok;
}

}  // namespace zk::portmon
