/*
 * Draws this side's overlay bitmaps in entry order and records the last failure, if any.
 */
#include "driver/graphics/image/overlay_loader.h"

#include "spoolstream/spool_record.h"
#include "platform/text/fixed_field.h"

namespace zk::image {

OverlayLoadResult LoadOverlayBitmaps(const settings::OverlaySettings& overlay, DWORD noPrintColor,
                                     PageOrientation orientation, CardSide side, PlaneSpan plane) {
  constexpr DWORD kEntryUsed = 1;
  OverlayLoadResult result;
  for (std::size_t i = 0; i < overlay.entries.size(); ++i) {
    const settings::OverlayFileEntry& entry = overlay.entries[i];
    // The first unused entry ends the list; entries after it are never read, even ones marked
    // used.
    if (entry.overlayUsed != kEntryUsed) break;
    if (entry.overlaySide != static_cast<LONG>(side)) continue;
    auto file = FileSource::OpenWindowsPath(text::FieldText(entry.overlayFile));
    // A file that cannot be opened gives ERR_UV_OPEN and is not drawn.
    const ResultCode code =
        file ? DrawOverlayBitmap(*file,
                                 {.x = entry.overlayX, .y = entry.overlayY, .orientation = orientation,
                                  .noPrintColor = noPrintColor},
                                 plane)
             : spool::ERR_UV_OPEN;
    // A later failure replaces an earlier one, and the loop goes on to draw the remaining entries.
    if (code != kResultSuccess) result = {code, i};
  }
  return result;
}

}  // namespace zk::image
