// Panel composition: at the end of a page the rendered slices become the
// ink planes of one card side (yellow, magenta, cyan, black, security,
// overlay or UV, mask) and go into the spool stream after the page's
// printer-settings record.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "driver/graphics/core/compose_work.h"
#include "driver/graphics/core/page_pixels.h"
#include "driver/graphics/core/pdev.h"
#include "spoolstream/spool_record.h"
#include "driver/settings/devmode_layout.h"

namespace zk::graphics {

// Where composition puts its records.
struct PanelWriter {
  std::function<bool()> printerSettings;
  std::function<bool(spool::SpoolRecordType, std::span<const std::uint8_t>, std::uint32_t)> record;
};

// Composes page `pageNumber` of the document. The page's planes follow the
// slices' own shape (wider than tall: landscape), so a page never reads past
// its slices whatever the settings say. Sets jobFailed, and
// failedOverlayIndex, on a file error.
// `work` carries the plane block and the pattern file's absence from page
// to page of a document.
void ComposePage(settings::PrivateDevmode& devmode, DWORD pageNumber, const PageSlices& slices,
                 const PanelWriter& writer, ComposeWork& work);
// The same for a page on its own.
void ComposePage(settings::PrivateDevmode& devmode, DWORD pageNumber, const PageSlices& slices,
                 const PanelWriter& writer);

// The driver's entry: the device's surface, settings and stream.
void ComposePanels(DriverPdev& pdev);

}  // namespace zk::graphics
