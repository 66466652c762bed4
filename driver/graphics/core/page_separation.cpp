/*
 * Decides whether a finished page is separated and hands the separation to ComposePanels; no
 * printing, a failed job or a processor mismatch skips it.
 */
#include "driver/graphics/core/page_separation.h"

#include "driver/graphics/core/card_pages.h"
#include "driver/graphics/core/compose_panels.h"
#include "spoolstream/spool_record.h"

namespace zk::graphics {

bool PageIsSeparated(const DriverPdev& pdev) {
  const settings::JobSettings& job = pdev.settings.devmode.job;
  return PrintedSideMode(job) != spool::kSideModeNoPrinting && job.jobFailed == 0 && pdev.processorMismatch == 0;
}

void SeparatePage(DriverPdev& pdev) {
  ComposePanels(pdev);
}

}  // namespace zk::graphics
