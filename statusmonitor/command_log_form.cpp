#include "statusmonitor/command_log_form.h"

#include <exception>
#include <vector>

#include "platform/process/spawn.h"
#include "platform/sysroot/sysroot.h"
#include "platform/windows/controls.h"
#include "product/product_build.h"
#include "statusmonitor/profile_text.h"
#include "statusmonitor/readable_file.h"

namespace zk::statmon {
namespace {

using namespace command_log_form;

constexpr int kPathCapacity = 1024;
constexpr std::size_t kViewerLimit = 1024;

struct Context {
  const Transfer& transfer;
  const std::filesystem::path& programFolder;
  const std::filesystem::path& ini;
};

int Ask(HWND owner, std::u16string_view text, UINT type) {
  const std::u16string caption(product::CurrentBuild().shown.statusMonitorCaption);
  return MessageBoxW(owner, std::u16string(text).c_str(), caption.c_str(), type);
}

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
// it is.
void OpenInViewer(const Context& context, std::u16string_view path) {
  const auto host = sysroot::HostPath(path);
  if (!host) return;
  process::SpawnHost(LogViewerOf(context.ini), {host->string()});
}

void Save(HWND dialog, const Context& context) {
  std::vector<WCHAR> buffer(kPathCapacity, 0);
  const UINT length = GetDlgItemTextW(dialog, kPath, buffer.data(), static_cast<int>(buffer.size()));
  const std::u16string path(TrimSpaces(std::u16string_view(buffer.data(), length)));
  if (OpensForReading(path) && Ask(dialog, kOverwriteQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (Ask(dialog, kWriteQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  const std::int32_t n = WriteLog(context.transfer, path);
  if (n < 0) {
    Ask(dialog, kNotRead, MB_ICONWARNING);
  } else if (n == 0) {
    Ask(dialog, kEmpty, MB_OK);
  } else {
    OpenInViewer(context, path);
  }
  EndDialog(dialog, kWrite);
}

INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  const auto* context = reinterpret_cast<const Context*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (context == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      const auto folder = sysroot::WindowsPath(context->programFolder);
      if (folder) SetDlgItemTextW(dialog, kPath, (*folder + (folder->ends_with(u'\\') ? u"" : u"\\")).c_str());
      return TRUE;
    }
    case WM_CLOSE: EndDialog(dialog, kCancel); return TRUE;
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      if (static_cast<WORD>((wParam >> 16) & 0xFFFF) != BN_CLICKED) return FALSE;
      if (id == kWrite) {
        Save(dialog, *context);
        return TRUE;
      }
      if (id == kCancel || id == IDCANCEL) {
        EndDialog(dialog, kCancel);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

std::filesystem::path LogViewerOf(const std::filesystem::path& ini) {
  const std::string viewer = ReadProfileText(ini, "COMMANDLOG", "VIEWER", kViewerLimit);
  return viewer.empty() ? std::filesystem::path(kDefaultLogViewer) : std::filesystem::path(viewer);
}

DialogTemplate CommandLogFormTemplate() {
  DialogTemplate t;
  t.caption = std::u16string(kCaption);
  t.fontFace = u"MS UI Gothic";
  t.pointSize = 9;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 220;
  t.cy = 96;
  t.items = {
      {ControlClass::kButton, kFrame, u"ファイル選択", BS_GROUPBOX, 8, 6, 204, 62},
      {ControlClass::kEdit, kPath, u"", ES_AUTOHSCROLL | WS_TABSTOP, 16, 36, 188, 12},
      {ControlClass::kButton, kWrite, u"書込", BS_DEFPUSHBUTTON | WS_TABSTOP, 104, 76, 50, 14},
      {ControlClass::kButton, kCancel, u"キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 162, 76, 50, 14},
  };
  return t;
}

void ShowCommandLogForm(HWND owner, const Transfer& transfer, const std::filesystem::path& programFolder,
                        const std::filesystem::path& ini) {
  Context context{transfer, programFolder, ini};
  const DialogTemplate form = CommandLogFormTemplate();
  DialogBoxIndirectParamW(nullptr, &form, owner, &Procedure, reinterpret_cast<LPARAM>(&context));
}

}  // namespace zk::statmon
