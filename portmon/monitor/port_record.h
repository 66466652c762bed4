// The monitor's records: one PortRecord per port, the XcvHandle of each open
// Xcv channel, and the root that holds both lists under the one lock.
// Records are handed to the spooler as its port and Xcv handles; every entry
// point checks that a handle is one of the root's live records and carries
// its magic before it touches it.
#pragma once

#include "platform/spooler/monitor_types.h"
#include "portmon/monitor/job_state.h"
#include "portmon/monitor/port_property.h"
#include "printeraccess/netlib/printer_record.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk::portmon {

inline constexpr std::uint32_t kXcvHandleMagic = 0x4B5A;
inline constexpr std::uint32_t kPortOpen = 0x1;
inline constexpr std::uint32_t kDocumentActive = 0x2;

inline constexpr std::size_t kMaxPrinterNameChars = 511;
inline constexpr std::size_t kMaxDocumentNameChars = 255;
inline constexpr std::size_t kMaxXcvObjectChars = 263;
inline constexpr std::size_t kMaxSentUserNameChars = 256;
inline constexpr std::size_t kMaxSentDocumentNameChars = 32;

struct MonitorRoot;

struct PortRecord {
  std::uint32_t magic = kPortRecordMagic;
  std::uint32_t flags = 0;
  std::u16string name;
  HANDLE savedToken = nullptr;  // while the thread runs as the spooler
  const MONITORINIT* init = nullptr;
  MonitorRoot* root = nullptr;
  std::u16string monitorName;  // refreshed at every EnumPorts
  std::u16string description;
  DWORD portTypeFlags = 0;
  PortProperty property;

  // The document.
  std::u16string printerName;
  std::u16string documentName;
  DWORD jobId = 0;
  HANDLE printer = nullptr;
  std::uint32_t documentPortType = 0;
  int outputFd = -1;
  bool outputOpen = false;
  std::uint64_t startTick = 0;
  std::uint32_t byteCount = 0;

  // The printer port's job.
  JobState job;
  std::uint32_t printerAddress = 0;  // IPv4, first octet in the most significant byte
  void* connection = nullptr;        // the TCP/IP build's printer connection for the document
  net::PrinterRecord printerRecord;
  std::u16string sentUserName;
  std::u16string sentDocumentName;

  ~PortRecord();
};

struct XcvHandle {
  std::uint32_t magic = kXcvHandleMagic;
  std::optional<std::u16string> objectName;
  ACCESS_MASK grantedAccess = 0;
  MonitorRoot* root = nullptr;
};

struct MonitorRoot {
  std::mutex lock;
  const MONITORINIT* init = nullptr;
  std::vector<std::unique_ptr<PortRecord>> ports;  // in list order
  std::vector<std::unique_ptr<XcvHandle>> xcvHandles;

  // Under the lock: the live record named (without case), or of that address.
  PortRecord* FindPortLocked(std::u16string_view name);
  PortRecord* LivePortLocked(const void* handle);
};

// The process's root; null before a start and after a failed one.
MonitorRoot* Root();
void PublishRoot(std::unique_ptr<MonitorRoot> root);
std::unique_ptr<MonitorRoot> TakeRoot();

// The live port record behind a handle with its magic; null otherwise.
PortRecord* PortOf(HANDLE handle);
// The port named, looked up without case; null when none.
PortRecord* FindPort(std::u16string_view name);

}  // namespace zk::portmon
