// Arbitrary bytes as the install record of an uninstall entry, read back as
// the uninstall reads it, in code page 932 or 1252 (the first byte
// chooses). The second byte gives each record value its type, or leaves it
// out (two bits each: none, REG_MULTI_SZ, REG_SZ, REG_BINARY, for
// InstalledFiles, InstalledFolders and KeptRegTrees), and whether the
// replaced files' subkey is there; the rest, split at 0xFF bytes, is each
// value's data and the one replaced file's name. A list the record lacks, or
// holds damaged (another type, cut before its closing empty string, of no
// bytes, an empty string inside), must prove nothing made and mark the
// record damaged: the [Reg] tree that was there before survives without a
// readable KeptRegTrees. What the uninstall decides from the record (the
// files it deletes, the folders it removes, where kept bytes go back) must
// lie within a model of the package's own paths, whatever the record
// names. What is read back, written again, must read back the same. The
// hives stay in memory: nothing is written to disk per input.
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
#include "platform/registry/hive_store.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/install_record.h"
#include "setup/installer/package_paths.h"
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
constexpr std::string_view kPackageInf =
    "[Install]\r\nTitle=App\r\nFolder=App\r\nInstallKey=App\r\n1=app.exe\r\n2=win.ini,W!win.ini\r\n"
    "3=drv.dll,S!drv.dll\r\n[Group]\r\n1=Run,app.exe\r\n"
    "[Reg]\r\n1=HKEY_CURRENT_USER\\Software\\Vendor\\Shared\r\n";
constexpr std::u16string_view kValues[] = {u"InstalledFiles", u"InstalledFolders", u"KeptRegTrees"};
constexpr DWORD kTypes[] = {REG_NONE, REG_MULTI_SZ, REG_SZ, REG_BINARY};

const std::string& InfPath() {
  static const std::string path = [] {
    zk::registry::detail::KeepHivesInMemory();
    zk::fuzz::UseFuzzSysroot("install-record");
    const auto host = zk::sysroot::HostPath(u"C:\\Program Files\\App\\install.INF");
    if (!host) __builtin_trap();
    std::filesystem::create_directories(host->parent_path());
    zk::fuzz::WriteProfileFile(*host, kPackageInf, nullptr, 0);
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

// A list as the install writes it: UTF-16 strings, none empty, each
// ended, then the empty string.
bool IsWholeList(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  std::size_t length = 0;  // of the string being read, in units
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    const bool nul = bytes[at] == 0 && bytes[at + 1] == 0;
    if (!nul) {
      ++length;
    } else if (length == 0) {
      return at + 2 == bytes.size();  // the list's end, and only at the end
    } else {
      length = 0;
    }
  }
  return false;
}

// The package the uninstall works for, told apart independently of the
// code under test: its install folder and everything below it, its
// Windows-folder file, its menu shortcut, and the folders that hold them.
// Its system-folder file is shared and never one of its own.
constexpr std::u16string_view kInstallFolder = u"C:\\PROGRAM FILES\\APP\\";
constexpr std::u16string_view kModelFiles[] = {u"C:\\WINDOWS\\WIN.INI", u"C:\\MENU\\APP\\RUN.LNK"};
constexpr std::u16string_view kModelFolders[] = {u"C:\\PROGRAM FILES\\APP", u"C:\\PROGRAM FILES", u"C:\\WINDOWS",
                                                 u"C:\\MENU\\APP", u"C:\\MENU", u"C:"};

std::optional<std::u16string> ModelKey(std::string_view path, unsigned codePage) {
  const auto full = FullPath(path, {}, codePage);
  if (!full) return std::nullopt;
  auto wide = zk::text::AnsiToUtf16(*full, codePage);
  if (!wide) return std::nullopt;
  for (char16_t& unit : *wide) unit = zk::text::FoldCase(unit);
  while (wide->size() > 2 && wide->back() == u'\\') wide->pop_back();
  return wide;
}

bool BelowInstallFolder(const std::u16string& key) {
  std::u16string folder;
  for (const char16_t unit : kInstallFolder) folder.push_back(zk::text::FoldCase(unit));
  return key.size() > folder.size() && key.starts_with(folder);
}

bool InModel(std::string_view path, unsigned codePage, bool folder) {
  const auto key = ModelKey(path, codePage);
  if (!key) return false;
  if (BelowInstallFolder(*key)) return true;
  for (const auto file : kModelFiles) {
    if (zk::text::EqualsNoCase(*key, file)) return true;
  }
  if (!folder) return false;
  for (const auto model : kModelFolders) {
    if (zk::text::EqualsNoCase(*key, model)) return true;
  }
  return false;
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

  // A list that is not a whole list proves nothing and marks the record
  // damaged; no list holds an empty name.
  bool whole[3] = {};
  for (std::size_t i = 0; i < 3; ++i) whole[i] = types[i] == REG_MULTI_SZ && IsWholeList(chunks[i]);
  if (!whole[0]) Require(record->files.empty());
  if (!whole[1]) Require(record->folders.empty());
  Require(record->keptRegTrees.has_value() == whole[2]);
  if (!whole[0] || !whole[1] || !whole[2]) Require(record->damaged);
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
  plan.installFolder = "C:\\Program Files\\App\\";
  plan.ownFileName = "install.exe";
  plan.infFileName = "install.INF";
  plan.title = "App";
  plan.menuFolder = "C:\\Menu\\App";
  plan.entries = {"app.exe", "win.ini,W!win.ini", "drv.dll,S!drv.dll"};
  plan.entryCount = 3;
  plan.groups = {"Run,app.exe"};
  plan.groupCount = 1;

  // What the uninstall would delete, remove or write back stays within the
  // package.
  const PackagePaths package(plan);
  const UninstallDecisions decisions = DecideUninstall(plan, package);
  for (const std::string& path : decisions.files) Require(InModel(path, codePage, false));
  for (const std::string& path : decisions.folders) Require(InModel(path, codePage, true));
  for (const std::string& path : decisions.putBack) Require(InModel(path, codePage, false));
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
