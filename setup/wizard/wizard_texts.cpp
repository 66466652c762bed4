/*
 * Holds the wizard's texts for its two languages as tables of id and UTF-16 text, and the two
 * WizardLanguage objects that tie each pair of tables to a font face and page measurements. String
 * looks an id up in the language's own string table and then falls back to the engine strings of
 * the same language. Control looks up a dialog control's text with no fallback. Every lookup is a
 * linear search by id, so the order of entries within a table carries no meaning.
 */
#include "setup/wizard/wizard_texts.h"

#include <algorithm>

namespace zk::setup {
namespace {

// Scans the table and returns the text of the first entry whose id matches, so with a repeated id
// the earlier entry wins. An id that is not in the table gives an empty view, which String treats
// as absent.
std::u16string_view Find(std::span<const StringEntry> table, int id) {
  const auto it = std::find_if(table.begin(), table.end(), [id](const StringEntry& e) { return e.id == id; });
  return it == table.end() ? std::u16string_view{} : it->text;
}

// Every id in this table also appears in kEnglishStrings, so a lookup succeeds or fails the same
// way in both builds. Entries are not sorted (111 comes after 329), which Find does not need.
constexpr StringEntry kJapaneseStrings[] = {
    {11, u"ZKSetup.ini"},
    {101, u"　プリンタモデル名：　"},
    {102, u"　プリンタ名：　"},
    {103, u"　共有名：　"},
    {104, u"　通常使うプリンタとして使用する　"},
    {105, u"　ポート名：　"},
    {106, u"　ポートモニタ名：　"},
    {107, u"　デバイスドライバ名：　"},
    {108, u"プリンタドライバ"},
    {109, u"既存のポート"},
    {110, u"新しいポート"},
    {201, u"%sプリンタのインストール"},
    {202, u"%sプリンタのアンインストール"},
    {203, u"\"QLPSSUP.DLL\"に問題が発生したため、ウィザードを終了します。ご不便をおかけして申し訳ありません。"},
    {204, u"インストールの情報ファイルに問題が発生したため、ウィザードを終了します。ご不便をおかけして申し訳ありません。"},
    {205, u"プリントスプーラサービスを確認することができませんでした。\nWindowsを再起動するか、管理ツールからプリントスプーラサービスを起動してください。"},
    {206, u"プリンタのエントリーが見つかりませんでした。"},
    {301, u"\"*/:<>?\\|,"},
    {302, u"%sプリンタのインストールを開始します。\n\n実行中のアプリケーションがある場合は、終了してください。\nまた、印刷中のドキュメントがある場合は、印刷が全て終了するまで待ってください。"},
    {303, u"指示があるまで、プリンタをUSBに接続したり、プリンタの電源を入れたりしないでください。"},
    {313, u"インストールが完了しました。\n\n[完了]を押すと、このプログラムは終了します。"},
    {314, u"インストールを中止しました。"},
    {316, u"インストールを中止しますか？"},
    {322, u"プリンタの管理権限がありません。\n\n[キャンセル]ボタンを押しインストールを中止してください。"},
    {323, u"プリンタの名前が入力されていません。"},
    {324, u"プリンタの名前は既に他のプリンタで使われています。"},
    {325, u"プリンタの名前に使用できない文字が含まれています。"},
    {326, u"既存のポートが選択されていません。"},
    {327, u"ポートモニタが選択されていません。"},
    {328, u"共有名は既に他のプリンタで使われています。"},
    {329, u"共有名に使用禁止の文字が含まれています。"},
    {111, u"ポートモニタ"},
    {401, u"%sプリンタを削除しますか。\n\n実行中のアプリケーションがある場合は、終了してください。\nまた、印刷中のドキュメントがある場合は、印刷が全て終了まで待ってください。"},
    {414, u"アンインストールを中止しますか？"},
    {419, u"プリンタの管理権限がありません。\n\n[キャンセル]ボタンを押しアンインストールを中止してください。"},
    {420, u"プリンタモデルが選択されていません。"},
    {425, u"印刷中のプリンタが含まれています。\n印刷が終了してから削除してください。"},
};

// Same ids as the Japanese table. Entry 301 is the same character set in both, so share-name
// checking does not depend on the language.
constexpr StringEntry kEnglishStrings[] = {
    {11, u"ZKSetup.ini"},
    {101, u"  Printer model:  "},
    {102, u"  Printer name:  "},
    {103, u"  Share name:  "},
    {104, u"  Make this the default printer.  "},
    {105, u"  Port name:  "},
    {106, u"  Port monitor:  "},
    {107, u"  Device driver:  "},
    {108, u"Printer driver"},
    {109, u"Existing port"},
    {110, u"New port"},
    {201, u"Installation of %s printer"},
    {202, u"Delete the %s printer"},
    {203, u"\"QLPSSUP.DLL\" has encountered a problem. The wizard needs to close. We are sorry for the inconvenience."},
    {204, u"The information file has encountered a problem. The wizard needs to close. We are sorry for the inconvenience."},
    {205, u"The service of print spooler is not active.\nRestart Windows, or start the print spooler by the Administrative Tools."},
    {206, u"A printer entry is not found."},
    {301, u"\"*/:<>?\\|,"},
    {302, u"Welcome to %s printer installation.\n\nPlease exit all Windows applications that are running and wait until all documents are printed before running this installation program."},
    {303, u"Connect the ethernet cable to the printer and your computer.  Load supplies in the printer.  Power on the printer."},
    {313, u"Printer installation is complete.\n\nClick Finish to close the installation program."},
    {314, u"Printer installation was canceled."},
    {316, u"Do you want to cancel the installation?"},
    {322, u"You must have administrator privileges to install a printer.\n\nClick Cancel to end the wizard and close this dialog box."},
    {323, u"The printer name is not entered."},
    {324, u"The printer name is already used by another printer."},
    {325, u"The printer name includes a character which is not allowed."},
    {326, u"The port is not selected."},
    {327, u"The port monitor is not selected."},
    {328, u"The share name is already used by another printer."},
    {329, u"The share name includes a character which is not allowed."},
    {111, u"Port monitor"},
    {401, u"Are you sure you want to remove %s printer?\n\nPlease exit all Windows applications that are running and wait until all documents are printed before running this uninstall program."},
    {414, u"Do you want to cancel deletion?"},
    {419, u"You must have administrator privileges to delete a printer.\n\nClick Cancel to end the wizard and close this dialog box."},
    {420, u"The printer model is not selected."},
    {425, u"It includes the printing printer.\nDelete the printer after finishing the printing."},
};

// The hint lines name this product's printer and ports.
constexpr StringEntry kJapaneseControls[] = {
    {2101, u"以下の『ソフトウェア使用許諾契約書』をお読みください。\nソフトウェア使用許諾契約書に同意する場合は、[同意する]を選択し[次へ]を押してください。\n同意なさらない場合は、[キャンセル]ボタンを押しインストールを中止してください。"},
    {2103, u"同意する"},
    {2104, u"同意しない"},
    {2105, u"よろしければ、[次へ]を押してください。"},
    {2108, u"第1のプリンタをインストールするには「ZK-710 U1」を選んでください。追加のプリンタは、U2,U3などを選んでください。よろしければ、[次へ]を押してください。"},
    {2109, u"プリンタモデル："},
    {2111, u"プリンタの名前："},
    {2113, u"通常使うプリンタに設定する"},
    {2115, u"プリンタを共有する場合は[共有名]を入力してください。\nよろしければ、[次へ]を押してください。"},
    {2116, u"共有名："},
    {2118, u"[新しいポートを作成]から「ZK-710U Port」を選択してください。\nよろしければ、[次へ]を押してください。"},
    {2119, u"既存のポートを使用："},
    {2121, u"新しいポートを作成："},
    {2201, u"よろしければ、[次へ]を押してください。"},
    {2203, u"[プリンタモデル]を選択してください。\nよろしければ、[次へ]を押してください。"},
    {2204, u"プリンタモデル："},
    {2206, u"プリンタの名前："},
    {2208, u"このプリンタのアンインストール情報を確認してください。変更する場合は、[戻る]を押してください。\n正しければ、[完了]を押してください。アンインストールを開始します。"},
    {2123, u"プリンタのインストール情報を確認してください。変更する場合は、[戻る]を押してください。\n正しければ、[完了]を押してください。インストールを開始します。"},
};

// Same control ids as kJapaneseControls, including 2123 placed after 2208.
constexpr StringEntry kEnglishControls[] = {
    {2101, u"Please read the following \"Software License Agreement\".  If you accept the \"Software License Agreement\", choose I agree, and click Next to continue.  If you do not accept it, click Cancel to close the installation."},
    {2103, u"I agree"},
    {2104, u"I do not agree"},
    {2105, u"Click Next to continue."},
    {2108, u"Please provide a \"Printer Name\".\nClick Next to continue."},
    {2109, u"Printer model:"},
    {2111, u"Printer name:"},
    {2113, u"Make this the default printer."},
    {2115, u"If you want to share this printer, please provide a \"Share name\".\nClick Next to continue."},
    {2116, u"Share name:"},
    {2118, u"Choose Create a new port with the name \"ZK-710N Port\".\nClick Next to continue."},
    {2119, u"Use the existing port:"},
    {2121, u"Create a new port:"},
    {2201, u"Click Next to continue."},
    {2203, u"Choose the printer from the Printer Model list.\nClick Next to continue."},
    {2204, u"Printer model:"},
    {2206, u"Printer name:"},
    {2208, u"Verify information about this printer. Click Back to change the printer.\nClick Finish to delete files for the printer."},
    {2123, u"Review installation settings. Click Back to change settings.\nPrinter files will be installed when you click the Finish button."},
};

}  // namespace

// A text found in the language's own table wins. When that table has no entry for the id, or its
// entry is empty, the search moves to EngineStrings for the same language. An id found in neither
// comes back empty. Example: kCancelInstall (316) resolves here, while an id such as 500 is looked
// up in the engine strings.
std::u16string_view WizardLanguage::String(int id) const {
  const auto own = Find(strings, id);
  return own.empty() ? Find(EngineStrings(japanese), id) : own;
}

// Control texts have no fallback: an id missing from controls returns an empty view.
std::u16string_view WizardLanguage::Control(int id) const { return Find(controls, id); }

// Arguments follow WizardLanguage's field order: japanese, fontFace, strings, controls, then
// welcomeNoteY 135, welcomeNoteHeight 12, hintY 156, hintHeight 24, logoWidth 120, logoHeight 92.
const WizardLanguage kJapaneseWizard{true, u"ＭＳ Ｐゴシック", kJapaneseStrings, kJapaneseControls, 135, 12, 156, 24, 120, 92};
// The hint starts at 160 with height 20, against 156 and 24 in the Japanese build, so both hints
// end at 180. This is the two-line hint against the three-line one.
const WizardLanguage kEnglishWizard{false, u"Arial", kEnglishStrings, kEnglishControls, 130, 20, 160, 20, 125, 120};

}  // namespace zk::setup
