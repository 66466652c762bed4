// A spool job's record, kept beside its spool file as <id>.SHD so that every
// process of the sysroot can read the job. Little-endian:
//
//   offset  width  field
//   0       4      signature "ZKJ1"
//   4       u32    job id
//   8       u32    state (JobState)
//   12      u32    pages spooled
//   16      u32    pages printed
//   20      i64    submitted, Unix milliseconds (UTC)
//   28      texts  printer, document, data type, user, machine, output file:
//                  each a u32 count of UTF-16 units (0xFFFFFFFF: absent)
//                  followed by the units
#pragma once

#include "platform/win32/types.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk::spooler {

enum class JobState : DWORD {
  kSpooling = 0,   // its document is being written
  kSpooled = 1,    // the document ended; waits for its turn at the port
  kCancelled = 2,  // cancelled while spooling; goes when its document ends
  kError = 3,      // it could not go to its port; stays until restarted or deleted
  kPrinting = 4,   // its port has it now
  kPrinted = 5,    // sent to its printer; stays as its printer keeps printed jobs, or as ended
  kSent = 6,       // its monitor reported it sent while its port still has it
  kDeleted = 7,    // ended without being sent: deleted by a user or its monitor (ended jobs only)
};

struct JobRecord {
  DWORD id = 0;
  JobState state = JobState::kSpooling;
  DWORD pagesSpooled = 0;
  DWORD pagesPrinted = 0;
  std::int64_t submittedMs = 0;
  std::u16string printer;
  std::optional<std::u16string> document;
  std::u16string datatype;
  std::u16string user;
  std::u16string machine;
  std::optional<std::u16string> outputFile;

  bool operator==(const JobRecord&) const = default;
};

std::vector<std::uint8_t> EncodeJobRecord(const JobRecord& record);
// A record's file, in the queue or among the ended jobs, is read by every
// user; only its writer changes it.
inline constexpr mode_t kJobRecordMode = 0644;
// nullopt for a wrong signature, an unknown state, a text running past the
// end or bytes left over.
std::optional<JobRecord> DecodeJobRecord(std::span<const std::uint8_t> bytes);

}  // namespace zk::spooler
