// What the end of a page puts into the stream: the printer-settings record
// and the page's planes (see compose_panels.h).
#pragma once

#include "driver/graphics/core/pdev.h"

namespace zk::graphics {

// A page is separated while printing is on, no file error has stopped the
// job, and the print processor does not fail the job.
bool PageIsSeparated(const DriverPdev& pdev);

// Called once per sent page while the page slice still holds its image.
void SeparatePage(DriverPdev& pdev);

}  // namespace zk::graphics
