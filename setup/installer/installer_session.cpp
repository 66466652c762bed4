/*
 * Connects the installer's ANSI plan to the platform: it measures free space behind a sysroot
 * drive and converts text in the plan's code page to and from UTF-16 for message boxes.
 */
#include "setup/installer/installer_session.h"

#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"

#include <sys/statvfs.h>

#include <limits>

namespace zk::installer {

// The ANSI root goes through UTF-16 to a host path, and statvfs reports blocks available to
// unprivileged callers; any failed conversion or query gives nullopt.
std::optional<std::uint64_t> DriveFreeBytes(std::string_view root, unsigned codePage) {
  const auto wide = text::AnsiToUtf16(root, codePage);
  if (!wide) return std::nullopt;
  const auto host = sysroot::HostPath(*wide);
  struct statvfs info {};
  if (!host || ::statvfs(host->c_str(), &info) != 0) return std::nullopt;
  const std::uint64_t blocks = info.f_bavail;
  // f_frsize is the unit of f_bavail; f_bsize stands in only when it is zero.
  const std::uint64_t size = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  // A product past 64 bits saturates at the maximum instead of wrapping; a size of zero gives zero
  // bytes.
  if (size != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / size) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return blocks * size;
}

std::u16string Wide(const Session& session, std::string_view ansi) {
  return texts_detail::Wide(ansi, session.plan.codePage);
}

std::string Narrow(const Session& session, std::u16string_view wide) {
  return text::Utf16ToAnsiReplacing(wide, session.plan.codePage);
}

int ShowMessage(const Session& session, HWND owner, std::string_view text, Caption caption, UINT type) {
  const std::u16string body = Wide(session, text);
  const std::u16string title = Wide(session, session.plan.title);
  return MessageBoxW(owner, body.c_str(), caption == Caption::kTitle ? title.c_str() : nullptr, type);
}

}  // namespace zk::installer
