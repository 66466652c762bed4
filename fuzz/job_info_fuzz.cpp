// Arbitrary bytes as the printer's job-information buffer (buffer 0x60) read
// over USB: the first 96 bytes, zero-filled behind a shorter input, as the
// status monitor's read leaves them, decoded and made the job lists it
// shows. Each name keeps to its field and holds no NUL, writing the names
// back gives the buffer up to each name's end, and the lists hold one job
// exactly when a name is there.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "printeraccess/common/job_info_buffer.h"
#include "statusmonitor/settings_pages.h"

namespace {

using namespace zk;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The bytes of a field up to the zero unit that ends its name, zeros after.
void ClearAfterName(printer::JobInfoBytes& bytes, std::size_t offset, std::size_t units) {
  bool ended = false;
  for (std::size_t i = 0; i < units; ++i) {
    const std::size_t at = offset + 2 * i;
    ended = ended || (bytes[at] == 0 && bytes[at + 1] == 0);
    if (ended) bytes[at] = bytes[at + 1] = 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  printer::JobInfoBytes area{};
  std::copy_n(data, std::min(size, area.size()), area.begin());
  const printer::JobInfo info = printer::DecodeJobInfo(area);
  Require(info.userName.size() <= printer::kJobInfoUserUnits);
  Require(info.documentName.size() <= printer::kJobInfoDocumentUnits);
  Require(info.userName.find(u'\0') == std::u16string::npos && info.documentName.find(u'\0') == std::u16string::npos);

  printer::JobInfoBytes expected = area;
  ClearAfterName(expected, 0, printer::kJobInfoUserUnits);
  ClearAfterName(expected, printer::kJobInfoDocumentOffset, printer::kJobInfoDocumentUnits);
  Require(printer::EncodeJobInfo(info) == expected);

  const statmon::JobLists jobs = statmon::JobListsOf(info);
  Require(jobs.count == (info.userName.empty() && info.documentName.empty() ? 0 : 1));
  Require(jobs.userNames.size() == 1 && jobs.userNames.front() == info.userName);
  Require(jobs.documentNames.size() == 1 && jobs.documentNames.front() == info.documentName);
  return 0;
}
