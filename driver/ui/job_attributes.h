// The job attributes the print processor needs for N-up, page order and
// copies, from the job's merged settings and the processor's capabilities.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/proc_caps.h"
#include "platform/spooler/job_attributes.h"

namespace zk::ui {

// The job's device mode as the caller gave it: the bytes it vouches for.
// Fields it does not reach read as the working record's and are not written.
class JobDevmode {
 public:
  JobDevmode(std::optional<std::span<std::uint8_t>> bytes, const settings::PublicDevmode& fallback)
      : bytes_(bytes), fallback_(fallback) {}
  DWORD Nup() const;
  SHORT PrintQuality() const;
  SHORT YResolution() const;
  void SetCollate(SHORT collate);

 private:
  std::optional<std::span<std::uint8_t>> bytes_;
  const settings::PublicDevmode& fallback_;
};

// Fills the level-4 form of the block from the working record (the job's
// device mode merged into the printer's settings). `readCaps` reads the
// print processor's capabilities. False, with the block partly filled, when
// no feature is the print processor's or its capabilities cannot be read.
bool FillJobAttributes(ATTRIBUTE_INFO_4& block, const settings::DriverSettingsRecord& record, JobDevmode& job,
                       const std::function<std::optional<settings::ProcCapsInfo>()>& readCaps, int versionCode);

// Copies the filled block back into the caller's block of `level` (1 to 4):
// the first seven values, then what the level adds (colour optimisation 0,
// the job's print quality and Y resolution, the level-4 values).
void StoreJobAttributes(const ATTRIBUTE_INFO_4& block, const JobDevmode& job, DWORD level,
                        std::span<std::uint8_t> callerBlock);

}  // namespace zk::ui
