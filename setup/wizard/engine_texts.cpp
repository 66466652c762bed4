// The install and uninstall engines' status lines and questions; the
// protocol's own texts (313, 314, 316, 414) are in the pages' table.
#include "setup/wizard/engine_text_ids.h"
#include "setup/wizard/uninstall_text_ids.h"
#include "setup/wizard/wizard_texts.h"

namespace zk::setup {
namespace {

using namespace text;

constexpr StringEntry kJapanese[] = {
    {kPreparing, u"インストールの準備中．．．"},
    {kInstallingDriver, u"プリンタドライバをインストールしています。"},
    {kInstallingPrinter, u"プリンタをインストールしています。"},
    {kInstallingMonitor, u"ポートモニタをインストールしています。"},
    {kAddingPort, u"ポートモニタを追加しています。"},
    {kInstallingDeviceDriver, u"USBドライバをインストールしています。"},
    {kInstallingService, u"ポートモニタサービスをインストールしています。"},
    {kConnectPrinter,
     u"コンピュータとプリンタをUSBケーブルで接続し、プリンタの電源を入れてください。\n"
     u"プリンタが検出されると、自動的にインストールが進行します。"},
    {kMonitorNeedsRestart,
     u"アップデートされたポートモニタを使用するためにWindowsを再起動するか、他のポートを使用してください。"},
    {kOlderMonitor,
     u"古いポートモニタが検出されました。\n"
     u"このまま新しいポートモニタをインストールすると正常に動作しない場合があります。\n"
     u"古いポートモニタをアンインストールしてからインストールしてください。"},
    {kContinueAndUpdateAtRestart, u"続行する（Windowsを再起動後にポートモニタを更新）。"},
    {kAbortInstall, u"インストールを中止する。"},
    {kDriverFailed,
     u"プリンタドライバのインストールができないため、インストールを中止します。\n\n"
     u"[キャンセル]を押すと、このプログラムは終了します。"},
    {kMonitorFailed,
     u"ポートモニタのインストールができないため、インストールを中止します。\n\n"
     u"[キャンセル]を押すと、このプログラムは終了します。"},
    {kPortFailed,
     u"ポートのインストールができないため、インストールを中止します。\n\n"
     u"[キャンセル]を押すと、このプログラムは終了します。"},
    {kDeviceDriverFailed,
     u"USBドライバのインストールができないため、インストールを中止します。\n\n"
     u"[キャンセル]を押すと、このプログラムは終了します。"},
    {kServiceFailed,
     u"ポートモニタサービスのインストールに失敗しました。\n\n"
     u"[キャンセル]を押すと、このプログラムは終了します。"},
    {kMetadataFailed,
     u"デバイスメタデータのインストールができないため、インストールを中止します。\n\n"
     u"[キャンセル]を押すと、このプログラムは終了します。"},
    {kInstallingMetadata, u"デバイスメタデータをインストールしています。"},
    {kRestartingSpooler, u"プリントスプーラサービスを再起動中．．．"},
    {kRestartNow, u"変更を完了するにはWindowsの再起動が必要です。\n今すぐ再起動しますか？"},
    {kReplaceServiceAtRestart,
     u"ポートモニタサービスのファイルは使用中のため上書きできませんでした。\n"
     u"Windowsの再起動時に置き換えますか？"},
    {kUninstallPreparing, u"アンインストールの準備中..."},
    {kRemovingDeviceDriver, u"USBドライバをアンインストールしています。"},
    {kRemovingMonitor, u"ポートモニタをアンインストールしています。"},
    {kMonitorUsedByOthers, u"このポートは他のプリンタで使用しています。\nこのポートを削除しますか？"},
    {kRemovingDriver, u"プリンタドライバをアンインストールしています。"},
    {kUninstallDone, u"アンインストールが完了しました。\n\n[完了]を押すと、このプログラムは終了します。"},
    {kUninstallCancelled, u"アンインストールを中止しました。"},
    {kRemovingService, u"ポートモニタサービスをアンインストールしています。"},
    {kDriverInUse, u"プリンタが使用中のためアンインストールできませんでした。\nWindowsを再起動してアンインストールを続けますか？"},
    {kMonitorNotRemoved, u"ポートモニタのアンインストールができません。\nアンインストールを続けますか？"},
    {kRestartAndContinue, u"再起動"},
    {kContinueWithoutRestart, u"このまま継続"},
    {kForceMonitorRemoval, u"このポートを強制的に削除します。"},
    {kKeepMonitor, u"ポートモニタを削除しません。"},
    {kMetadataRemovalFailed, u"デバイスメタデータのアンインストールができませんでした。"},
    {kRemovingMetadata, u"デバイスメタデータをアンインストールしています。"},
};

// The English texts for the same ids as kJapanese, in the same order, with the same line breaks.
constexpr StringEntry kEnglish[] = {
    {kPreparing, u"Installation is preparing..."},
    {kInstallingDriver, u"Printer driver installation is in progress."},
    {kInstallingPrinter, u"Printer installation is in progress."},
    {kInstallingMonitor, u"Port monitor installation is in progress."},
    {kAddingPort, u"Port monitor addition is in progress."},
    {kInstallingDeviceDriver, u"LAN driver installation is in progress."},
    {kInstallingService, u"Port monitor service installation is in progress."},
    {kConnectPrinter,
     u"Connect the LAN cable to the printer and your computer.\nLoad supplies in the printer.\n"
     u"Power on the printer.\n\nWhen installation detects the printer, it will continue automatically."},
    {kMonitorNeedsRestart, u"Restart Windows to use the updated port monitor, or use another port."},
    {kOlderMonitor,
     u"The old port monitor is detected.\n"
     u"When you continue to install the new port monitor, it may not operate normally.\n"
     u"Delete the old port monitor, and install the new port monitor."},
    {kContinueAndUpdateAtRestart, u"Continue. (Update the port monitor after restart of Windows.)"},
    {kAbortInstall, u"Abort the installation."},
    {kDriverFailed,
     u"The printer driver was not installed and installation of the printer is not complete.\n\n"
     u"Click Cancel to close the installation program."},
    {kMonitorFailed,
     u"The port monitor was not installed and installation of the printer is not complete.\n\n"
     u"Click Cancel to close the installation program."},
    {kPortFailed,
     u"The port was not installed and installation of the printer is not complete.\n\n"
     u"Click Cancel to close the installation program."},
    {kDeviceDriverFailed,
     u"The LAN driver was not installed and installation of the printer is not complete.\n\n"
     u"Click Cancel to close the installation program."},
    {kServiceFailed,
     u"The port monitor service was not installed and installation of the printer is not complete.\n\n"
     u"Click Cancel to close the installation program."},
    {kMetadataFailed,
     u"The device metadata was not installed and installation of the printer is not complete.\n\n"
     u"Click Cancel to close the installation program."},
    {kInstallingMetadata, u"Device metadata installation is in progress."},
    {kRestartingSpooler, u"Restarting the service of print spooler."},
    {kRestartNow, u"Windows must be restarted to complete the changes.\nDo you want to restart now?"},
    {kReplaceServiceAtRestart,
     u"A file of the port monitor service is in use and could not be overwritten.\n"
     u"Do you want to replace it when Windows restarts?"},
    {kUninstallPreparing, u"Deletion is preparing..."},
    {kRemovingDeviceDriver, u"The LAN driver is being deleted."},
    {kRemovingMonitor, u"The port monitor is being deleted."},
    {kMonitorUsedByOthers, u"This port is used by another printer. \nDo you want to delete this port?"},
    {kRemovingDriver, u"The printer driver is being deleted."},
    {kUninstallDone, u"The printer has been deleted.\n\nClick Finish to close the program."},
    {kUninstallCancelled, u"Deletion was canceled."},
    {kRemovingService, u"The port monitor service is being deleted."},
    {kDriverInUse, u"The printer cannot be deleted while it is being used.\nDo you want to continue deleting the printer after Windows restarts?"},
    {kMonitorNotRemoved, u"The port monitor was not deleted.\nDo you want to continue deleting the printer?"},
    {kRestartAndContinue, u"Restart Windows"},
    {kContinueWithoutRestart, u"Continue"},
    {kForceMonitorRemoval, u"This port must be deleted."},
    {kKeepMonitor, u"The port monitor does not be deleted."},
    {kMetadataRemovalFailed, u"The device metadata was not deleted."},
    {kRemovingMetadata, u"The device metadata is being deleted."},
};

}  // namespace

// Returns a span over a constexpr array with static storage, so the span stays valid for the whole
// program. Only these two tables exist, and any call with `japanese` false gets the English one.
std::span<const StringEntry> EngineStrings(bool japanese) {
  if (japanese) return kJapanese;
  return kEnglish;
}

}  // namespace zk::setup
