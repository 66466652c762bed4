/*
 * Builds the installer's dialog templates in memory. TextsOf picks one table of UTF-8 texts per
 * language, and each text is converted to UTF-16 as it is placed. Controls sit at fixed
 * dialog-unit positions that every language shares. Only the desktop check box width and the
 * uninstall text height come from the table.
 */
#include "setup/installer/install_dialogs.h"

#include "platform/text/utf.h"

namespace zk::installer {

namespace {

// The texts of the dialogs, UTF-8 in every language, and the sizes in
// which a language's longer texts show whole (dialog units).
struct DialogTexts {
  // The face name of the dialog font; Frame fixes the point size at 9.
  std::string_view fontFace;
  std::string_view browse;
  std::string_view caution;
  std::string_view closeApplications;
  std::string_view copying;
  std::string_view useControlPanel;
  std::string_view registerMenu;
  std::string_view desktopIcon;
  std::string_view uninstalling;
  std::string_view finish;
  int desktopIconWidth;     // the desktop check box's label on one line
  int uninstallTextHeight;  // the uninstall outcome's lines, a long folder's three
};

constexpr DialogTexts kEnglish{
    "Arial",
    "&Browse...",
    "Caution :",
    "Close all applications before installtion. Then, press <Next> button.",
    "Copying ...",
    "Use <Add/Remove Programs> in the Control Panel for the uninstallation.",
    "Register for start menu.",
    "Make a shortcut icon on desktop.",
    "Uninstalling ...",
    "Finish",
    120,
    20,
};

// Japanese widens the desktop check box to 200 units against 120 and raises the uninstall text to
// 24 against 20.
constexpr DialogTexts kJapanese{
    "MS UI Gothic",
    "参照(&B)...",
    "注意：",
    "インストールの前にすべてのアプリケーションを終了してから、<次へ>ボタンを押してください。",
    "コピーしています...",
    "アンインストールには、コントロール パネルの<プログラムの追加と削除>を使用してください。",
    "スタートメニューに登録する",
    "デスクトップにショートカット アイコンを作成する",
    "アンインストールしています...",
    "完了",
    200,
    24,
};

constexpr DialogTexts kChinese{
    "SimSun",
    "浏览(&B)...",
    "注意：",
    "安装前请关闭所有应用程序，然后按<下一步>按钮。",
    "正在复制...",
    "卸载时请使用控制面板中的<添加或删除程序>。",
    "注册到开始菜单",
    "在桌面上创建快捷方式图标",
    "正在卸载...",
    "完成",
    120,
    20,
};

// Any language without its own case, English included, falls through to the English table.
const DialogTexts& TextsOf(Language language) {
  switch (language) {
    case Language::kJapanese: return kJapanese;
    case Language::kChinese: return kChinese;
    case Language::kEnglish: break;
  }
  return kEnglish;
}

// A text that fails UTF-8 conversion shows as a single question mark rather than nothing.
std::u16string W(std::string_view utf8) { return text::Utf8ToUtf16(utf8).value_or(u"?"); }

// All dialogs share this font and size. Only the frame differs: 319 by 105 for the three pages,
// 199 by 70 for the uninstall window.
DialogTemplate Frame(const DialogTexts& texts, int cx, int cy) {
  DialogTemplate frame;
  frame.fontFace = W(texts.fontFace);
  frame.pointSize = 9;
  frame.cx = cx;
  frame.cy = cy;
  return frame;
}

}  // namespace

DialogTemplate InstallerDialog(DialogId id, Language language) {
  const DialogTexts& t = TextsOf(language);
  switch (id) {
    case kDestinationPage: {
      DialogTemplate page = Frame(t, 319, 105);
      // The prompt text and folder edit get empty text here. The SS_ICON item with kPageIcon
      // places the page icon at the top right.
      page.items = {
          {ControlClass::kStatic, kPromptText, u"", 0, 15, 10, 260, 12},
          {ControlClass::kEdit, kFolderEdit, u"", WS_TABSTOP | ES_AUTOHSCROLL, 15, 25, 195, 12},
          {ControlClass::kButton, kBrowseButton, W(t.browse), WS_TABSTOP | BS_PUSHBUTTON, 220, 24, 60, 14},
          {ControlClass::kStatic, -1, W(t.caution), 0, 15, 55, 60, 10},
          {ControlClass::kStatic, -1, W(t.closeApplications), 0, 15, 67, 260, 20},
          {ControlClass::kStatic, -1, u"", SS_ICON, 285, 10, 20, 20, kPageIcon},
      };
      return page;
    }
    case kCopyPage: {
      DialogTemplate page = Frame(t, 319, 105);
      page.items = {
          {ControlClass::kStatic, kCopyingText, W(t.copying), 0, 20, 15, 230, 12},
          {ControlClass::kProgress, kProgressBar, u"", 0, 20, 30, 230, 14},
          {ControlClass::kStatic, kRemoveHintText, W(t.useControlPanel), 0, 20, 55, 270, 20},
          {ControlClass::kStatic, -1, u"", SS_ICON, 285, 10, 20, 20, kPageIcon},
      };
      return page;
    }
    case kShortcutPage: {
      DialogTemplate page = Frame(t, 319, 105);
      // The combo box starts at x 105, just right of the 90-unit menu check box at x 15. Its
      // height of 76 includes the drop-down list.
      page.items = {
          {ControlClass::kButton, kMenuCheck, W(t.registerMenu), WS_TABSTOP | BS_AUTOCHECKBOX, 15, 15, 90, 10},
          {ControlClass::kButton, kDesktopCheck, W(t.desktopIcon), WS_TABSTOP | BS_AUTOCHECKBOX, 15, 35,
           t.desktopIconWidth, 10},
          {ControlClass::kComboBox, kMenuCombo, u"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 105, 13, 155,
           76},
          {ControlClass::kStatic, -1, u"", SS_ICON, 285, 10, 20, 20, kPageIcon},
      };
      return page;
    }
    case kUninstallDialog: {
      DialogTemplate dialog = Frame(t, 199, 70);
      // Only the uninstall window adds WS_VISIBLE and WS_SYSMENU to the frame's style.
      dialog.style |= WS_VISIBLE | WS_SYSMENU;
      dialog.items = {
          {ControlClass::kStatic, kUninstallText, W(t.uninstalling), 0, 15, 15, 170, t.uninstallTextHeight},
          {ControlClass::kButton, kFinishButton, W(t.finish), WS_TABSTOP | BS_DEFPUSHBUTTON, 75, 45, 50, 15},
          {ControlClass::kStatic, -1, u"", SS_ICON, 165, 45, 20, 20, kUninstallIcon},
      };
      return dialog;
    }
  }
  // An id outside the enum gives an empty template.
  return {};
}

}  // namespace zk::installer
