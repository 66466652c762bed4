// Print processors: ordinals 65 AddPrintProcessor, 66 DeletePrintProcessor
// and 67 EnumDatatypes.
#include "platform/loader/ordinal_export.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/registry.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tools/outsidelibs/setupsupport/print_processors.h"
#include "tools/outsidelibs/setupsupport/spooler_service.h"
#include "tools/outsidelibs/setupsupport/support_calls.h"
#include "tools/outsidelibs/setupsupport/support_files.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

using namespace zk::setupsupport;
using zk::setup::ProcessorRecord;

extern "C" {

// Copies the processor's files into the processor folder and registers it
// once its library answers its data types.
std::int32_t AddPrintProcessor(Text name, const ProcessorRecord* record, std::int32_t /*flags*/,
                               std::int32_t /*reserved*/) {
  if (const auto fault = Enter(65)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  // The name becomes a registry subkey, so a backslash, which would nest it under another key, is
  // refused.
  if (View(name).empty() || record == nullptr || View(record->processorFile).empty() ||
      View(name).find(u'\\') != std::u16string_view::npos) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const std::u16string folder = PrintProcessorFolder();
  unsigned long error = 0;
  // The processor file is copied first. Any copy failure stops the call with the copy's error and
  // leaves the files already copied in place.
  if (!CopyInto(View(record->sourceFolder), View(record->processorFile), folder, error)) return Fail(error);
  // Dependent files come from dependFolder, or from sourceFolder when none is given.
  const auto dependFolder = View(record->dependFolder).empty() ? View(record->sourceFolder) : View(record->dependFolder);
  for (const auto& depend : Names(record->dependFiles)) {
    if (!CopyInto(dependFolder, depend, folder, error)) return Fail(error);
  }
  // The copied library must load and answer its data types before anything is registered, so a
  // library that cannot answer never gets a registry entry. The error reported is the last error
  // DatatypesOfLibrary left.
  if (!DatatypesOfLibrary(folder + u"\\" + std::u16string(View(record->processorFile)), View(name))) {
    return Fail(GetLastError());
  }
  zk::registry::RegKey key;
  // Registration is the last step; its failure is reported as access denied, with the copied files
  // left in place.
  if (key.Create(HKEY_LOCAL_MACHINE, std::u16string(kPrintProcessorsKey) + u"\\" + std::u16string(View(name)),
                 KEY_ALL_ACCESS) != ERROR_SUCCESS ||
      zk::registry::SetString(key.Get(), kPrintProcessorDriverValue, View(record->processorFile)) != ERROR_SUCCESS) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  return Succeed();
}
ZK_ORDINAL_EXPORT(65, AddPrintProcessor);

// winprint cannot be removed.
std::int32_t DeletePrintProcessor(Text name, const ProcessorRecord* record, std::int32_t flags) {
  if (const auto fault = Enter(66)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  // Both winprint and unregistered names fail here, and this is what keeps winprint from being
  // deleted.
  const auto file = PrintProcessorFile(View(name));
  if (!file) return Fail(ERROR_UNKNOWN_PRINTPROCESSOR);
  // A processor that any printer still names, compared ignoring case, is refused as busy before
  // anything is removed.
  for (const auto& printer : zk::spooler::ListPrinters()) {
    const auto stored = zk::spooler::ReadPrinter(printer);
    if (stored && stored->printProcessor && zk::text::EqualsNoCase(*stored->printProcessor, View(name))) {
      return Fail(ERROR_BUSY);
    }
  }
  // File removal only happens after the key is gone; it uses the file name read before the key was
  // deleted.
  if (const DWORD removed = DeleteKeyTree(kPrintProcessorsKey, View(name)); removed != ERROR_SUCCESS) {
    return Fail(removed);
  }
  if (flags & zk::setup::kDeleteProcessorFiles) {
    const std::u16string folder = PrintProcessorFolder();
    DeleteFrom(folder, *file);
    if (record != nullptr) {
      // Dependent files are removed only when a record is passed, because their names come from
      // the caller, not from the registry.
      for (const auto& depend : Names(record->dependFiles)) DeleteFrom(folder, depend);
    }
  }
  return Succeed();
}
ZK_ORDINAL_EXPORT(66, DeletePrintProcessor);

std::int32_t EnumDatatypes(Text processor, char16_t* buffer, std::uint32_t* size) {
  if (const auto fault = Enter(67)) return 0;
  // winprint is answered from the fixed list; any other processor has its library loaded.
  const auto types = PrintProcessorDatatypes(View(processor));
  if (!types) return Fail(GetLastError());
  return AnswerList(*types, buffer, size);
}
ZK_ORDINAL_EXPORT(67, EnumDatatypes);

}  // extern "C"
