/*
 * Applies the selected look-up-table file to the planes of a page. ApplyLutFile resolves the
 * selected entry's path and opens it, then hands it to ApplyLut, which checks the planes and the
 * file size, reads the first 16 bytes and picks the text or binary reader from the first byte.
 * Each reader loads the whole table before any plane is touched.
 */
#include "driver/graphics/image/lut_apply.h"

#include <array>

#include "driver/graphics/image/lut_file_binary.h"
#include "driver/graphics/image/lut_file_text.h"
#include "spoolstream/spool_record.h"
#include "platform/text/fixed_field.h"

namespace zk::image {
namespace {

// The first bytes a text file can begin with; anything else is taken for
// the binary form.
bool StartsText(std::uint8_t first) {
  // A binary file begins with 'L' of "LUT24", so it falls outside this set.
  return (first >= '0' && first <= '9') || first == ' ' || first == ',' || first == '\n';
}

}  // namespace

ResultCode ApplyLut(ByteSource& file, const CmykPlanes& planes) {
  const auto length = CommonLength(planes);
  if (!length) return spool::ERR_LUT_FORMAT;
  // The size is checked before anything is read, so an oversized file costs no read.
  if (file.Size() >= kLutFileSizeLimit) return spool::ERR_LUT_FORMAT;

  std::array<std::uint8_t, kLutSniffBytes> head{};
  const auto got = file.ReadAt(0, head);
  if (!got) return spool::ERR_LUT_READ;
  // A file shorter than the 16 sniff bytes is a format error, not a read error.
  if (*got < head.size()) return spool::ERR_LUT_FORMAT;

  if (StartsText(head[0])) {
    TextLut lut;
    if (const ResultCode code = ReadTextLut(file, lut); code != kResultSuccess) return code;
    ApplyTextLut(lut, planes, *length);
    return kResultSuccess;
  }
  std::unique_ptr<std::uint8_t[]> table;
  if (const ResultCode code = ReadBinaryLut(file, head, table); code != kResultSuccess) return code;
  // `table` keeps ownership of the buffer while the span over it is in use.
  ApplyBinaryLut(BinaryLutTable(table.get(), kBinaryLutTableBytes), planes, *length);
  return kResultSuccess;
}

ResultCode ApplyLutFile(const settings::LutSettings& lut, const CmykPlanes& planes) {
  // The planes are checked before the file is opened, so a plane error is reported as
  // ERR_LUT_FORMAT rather than an open error.
  if (!CommonLength(planes)) return spool::ERR_LUT_FORMAT;
  const auto entry = settings::SelectedLutEntry(lut);
  if (!entry) return spool::ERR_LUT_OPEN;
  auto file = FileSource::OpenWindowsPath(text::FieldText(lut.lutPaths[*entry]));
  if (!file) return spool::ERR_LUT_OPEN;
  return ApplyLut(*file, planes);
}

}  // namespace zk::image
