// The side's overlay bitmap files, drawn into the overlay plane in the order
// of the settings' entries.
#pragma once

#include <cstddef>
#include <optional>

#include "driver/graphics/image/overlay_bitmap.h"
#include "driver/graphics/image/page_geometry.h"
#include "driver/graphics/image/planes.h"
#include "driver/settings/devmode_layout.h"
#include "printeraccess/common/result_code.h"

namespace zk::image {

struct OverlayLoadResult {
  ResultCode code = kResultSuccess;  // of the last entry that failed
  // That entry's index, for the file-error report (failedOverlayIndex);
  // nullopt when none failed.
  std::optional<std::size_t> failedIndex;
};

// Used entries come first: the first entry not in use ends the list. Each
// entry of the given side is opened (ERR_UV_OPEN when it cannot be) and
// drawn; a failed entry does not stop the ones after it.
OverlayLoadResult LoadOverlayBitmaps(const settings::OverlaySettings& overlay, DWORD noPrintColor,
                                     PageOrientation orientation, CardSide side, PlaneSpan plane);

}  // namespace zk::image
