/*
 * Maps CSIDL numbers to Windows paths inside the sysroot and makes the folders they name.
 * SHGetFolderPathW resolves the path with FolderPath and then calls EnsurePublished. Under one
 * mutex, that publishes once per sysroot root: PublishShellFolders makes every folder in kFolders
 * and writes their "Shell Folders" values under HKCU or HKLM, plus ProgramFilesDir. The folder is
 * then checked on the host, created when CSIDL_FLAG_CREATE asks, and copied out. Paths under the
 * user's profile go through UserProfileFolder, which creates or claims a folder owned by the
 * current user.
 */
#include "platform/shell/shell_folders.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/identity.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/limits.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <mutex>
#include <system_error>

namespace zk::shell {

namespace {

namespace fs = std::filesystem;

// The root key that holds a folder's "Shell Folders" value. kNone entries are made as folders but
// get no value.
enum class Hive { kUser, kMachine, kNone };

struct SpecialFolder {
  int csidl;
  Hive hive;                      // where its "Shell Folders" value lives
  std::u16string_view valueName;  // empty: none
};

// The folders the setup wizard and the installer ask for.
constexpr std::array kFolders = {
    SpecialFolder{CSIDL_DESKTOP, Hive::kUser, u"Desktop"},
    SpecialFolder{CSIDL_DESKTOPDIRECTORY, Hive::kNone, u""},
    SpecialFolder{CSIDL_PROGRAMS, Hive::kUser, u"Programs"},
    SpecialFolder{CSIDL_PERSONAL, Hive::kUser, u"Personal"},
    SpecialFolder{CSIDL_STARTUP, Hive::kUser, u"Startup"},
    SpecialFolder{CSIDL_STARTMENU, Hive::kUser, u"Start Menu"},
    SpecialFolder{CSIDL_APPDATA, Hive::kUser, u"AppData"},
    SpecialFolder{CSIDL_LOCAL_APPDATA, Hive::kUser, u"Local AppData"},
    SpecialFolder{CSIDL_COMMON_STARTMENU, Hive::kMachine, u"Common Start Menu"},
    SpecialFolder{CSIDL_COMMON_PROGRAMS, Hive::kMachine, u"Common Programs"},
    SpecialFolder{CSIDL_COMMON_STARTUP, Hive::kMachine, u"Common Startup"},
    SpecialFolder{CSIDL_COMMON_DESKTOPDIRECTORY, Hive::kMachine, u"Common Desktop"},
    SpecialFolder{CSIDL_COMMON_APPDATA, Hive::kMachine, u"Common AppData"},
    SpecialFolder{CSIDL_COMMON_DOCUMENTS, Hive::kMachine, u"Common Documents"},
    SpecialFolder{CSIDL_FONTS, Hive::kNone, u""},
    SpecialFolder{CSIDL_WINDOWS, Hive::kNone, u""},
    SpecialFolder{CSIDL_SYSTEM, Hive::kNone, u""},
    SpecialFolder{CSIDL_PROGRAM_FILES, Hive::kNone, u""},
    SpecialFolder{CSIDL_PROGRAM_FILESX86, Hive::kNone, u""},
};

// Returned for CSIDL_PROGRAM_FILES and also written as the ProgramFilesDir value.
constexpr std::u16string_view kProgramFiles = u"C:\\Program Files";

// The parent of every profile tried by UserProfileFolder and of the plain fallback profile path.
constexpr std::u16string_view kUsers = u"C:\\Users";
// Names of the user's tried before giving up: each one passed over is a
// name another user took first.
constexpr int kProfileNames = 16;

// Uses the system user name unless it is empty, ".", "..", or contains a character from the set.
// Any of those becomes "Default"; for example "a/b" gives "Default".
std::u16string ProfileName() {
  std::u16string user = system::UserName();
  // A name Windows would refuse as a folder keeps no profile of its own.
  if (user.empty() || user.find_first_of(u"\\/:*?\"<>|") != user.npos || user == u"." || user == u"..") {
    user = u"Default";
  }
  return user;
}

// The user's own profile; the plain name when the user can have none, so
// that the folders below it are refused where they are used.
std::u16string Profile() { return UserProfileFolder().value_or(std::u16string(kUsers) + u"\\" + ProfileName()); }

// Appends the Start Menu folder to a root: "C:\ProgramData" gives
// "C:\ProgramData\Microsoft\Windows\Start Menu".
std::u16string StartMenu(std::u16string_view root) {
  return std::u16string(root) + u"\\Microsoft\\Windows\\Start Menu";
}

// The result is whether the folder exists afterwards, not what create_directories returned,
// because that returns false for a folder that already exists. The error_code overloads keep
// filesystem errors from throwing.
bool MakeFolder(const std::u16string& windowsPath) {
  const auto host = sysroot::HostPath(windowsPath);
  std::error_code error;
  if (!host) return false;
  fs::create_directories(*host, error);
  return fs::is_directory(*host, error);
}

// Writes only the kFolders entries of the given hive and stops at the first failing status. A
// failed Create writes nothing and returns its status. The dereference of FolderPath relies on
// every kFolders entry having a case there.
LONG WriteValues(HKEY root, Hive hive) {
  registry::RegKey key;
  LONG status = key.Create(root, kShellFoldersKey, KEY_READ | KEY_WRITE);
  for (const auto& folder : kFolders) {
    if (status != ERROR_SUCCESS) break;
    if (folder.hive != hive) continue;
    status = registry::SetString(key.Get(), folder.valueName, *FolderPath(folder.csidl));
  }
  return status;
}

// The sysroot this process last published: once per root, so a process
// that switches roots (a test) publishes in each.
fs::path& PublishedRoot() {
  // Set only after PublishShellFolders succeeds, so a failed publish is tried again on the next
  // call.
  static fs::path root;
  return root;
}
// Guards PublishedRoot, so concurrent first calls publish in a root only once.
std::mutex& PublishedMutex() {
  static std::mutex mutex;
  return mutex;
}

void EnsurePublished() {
  const std::lock_guard lock(PublishedMutex());
  if (PublishedRoot() == sysroot::Root()) return;
  if (PublishShellFolders()) PublishedRoot() = sysroot::Root();
}

}  // namespace

// Tries the name, then "name.1" up to "name.15", 16 in all. mkdir with 0700 makes a missing
// folder, and EEXIST is accepted. lstat does not follow links, so a link, a non-folder or a folder
// owned by another uid is passed over. No host path, or any other mkdir error, gives nullopt at
// once.
std::optional<std::u16string> UserProfileFolder() {
  const std::u16string name = ProfileName();
  for (int attempt = 0; attempt < kProfileNames; ++attempt) {
    std::u16string folder = std::u16string(kUsers) + u"\\" + name;
    if (attempt > 0) folder += u"." + text::Widen(std::to_string(attempt));
    const auto host = sysroot::HostPath(folder);
    if (!host) return std::nullopt;
    if (::mkdir(host->c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat info {};
    if (::lstat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) return folder;
  }
  return std::nullopt;
}

// Goes through UserProfileFolder rather than Profile, so a user who can have no profile gets
// nullopt instead of a path under the plain name.
std::optional<std::u16string> UserDocumentsFolder() {
  const auto profile = UserProfileFolder();
  if (!profile) return std::nullopt;
  std::u16string documents = *profile + u"\\Documents";
  if (!MakeFolder(documents)) return std::nullopt;
  return documents;
}

std::optional<std::u16string> FolderPath(int csidl) {
  // The user's profile is looked up (and made) only for its own folders.
  const auto appData = [] { return Profile() + u"\\AppData\\Roaming"; };
  const std::u16string programData = u"C:\\ProgramData";
  // The create flag is masked off, so CSIDL_PERSONAL with CSIDL_FLAG_CREATE still matches its
  // case.
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP:
    // Both CSIDLs share the one Desktop folder in the profile.
    case CSIDL_DESKTOPDIRECTORY: return Profile() + u"\\Desktop";
    case CSIDL_PERSONAL: return Profile() + u"\\Documents";
    case CSIDL_APPDATA: return appData();
    case CSIDL_LOCAL_APPDATA: return Profile() + u"\\AppData\\Local";
    case CSIDL_STARTMENU: return StartMenu(appData());
    case CSIDL_PROGRAMS: return StartMenu(appData()) + u"\\Programs";
    case CSIDL_STARTUP: return StartMenu(appData()) + u"\\Programs\\Startup";
    case CSIDL_COMMON_APPDATA: return programData;
    case CSIDL_COMMON_STARTMENU: return StartMenu(programData);
    case CSIDL_COMMON_PROGRAMS: return StartMenu(programData) + u"\\Programs";
    case CSIDL_COMMON_STARTUP: return StartMenu(programData) + u"\\Programs\\Startup";
    case CSIDL_COMMON_DESKTOPDIRECTORY: return std::u16string(u"C:\\Users\\Public\\Desktop");
    case CSIDL_COMMON_DOCUMENTS: return std::u16string(u"C:\\Users\\Public\\Documents");
    case CSIDL_FONTS: return sysroot::WindowsDirectory() + u"\\Fonts";
    case CSIDL_WINDOWS: return sysroot::WindowsDirectory();
    case CSIDL_SYSTEM: return sysroot::SystemDirectory();
    case CSIDL_PROGRAM_FILES: return std::u16string(kProgramFiles);
    case CSIDL_PROGRAM_FILESX86: return std::u16string(u"C:\\Program Files (x86)");
    default: return std::nullopt;
  }
}

// Results from MakeFolder are ignored, so only registry failures return false. HKCU is written
// before HKLM, and the first failure stops the rest.
bool PublishShellFolders() {
  for (const auto& folder : kFolders) MakeFolder(*FolderPath(folder.csidl));
  if (WriteValues(HKEY_CURRENT_USER, Hive::kUser) != ERROR_SUCCESS) return false;
  if (WriteValues(HKEY_LOCAL_MACHINE, Hive::kMachine) != ERROR_SUCCESS) return false;
  registry::RegKey currentVersion;
  return currentVersion.Create(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ | KEY_WRITE) == ERROR_SUCCESS &&
         registry::SetString(currentVersion.Get(), u"ProgramFilesDir", kProgramFiles) == ERROR_SUCCESS;
}

}  // namespace zk::shell

// path is cleared first, so every failure after the null check leaves an empty string. An unknown
// CSIDL is rejected before anything is published.
HRESULT SHGetFolderPathW(HWND__*, int csidl, void*, DWORD, WCHAR* path) {
  if (path == nullptr) return E_INVALIDARG;
  path[0] = u'\0';
  const auto folder = zk::shell::FolderPath(csidl);
  if (!folder) return E_INVALIDARG;
  zk::shell::EnsurePublished();
  const auto host = zk::sysroot::HostPath(*folder);
  std::error_code error;
  if (!host) return E_FAIL;
  if (!std::filesystem::is_directory(*host, error)) {
    // Without CSIDL_FLAG_CREATE a missing folder gives E_FAIL. With it, the folder is created and
    // checked again.
    if ((csidl & CSIDL_FLAG_CREATE) == 0) return E_FAIL;
    std::filesystem::create_directories(*host, error);
    if (!std::filesystem::is_directory(*host, error)) return E_FAIL;
  }
  // A profile path past MAX_PATH is refused, never cut.
  if (folder->size() + 1 > MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  // Copying happens only after the length check, so a folder of MAX_PATH minus one characters
  // still fits with its terminator.
  folder->copy(path, folder->size());
  path[folder->size()] = u'\0';
  return S_OK;
}

// create becomes CSIDL_FLAG_CREATE. S_OK gives TRUE and any other HRESULT gives FALSE.
BOOL SHGetSpecialFolderPathW(HWND__* owner, WCHAR* path, int csidl, BOOL create) {
  return SHGetFolderPathW(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path) == S_OK
             ? TRUE
             : FALSE;
}
