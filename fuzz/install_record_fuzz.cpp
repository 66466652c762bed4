// Arbitrary bytes as the install record of an uninstall entry, read back as
// the uninstall reads it, in code page 932 or 1252 (the first byte
// chooses). The second byte gives each record value its type, or leaves it
// out (two bits each: none, REG_MULTI_SZ, REG_SZ, REG_BINARY, for
// InstalledFiles, InstalledFolders and KeptRegTrees), and whether the
// replaced files' subkey is there; the rest, split at 0xFF bytes, is each
// value's data and the one replaced file's name. A list the record lacks, or
// holds damaged, must prove nothing made: the [Reg] tree that was there
// before survives without a readable KeptRegTrees; and what is read back,
// written again, must read back the same.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_profile_file.h"
#include "fuzz/fuzz_sysroot.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/text/ansi.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "setup/installer/install_record.h"
#include "setup/installer/reg_key.h"
#include "setup/installer/uninstall.h"

namespace {

using namespace zk::installer;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr std::u16string_view kEntry = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
constexpr std::u16string_view kCopy = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Copy";
constexpr std::u16string_view kThereBefore = u"Software\\Vendor\\Shared";
constexpr std::string_view kRegSection = "[Reg]\r\n1=HKEY_CURRENT_USER\\Software\\Vendor\\Shared\r\n";
constexpr std::u16string_view kValues[] = {u"InstalledFiles", u"InstalledFolders", u"KeptRegTrees"};
constexpr DWORD kTypes[] = {REG_NONE, REG_MULTI_SZ, REG_SZ, REG_BINARY};

const std::string& InfPath() {
  static const std::string path = [] {
    zk::fuzz::UseFuzzSysroot("install-record");
    const auto host = zk::sysroot::HostPath(u"C:\\Program Files\\App\\install.INF");
    if (!host) __builtin_trap();
    std::filesystem::create_directories(host->parent_path());
    zk::fuzz::WriteProfileFile(*host, kRegSection, nullptr, 0);
    return std::string("C:\\Program Files\\App\\install.INF");
  }();
  return path;
}

bool Exists(HKEY root, std::u16string_view path) {
  zk::registry::RegKey key;
  return key.Open(root, path) == ERROR_SUCCESS;
}

std::optional<InstallRecord> ReadAt(std::u16string_view path, unsigned codePage) {
  RegKey entry(codePage);
  if (!entry.Open(HKEY_LOCAL_MACHINE, zk::text::Utf16ToAnsiReplacing(path, codePage), KEY_READ)) return std::nullopt;
  return ReadInstallRecord(entry, codePage);
}

bool SameRecord(const InstallRecord& a, const InstallRecord& b) {
  if (a.files != b.files || a.folders != b.folders || a.keptRegTrees != b.keptRegTrees) return false;
  if (a.replaced.size() != b.replaced.size()) return false;
  for (std::size_t i = 0; i < a.replaced.size(); ++i) {
    if (a.replaced[i].path != b.replaced[i].path || a.replaced[i].kept != b.replaced[i].kept) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string& infPath = InfPath();
  const unsigned codePage = zk::fuzz::UseInputCodePage(data[0]);
  const std::uint8_t layout = data[1];

  std::vector<std::span<const std::uint8_t>> chunks;
  std::span<const std::uint8_t> rest(data + 2, size - 2);
  while (chunks.size() < 3) {
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != 0xFF) ++end;
    chunks.push_back(rest.first(end));
    rest = rest.subspan(end < rest.size() ? end + 1 : end);
  }
  chunks.push_back(rest);

  // The machine before: the tree [Reg] names, and the entry as the bytes say.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, std::u16string(kEntry).c_str());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, std::u16string(kCopy).c_str());
  {
    zk::registry::RegKey shared;
    Require(shared.Create(HKEY_CURRENT_USER, kThereBefore) == ERROR_SUCCESS);
  }
  zk::registry::RegKey entry;
  Require(entry.Create(HKEY_LOCAL_MACHINE, kEntry) == ERROR_SUCCESS);
  DWORD types[3] = {};
  for (int i = 0; i < 3; ++i) {
    types[i] = kTypes[(layout >> (2 * i)) & 3];
    if (types[i] == REG_NONE) continue;
    zk::registry::SetValue(entry.Get(), kValues[i], types[i], chunks[static_cast<std::size_t>(i)]);
  }
  const bool hasReplaced = (layout & 0x40) != 0;
  if (hasReplaced) {
    zk::registry::RegKey replaced;
    Require(replaced.Create(entry.Get(), u"ReplacedFiles") == ERROR_SUCCESS);
    std::u16string name;
    for (std::size_t i = 0; i + 1 < chunks[3].size(); i += 2) {
      name.push_back(static_cast<char16_t>(chunks[3][i] | (chunks[3][i + 1] << 8)));
    }
    zk::registry::SetValue(replaced.Get(), name, REG_BINARY, chunks[3]);
  }
  entry.Close();

  const std::optional<InstallRecord> record = ReadAt(kEntry, codePage);
  const bool anyValue = types[0] != REG_NONE || types[1] != REG_NONE || types[2] != REG_NONE;
  Require(record.has_value() == (anyValue || hasReplaced));
  if (!record) return 0;

  // A list that is not a list proves nothing; no list holds an empty name.
  if (types[0] != REG_MULTI_SZ) Require(record->files.empty());
  if (types[1] != REG_MULTI_SZ) Require(record->folders.empty());
  if (types[2] != REG_MULTI_SZ) Require(!record->keptRegTrees);
  for (const auto* list : {&record->files, &record->folders}) {
    for (const std::string& item : *list) Require(!item.empty());
  }
  for (const ReplacedFile& file : record->replaced) Require(!file.path.empty());

  // The uninstall's [Reg] step keeps the tree unless the record, readable,
  // says it was made.
  InstallPlan plan;
  plan.codePage = codePage;
  plan.infPath = infPath;
  plan.record = record;
  bool listed = false;
  if (record->keptRegTrees) {
    for (const std::string& kept : *record->keptRegTrees) {
      const auto wide = zk::text::AnsiToUtf16(kept, codePage);
      listed = listed || (wide && zk::text::EqualsNoCase(*wide, u"HKEY_CURRENT_USER\\Software\\Vendor\\Shared"));
    }
  }
  DeleteRegTrees(plan, [] {});
  if (!record->keptRegTrees || listed) Require(Exists(HKEY_CURRENT_USER, kThereBefore));

  // Written again as the install writes it, it reads back the same.
  zk::registry::RegKey copy;
  Require(copy.Create(HKEY_LOCAL_MACHINE, kCopy) == ERROR_SUCCESS);
  WriteInstallRecord(copy.Get(), *record, codePage);
  copy.Close();
  const std::optional<InstallRecord> again = ReadAt(kCopy, codePage);
  Require(again && SameRecord(*record, *again));
  return 0;
}
