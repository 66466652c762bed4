#include "driver/graphics/core/page_separation.h"

#include "driver/graphics/core/compose_panels.h"
#include "spoolstream/spool_record.h"

namespace zk::graphics {

bool PageIsSeparated(const DriverPdev& pdev) {
  const settings::JobSettings& job = pdev.settings.devmode.job;
  return job.sideMode != spool::kSideModeNoPrinting && job.jobFailed == 0 && pdev.processorMismatch == 0;
}

void SeparatePage(DriverPdev& pdev) {
  ComposePanels(pdev);
}

}  // namespace zk::graphics
