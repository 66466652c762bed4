#include "setup/installer/install_texts.h"

#include "platform/text/utf.h"

#include <array>

namespace zk::installer {

namespace {

// Texts are UTF-8 here and reach the program in its ANSI code page. The
// Japanese and Chinese texts other than the information file's suffix are
// still to be written.
struct TextRow {
  TextId id;
  std::string_view english;
  std::string_view japanese;
  std::string_view chinese;
};

constexpr std::array kTexts = {
    TextRow{TextId::kDamagedFile, "Damaged file, or NO Information file.", {}, {}},
    TextRow{TextId::kEntryInUse, "The uninstall entry already used by '%s'. Please uninstall it.", {}, {}},
    TextRow{TextId::kFolderIsFile, "Unable to create a folder, %s, because it already exists.", {}, {}},
    TextRow{TextId::kFolderFailed, "Failed in creating a folder, %s.", {}, {}},
    TextRow{TextId::kAssignFolder, "Assign a destination folder for %s :", {}, {}},
    TextRow{TextId::kInstallTitle, "Installation of %s", {}, {}},
    TextRow{TextId::kUseMenuItem, "Use <%s> in the menu for the uninstallation.", {}, {}},
    TextRow{TextId::kRootFolder, "Unable to install in the route directory.", {}, {}},
    TextRow{TextId::kBadFolder, "Assign a correct drive and path, e.g. C:\\Soft\\.", {}, {}},
    TextRow{TextId::kFreeSpace,
            "Free space of the assigned drive is %u MB.  Do you continue the installation?", {}, {}},
    TextRow{TextId::kFileInUse, "%s is in use so that overwriting cannot be executed.", {}, {}},
    TextRow{TextId::kCopyFailed, "Failed in copying %s", {}, {}},
    TextRow{TextId::kInstallSucceeded, "Installation succeeded.  Press <Finish> for completion.", {}, {}},
    TextRow{TextId::kUninstallFileFailed,
            "Failed in uninstalling %s.  Continue the process without uninstalling the file.", {}, {}},
    TextRow{TextId::kAskUninstallFile, "Do you uninstall %s?", {}, {}},
    TextRow{TextId::kFolderDeleteFailed, "Failed in deleting the folder, %s.", {}, {}},
    TextRow{TextId::kBadRegSection, "Found abnormal Reg section.", {}, {}},
    TextRow{TextId::kUninstallEntryFailed,
            "Failed in uninstalling %s.  Try again the uninstallation, after closing %s.", {}, {}},
    TextRow{TextId::kUninstallTitle, "Uninstallation of %s", {}, {}},
    TextRow{TextId::kUninstalled, "%s has been successfully uninstalled.", {}, {}},
    TextRow{TextId::kFilesLeft, "Some file in %s.  Uninstall them later.", {}, {}},
    TextRow{TextId::kWillUninstall, "%s will be uninstalled.", {}, {}},
    TextRow{TextId::kCloseResident,
            "  If resident applications still exist, close them and then press <OK> button.", {}, {}},
    TextRow{TextId::kUninstallerFailed,
            "Failed in executing the uninstallation program.  Uninstall unnecessary files manually.", {}, {}},
    TextRow{TextId::kInstallCompleted, "Installation has been completed.", {}, {}},
    TextRow{TextId::kInstallInterrupted, "Installation was interrupted.", {}, {}},
    TextRow{TextId::kInfSuffix, "E.INF", "J.INF", "C.INF"},
    TextRow{TextId::kOldWindows, "Can't run on Windows 4.X. Needs Windows 2000 or later", {}, {}},
};

std::string_view TextOf(const TextRow& row, Language language) {
  switch (language) {
    case Language::kEnglish: return row.english;
    case Language::kJapanese: return row.japanese;
    case Language::kChinese: return row.chinese;
  }
  return {};
}

}  // namespace

std::string LoadText(TextId id, Language language, unsigned codePage) {
  for (const TextRow& row : kTexts) {
    if (row.id != id) continue;
    const std::string_view utf8 = TextOf(row, language);
    if (utf8.empty()) break;
    const auto wide = text::Utf8ToUtf16(utf8);
    if (!wide) break;
    const auto ansi = text::Utf16ToAnsi(*wide, codePage);
    if (!ansi) break;
    return *ansi;
  }
  return "?";
}

namespace texts_detail {

std::u16string Wide(std::string_view ansi, unsigned codePage) {
  auto wide = text::AnsiToUtf16(ansi, codePage);
  return wide ? std::move(*wide) : std::u16string(u"?");
}

}  // namespace texts_detail

}  // namespace zk::installer
