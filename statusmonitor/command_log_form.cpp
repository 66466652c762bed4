#include "statusmonitor/command_log_form.h"

#include <exception>

#include "platform/process/spawn.h"
#include "platform/sysroot/sysroot.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/maintenance_procedures.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/profile_text.h"

namespace zk::statmon {
namespace {

using namespace command_log_form;

constexpr std::size_t kViewerLimit = 1024;

struct Context {
  const Transfer& transfer;
  const std::filesystem::path& ini;
};

// The log into `path`: the entries written, 0 for an empty log, -1 when the
// file cannot be written or the library cannot be loaded.
std::int32_t WriteLog(const Transfer& t, const std::u16string& path) {
  try {
    return ZK_STATMON_ENTRY(t.access.Usb(), ZKCMD_GetLogMessageAsFile)(t.state.usbSlot, t.state.usbTarget,
                                                                        path.c_str());
  } catch (const std::exception&) {
    return -1;
  }
}

// Started, not waited for; a viewer that cannot start leaves the file as
// it is. It gets none of the monitor's descriptors (printer connections,
// files) beyond the standard ones.
void OpenInViewer(const Context& context, std::u16string_view path) {
  const auto host = sysroot::HostPath(path);
  if (!host) return;
  process::SpawnHost(LogViewerOf(context.ini), {host->string()}, {}, process::Inherit::kStandardOnly);
}

// "書込": true once the save has run (the window closes), false after No
// or Cancel (it stays).
bool Save(HWND window, const Context& context, const std::u16string& path) {
  if (TryOpenForReading(path) == FileOpen::kOpened &&
      ShowMessage(window, kOverwriteQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  if (ShowMessage(window, kWriteQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
  const std::int32_t n = WriteLog(context.transfer, path);
  if (n < 0) {
    ShowMessage(window, kNotRead, MB_ICONWARNING);
  } else if (n == 0) {
    ShowMessage(window, kEmpty, MB_OK);
  } else {
    OpenInViewer(context, path);
  }
  return true;
}

}  // namespace

std::filesystem::path LogViewerOf(const std::filesystem::path& ini) {
  const std::string viewer = ReadProfileText(ini, "COMMANDLOG", "VIEWER", kViewerLimit);
  return viewer.empty() ? std::filesystem::path(kDefaultLogViewer) : std::filesystem::path(viewer);
}

void ShowCommandLogForm(HWND owner, const Transfer& transfer, const std::filesystem::path& programFolder,
                        const std::filesystem::path& ini) {
  const Context context{transfer, ini};
  const FileChoice choice{
      .caption = std::u16string(kCaption),
      .pattern = std::u16string(kPattern),
      .folderWidthTwips = kFolderWidthTwips,
      .acceptText = u"書込",
      .startFolder = ProgramFolderText(programFolder),
      .accept = [&context](HWND window, const std::u16string& path) { return Save(window, context, path); },
  };
  ChooseFile(owner, choice);
}

}  // namespace zk::statmon
