/*
 * Runs the copy phase one step per CopyStep call, with plan.stepIndex choosing the work: step 0
 * sets up the record, the source list and the install folder, each later step before LastCopyStep
 * copies one file, and LastCopyStep itself makes shortcuts and writes the uninstall entry.
 * CopyStep returns whether another call is due.
 */
#include "setup/installer/copy_sequence.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/win32/errors.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/copy_files.h"
#include "setup/installer/install_entries.h"
#include "setup/installer/install_record.h"
#include "setup/installer/shortcuts.h"

#include <utility>

namespace zk::installer {

namespace {

void SetUp(Session& session) {
  InstallPlan& plan = session.plan;
  // A first install records what it makes from here on, with the folders
  // the destination page made; a reinstall adds to the record of the
  // install it repeats.
  if (!plan.entryFound) {
    plan.record = InstallRecord{.folders = std::exchange(plan.foldersMadeEarly, {}),
                                .keptRegTrees = ExistingRegTrees(plan)};
  }
  if (plan.copyAll) {
    const int found = EnumSourceTree(session);
    // An empty or failed listing turns off copyAll instead of stopping the install; otherwise the
    // listed files add to the step count.
    if (found < 1) {
      plan.copyAll = false;
    } else {
      plan.entryCount += found;
    }
  }
  MakeDirectoryChain(session, plan.installFolder);
}

void CopyFile(Session& session) {
  InstallPlan& plan = session.plan;
  const int fileEntries = static_cast<int>(plan.entries.size());
  const int listed = static_cast<int>(plan.sourceList.size());
  // With entryCount 5 and three listed files, after is stepIndex - 5, so steps 5, 6 and 7 copy
  // sourceList[0], [1] and [2].
  const int after = listed + plan.stepIndex - plan.entryCount - 3;
  if (plan.copyAll && after >= 0 && after < listed) {
    plan.sourceName = plan.sourceList[static_cast<std::size_t>(after)];
    plan.destPath = plan.installFolder;
    // A destination that would not fit is skipped silently; listed files are always forced over
    // what is there.
    if (AppendPath(plan.destPath, plan.sourceName, plan.codePage)) CopyOneFile(session, true);
    return;
  }
  // Step 1 resolves entry -1, the same entry Finish uses, and only that step is forced; from step
  // 2 on the entries are 0, 1 and so on.
  const int number = plan.stepIndex - 2;
  if (number > fileEntries) return;
  const EntryUse use = ResolveInstallEntry(plan, number);
  if (use == EntryUse::kNone) return;
  CopyOneFile(session, plan.stepIndex == 1, use != EntryUse::kSystemFolder);
}

void Finish(Session& session) {
  InstallPlan& plan = session.plan;
  if (plan.tsr) {
    MakeShortcuts(session, ShortcutKind::kStartup, false);
  } else {
    if (plan.wantMenu) MakeShortcuts(session, ShortcutKind::kStartMenu, false);
    if (plan.wantDesktop) MakeShortcuts(session, ShortcutKind::kDesktop, false);
  }
  // plan.destPath, as ResolveInstallEntry(-1) leaves it, becomes the program path of the uninstall
  // command.
  if (ResolveInstallEntry(plan, -1) != EntryUse::kNone) WriteUninstallEntry(session, plan.destPath);
}

}  // namespace

bool CopyStep(Session& session) {
  InstallPlan& plan = session.plan;
  if (plan.stepIndex == 0) {
    SetUp(session);
  } else if (plan.stepIndex < LastCopyStep(plan)) {
    CopyFile(session);
  } else if (plan.stepIndex == LastCopyStep(plan)) {
    Finish(session);
  }
  // The index advances after every call, a failed copy included, so one bad file does not stall
  // the sequence.
  ++plan.stepIndex;
  return plan.stepIndex <= LastCopyStep(plan);
}

void WriteUninstallEntry(const Session& session, std::string_view programPath) {
  const InstallPlan& plan = session.plan;
  registry::RegKey key;
  const std::u16string path = Wide(session, std::string(kUninstallKey) + '\\' + plan.installKey);
  // Without the key nothing is written and nothing is reported.
  if (key.Create(HKEY_LOCAL_MACHINE, path, KEY_WRITE) != ERROR_SUCCESS) return;
  registry::SetString(key.Get(), u"DisplayName", Wide(session, plan.title));
  registry::SetString(key.Get(), u"MenuDir", Wide(session, plan.menuFolder));
  // The program path is quoted so that blanks in it survive, and "/r" follows it.
  registry::SetString(key.Get(), u"UninstallString", u"\"" + Wide(session, programPath) + u"\" /r");
  if (plan.record) WriteInstallRecord(key.Get(), *plan.record, plan.codePage);
}

}  // namespace zk::installer
