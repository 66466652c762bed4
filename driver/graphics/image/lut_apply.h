// The user's look-up table: the selected file, binary or text, applied to the
// cyan, magenta, yellow and black planes. Read again for every page.
#pragma once

#include <cstdint>
#include <span>

#include "driver/graphics/image/byte_source.h"
#include "driver/graphics/image/planes.h"
#include "driver/settings/devmode_layout.h"
#include "printeraccess/common/result_code.h"

namespace zk::image {

// Files of 4 GiB and more are refused before anything is read.
inline constexpr std::uint64_t kLutFileSizeLimit = std::uint64_t{1} << 32;
inline constexpr std::size_t kLutSniffBytes = 16;

// Applies the file at lutPaths[lutIndex]: 0, or ERR_LUT_OPEN (no entry at the
// index, a path that does not map or does not open as a regular file),
// ERR_LUT_FORMAT (also for a missing plane or planes of differing lengths),
// ERR_LUT_READ or ERR_LUT_MEMORY. The planes change only on success.
ResultCode ApplyLutFile(const settings::LutSettings& lut, const CmykPlanes& planes);

// The same for an opened file; the entry for tests and fuzzing.
ResultCode ApplyLut(ByteSource& file, const CmykPlanes& planes);

}  // namespace zk::image
