/*
 * Records broadcast messages as lines of a log file in the sysroot's state directory and reads
 * them back. RecordBroadcast packs its arguments into a Broadcast, copying lParam's text for the
 * two messages that carry one. Encode turns the Broadcast into one text line, and Append adds that
 * line with a single write in append mode. RecordedBroadcasts reads the file line by line through
 * Decode and skips any line that does not parse.
 */
#include "platform/windows/broadcast.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/fixed_field.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::windows {

namespace {

// Longest lParam text recorded; window-message texts are names and paths.
constexpr std::size_t kMaxTextUnits = 32767;

// One line per broadcast, appended with a single write so that lines of
// several processes never interleave:
//   message wParam flags timeout T<hex UTF-16 units> | L<lParam>
std::filesystem::path LogFile() { return sysroot::StateDirectory("windows") / "broadcasts"; }

// Only for these two messages is lParam read as the address of a text; for all others it is kept
// as a number.
bool CarriesText(UINT message) { return message == WM_DEVMODECHANGE || message == WM_SETTINGCHANGE; }

std::string Encode(const Broadcast& b) {
  char head[96];
  std::snprintf(head, sizeof head, "%u %llu %u %u ", b.message, static_cast<unsigned long long>(b.wParam), b.flags,
                b.timeoutMs);
  std::string line = head;
  if (b.text) {
    line += 'T';
    for (char16_t unit : *b.text) {
      char hex[5];
      // Writing each UTF-16 unit as four hex digits keeps spaces and newlines in the text from
      // breaking the line's layout; u"Hi" becomes T00480069.
      std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(unit));
      line += hex;
    }
  } else {
    // Written as signed decimal, which Decode reads back as a long long.
    line += 'L' + std::to_string(b.lParam);
  }
  line += '\n';
  return line;
}

template <class T>
bool Number(std::string_view& rest, T& value, int base = 10) {
  // Takes one space-separated field from the front of rest and moves rest past it. The whole field
  // must parse, so "12x" fails.
  const auto space = rest.find(' ');
  const std::string_view digits = rest.substr(0, space);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
  return true;
}

std::optional<Broadcast> Decode(std::string_view line) {
  Broadcast b;
  unsigned long long wParam = 0;
  // line.empty() rejects a line that ends after the timeout with no kind letter.
  if (!Number(line, b.message) || !Number(line, wParam) || !Number(line, b.flags) || !Number(line, b.timeoutMs) ||
      line.empty()) {
    return std::nullopt;
  }
  b.wParam = static_cast<WPARAM>(wParam);
  const char kind = line.front();
  line.remove_prefix(1);
  if (kind == 'L') {
    long long lParam = 0;
    if (!Number(line, lParam)) return std::nullopt;
    b.lParam = static_cast<LPARAM>(lParam);
    return b;
  }
  // A T with no digits after it decodes as empty text, which is kept distinct from having no text
  // at all.
  if (kind != 'T' || line.size() % 4 != 0) return std::nullopt;
  std::u16string text;
  for (std::size_t i = 0; i < line.size(); i += 4) {
    std::string_view unit = line.substr(i, 4);
    unsigned value = 0;
    if (!Number(unit, value, 16)) return std::nullopt;
    text.push_back(static_cast<char16_t>(value));
  }
  b.text = std::move(text);
  return b;
}

bool Append(const std::string& line) {
  // O_APPEND places each write at the file's end at the moment of writing, which keeps a line
  // whole beside other processes' lines. O_CREAT lets the first broadcast create the file.
  const posix::UniqueFd fd(::open(LogFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!fd) return false;
  const ssize_t written = ::write(fd.Get(), line.data(), line.size());
  return written == static_cast<ssize_t>(line.size());
}

}  // namespace

std::vector<Broadcast> RecordedBroadcasts() {
  std::vector<Broadcast> out;
  std::ifstream in(LogFile());
  std::string line;
  while (std::getline(in, line)) {
    // Lines that do not parse are skipped, and reading carries on past them.
    if (auto b = Decode(line)) out.push_back(std::move(*b));
  }
  return out;
}

}  // namespace zk::windows

LRESULT zk::windows::RecordBroadcast(UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                                     DWORD_PTR* result) {
  zk::windows::Broadcast b{message, wParam, std::nullopt, 0, flags, timeoutMs};
  if (zk::windows::CarriesText(message) && lParam != 0) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    // Its length is bounded by kMaxTextUnits.
    b.text.emplace(text, zk::text::BoundedLength(text, zk::windows::kMaxTextUnits));
  } else {
    b.lParam = lParam;
  }
  zk::windows::Append(zk::windows::Encode(b));
  // Reports that no window answered, whatever the append did.
  if (result != nullptr) *result = 0;
  return 1;
}
