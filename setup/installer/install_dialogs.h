// The installer's dialogs, in each language of its user interface with
// the same control ids: the wizard's destination, shortcut and copy pages
// and the uninstall window.
#pragma once

#include "platform/windows/dialogs.h"
#include "setup/installer/install_texts.h"

namespace zk::installer {

enum DialogId { kDestinationPage = 100, kUninstallDialog = 102, kCopyPage = 105, kShortcutPage = 110 };

// Control ids.
inline constexpr int kPromptText = 1000;
inline constexpr int kFolderEdit = 1001;
inline constexpr int kBrowseButton = 1002;
inline constexpr int kProgressBar = 1004;  // the copy page's
inline constexpr int kMenuCombo = 1004;    // the shortcut page's
inline constexpr int kDesktopCheck = 1006;
inline constexpr int kMenuCheck = 1007;
inline constexpr int kCopyingText = 1008;
inline constexpr int kUninstallText = 1009;
inline constexpr int kRemoveHintText = 1010;
inline constexpr int kFinishButton = IDCANCEL;  // the uninstall window's
inline constexpr int kPageIcon = 114;
inline constexpr int kUninstallIcon = 113;

DialogTemplate InstallerDialog(DialogId id, Language language);

}  // namespace zk::installer
