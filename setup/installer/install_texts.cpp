/*
 * Holds every user-interface text in one table row per TextId, with its English, Japanese and
 * Chinese forms written as UTF-8, and turns the chosen one into the program's ANSI code page.
 * LoadText finds the row by a linear scan, picks the language's column through TextOf, and
 * converts UTF-8 to UTF-16 and then to the code page. An empty column, a failed conversion or a
 * missing row gives "?". texts_detail::Wide is the reverse step used by FormatText: it widens a
 * loaded format or an ANSI argument, and gives "?" when the conversion fails.
 */
#include "setup/installer/install_texts.h"

#include "platform/text/utf.h"

#include <array>

namespace zk::installer {

namespace {

// Texts are UTF-8 here and reach the program in its ANSI code page.
struct TextRow {
  // Looked up by value, so a row's place in the table does not matter.
  TextId id;
  std::string_view english;
  std::string_view japanese;
  std::string_view chinese;
};

// The rows follow no order and skip unused numbers; LoadText stops at the first row with the id,
// so a repeated id would only ever show its first row. Every language's text keeps the same
// placeholders in the same order, because FormatText passes one argument list whatever the
// language. For example, kUninstallEntryFailed takes two %s in every column. The kInfSuffix row
// holds a file-name suffix per language, not a message.
constexpr std::array kTexts = {
    TextRow{TextId::kDamagedFile, "Damaged file, or NO Information file.",
            "ファイルが壊れているか、情報ファイルがありません。",
            "文件已损坏，或者没有信息文件。"},
    TextRow{TextId::kEntryInUse, "The uninstall entry already used by '%s'. Please uninstall it.",
            "アンインストール情報はすでに '%s' が使用しています。先にアンインストールしてください。",
            "卸载项已被 '%s' 使用。请先将其卸载。"},
    TextRow{TextId::kFolderIsFile, "Unable to create a folder, %s, because it already exists.",
            "フォルダ %s を作成できません。同じ名前がすでに存在します。",
            "无法创建文件夹 %s，因为同名项已存在。"},
    TextRow{TextId::kFolderFailed, "Failed in creating a folder, %s.",
            "フォルダ %s の作成に失敗しました。",
            "创建文件夹 %s 失败。"},
    TextRow{TextId::kAssignFolder, "Assign a destination folder for %s :",
            "%s のインストール先フォルダを指定してください :",
            "请指定 %s 的目标文件夹 :"},
    TextRow{TextId::kInstallTitle, "Installation of %s",
            "%s のインストール",
            "安装 %s"},
    TextRow{TextId::kUseMenuItem, "Use <%s> in the menu for the uninstallation.",
            "アンインストールにはメニューの <%s> を使用してください。",
            "卸载时请使用菜单中的 <%s>。"},
    TextRow{TextId::kRootFolder, "Unable to install in the route directory.",
            "ルートディレクトリにはインストールできません。",
            "无法安装到根目录。"},
    TextRow{TextId::kBadFolder, "Assign a correct drive and path, e.g. C:\\Soft\\.",
            "正しいドライブとパスを指定してください (例 C:\\Soft\\)。",
            "请指定正确的驱动器和路径，例如 C:\\Soft\\。"},
    TextRow{TextId::kFreeSpace,
            "Free space of the assigned drive is %u MB.  Do you continue the installation?",
            "指定したドライブの空き容量は %u MB です。インストールを続けますか?",
            "所指定驱动器的可用空间为 %u MB。是否继续安装?"},
    TextRow{TextId::kFileInUse, "%s is in use so that overwriting cannot be executed.",
            "%s は使用中のため上書きできません。",
            "%s 正在使用中，无法覆盖。"},
    TextRow{TextId::kCopyFailed, "Failed in copying %s",
            "%s のコピーに失敗しました",
            "复制 %s 失败"},
    TextRow{TextId::kInstallSucceeded, "Installation succeeded.  Press <Finish> for completion.",
            "インストールに成功しました。<完了> を押して終了してください。",
            "安装成功。请按 <完成> 结束。"},
    TextRow{TextId::kUninstallFileFailed,
            "Failed in uninstalling %s.  Continue the process without uninstalling the file.",
            "%s のアンインストールに失敗しました。このファイルを残して処理を続けます。",
            "卸载 %s 失败。将保留该文件并继续处理。"},
    TextRow{TextId::kAskUninstallFile, "Do you uninstall %s?",
            "%s をアンインストールしますか?",
            "是否卸载 %s?"},
    TextRow{TextId::kFolderDeleteFailed, "Failed in deleting the folder, %s.",
            "フォルダ %s の削除に失敗しました。",
            "删除文件夹 %s 失败。"},
    TextRow{TextId::kBadRegSection, "Found abnormal Reg section.",
            "Reg セクションに異常があります。",
            "Reg 节异常。"},
    TextRow{TextId::kUninstallEntryFailed,
            "Failed in uninstalling %s.  Try again the uninstallation, after closing %s.",
            "%s のアンインストールに失敗しました。%s を終了してから、もう一度アンインストールしてください。",
            "卸载 %s 失败。请关闭 %s 后重新卸载。"},
    TextRow{TextId::kUninstallTitle, "Uninstallation of %s",
            "%s のアンインストール",
            "卸载 %s"},
    TextRow{TextId::kUninstalled, "%s has been successfully uninstalled.",
            "%s のアンインストールが完了しました。",
            "%s 已成功卸载。"},
    TextRow{TextId::kFilesLeft, "Some file in %s.  Uninstall them later.",
            "%s にファイルが残っています。後でアンインストールしてください。",
            "%s 中还有文件。请稍后卸载。"},
    TextRow{TextId::kWillUninstall, "%s will be uninstalled.",
            "%s をアンインストールします。",
            "将卸载 %s。"},
    TextRow{TextId::kCloseResident,
            "  If resident applications still exist, close them and then press <OK> button.",
            "  常駐アプリケーションが動作している場合は、終了してから <OK> ボタンを押してください。",
            "  如果常驻程序仍在运行，请将其关闭，然后按 <确定> 按钮。"},
    TextRow{TextId::kUninstallerFailed,
            "Failed in executing the uninstallation program.  Uninstall unnecessary files manually.",
            "アンインストールプログラムを実行できませんでした。不要なファイルは手動で削除してください。",
            "无法执行卸载程序。请手动删除不需要的文件。"},
    TextRow{TextId::kInstallCompleted, "Installation has been completed.",
            "インストールが完了しました。",
            "安装已完成。"},
    TextRow{TextId::kInstallInterrupted, "Installation was interrupted.",
            "インストールは中断されました。",
            "安装已中断。"},
    TextRow{TextId::kInfSuffix, "E.INF", "J.INF", "C.INF"},
    TextRow{TextId::kOldWindows, "Can't run on Windows 4.X. Needs Windows 2000 or later",
            "Windows 4.X では動作しません。Windows 2000 以降が必要です",
            "无法在 Windows 4.X 上运行。需要 Windows 2000 或更高版本"},
};

// Only the three languages have columns.
std::string_view TextOf(const TextRow& row, Language language) {
  switch (language) {
    case Language::kEnglish: return row.english;
    case Language::kJapanese: return row.japanese;
    case Language::kChinese: return row.chinese;
  }
  // A Language value outside the three cases gives an empty view, which LoadText turns into "?".
  return {};
}

}  // namespace

std::string LoadText(TextId id, Language language, unsigned codePage) {
  for (const TextRow& row : kTexts) {
    if (row.id != id) continue;
    const std::string_view utf8 = TextOf(row, language);
    // Each failure below breaks out of the loop to the same "?" a missing row gets, instead of
    // going on to a later row.
    if (utf8.empty()) break;
    const auto wide = text::Utf8ToUtf16(utf8);
    if (!wide) break;
    // The second conversion depends on the code page: a text with characters the code page lacks
    // fails here.
    const auto ansi = text::Utf16ToAnsi(*wide, codePage);
    if (!ansi) break;
    return *ansi;
  }
  return "?";
}

namespace texts_detail {

// Used for the format and for each %s argument, so one unconvertible piece shows as "?" instead of
// spoiling the whole message.
std::u16string Wide(std::string_view ansi, unsigned codePage) {
  auto wide = text::AnsiToUtf16(ansi, codePage);
  return wide ? std::move(*wide) : std::u16string(u"?");
}

}  // namespace texts_detail

}  // namespace zk::installer
