// The shell's special folders, laid out in the sysroot as a Windows machine
// lays them out: the user's profile C:\Users\<user> (Desktop, Documents,
// AppData\Roaming and its Start Menu), the machine's C:\ProgramData (the
// common Start Menu) and C:\Users\Public. The folders and the registry's
// "Shell Folders" values that older programs read instead of calling the
// shell are made on first use. For setup and install programs only, but for
// the user's own profile and Documents, which any program may ask for.
#pragma once

#include "platform/win32/hresult.h"
#include "platform/win32/types.h"

#include <optional>
#include <string>
#include <string_view>

struct HWND__;

inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_STARTUP = 0x0007;
inline constexpr int CSIDL_STARTMENU = 0x000B;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_FONTS = 0x0014;
inline constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
inline constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
inline constexpr int CSIDL_COMMON_STARTUP = 0x0018;
inline constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_SYSTEM = 0x0025;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_PROGRAM_FILESX86 = 0x002A;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
// Or-ed into a CSIDL: create the folder when it is missing.
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The folder's path (MAX_PATH characters with the terminator) into `path`.
// E_INVALIDARG for a CSIDL the sysroot does not keep or a null `path`;
// E_FAIL when the folder is missing (created first with CSIDL_FLAG_CREATE).
// The window, token and flags are not used.
HRESULT SHGetFolderPathW(HWND__* owner, int csidl, void* token, DWORD flags, WCHAR* path);
// The same as TRUE/FALSE; `create` stands for CSIDL_FLAG_CREATE.
BOOL SHGetSpecialFolderPathW(HWND__* owner, WCHAR* path, int csidl, BOOL create);

namespace zk::shell {

// HKCU/HKLM Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders.
inline constexpr std::u16string_view kShellFoldersKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr std::u16string_view kCurrentVersionKey = u"Software\\Microsoft\\Windows\\CurrentVersion";

// The user's own profile folder, C:\Users\<user>, made private to the user
// (0700) when missing, inside C:\Users, which root's set-up opens to every
// user as /tmp is. A name another user took first (a folder or link not the
// user's own) is passed over for "<user>.1", "<user>.2" ... nullopt when the
// user can have none.
std::optional<std::u16string> UserProfileFolder();

// The user's Documents in that profile, made when missing; nullopt when it
// cannot be. Touches no registry value, so any program may ask.
std::optional<std::u16string> UserDocumentsFolder();

// The Windows path of a CSIDL's folder (flags stripped); nullopt for one the
// sysroot does not keep.
std::optional<std::u16string> FolderPath(int csidl);

// Makes every folder and writes the "Shell Folders" values (and
// "ProgramFilesDir"). False when the registry refuses.
bool PublishShellFolders();

}  // namespace zk::shell
