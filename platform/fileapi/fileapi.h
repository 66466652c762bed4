// The disk-file calls with the system's semantics where setup and install
// code depends on them: sharing modes that hold across every process of the
// sysroot (a file open without sharing refuses deletion and overwriting with
// ERROR_SHARING_VIOLATION), the read-only attribute (kept as the host file's
// missing write bits, and honoured even for root), copies that may refuse an
// existing target, and moves that may wait for the next restart
// ("PendingFileRenameOperations", carried out by the restart tool).
//
// Paths are Windows paths of the sysroot (zk::sysroot::HostPath). The calls
// live in their own library (zkfileapi), apart from what the spooler and the
// services load. Pipe paths and pipe handles pass through to the pipe
// stand-in (platform/pipe), so one CreateFileW/ReadFile/WriteFile serves both.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/access_rights.h"
#include "platform/win32/errors.h"
#include "platform/win32/file_dispositions.h"
#include "platform/win32/large_integer.h"
#include "platform/win32/limits.h"
#include "platform/win32/types.h"

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Specific rights of a file handle (the generic ones map onto them).
inline constexpr ACCESS_MASK FILE_READ_DATA = 0x0001;
inline constexpr ACCESS_MASK FILE_WRITE_DATA = 0x0002;
inline constexpr ACCESS_MASK FILE_APPEND_DATA = 0x0004;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};

// Opens or creates a disk file (a folder, a FIFO or any other file that is no
// disk file is ERROR_ACCESS_DENIED, without waiting). The
// access (GENERIC_READ, GENERIC_WRITE, DELETE, GENERIC_ALL or the specific
// rights) must be allowed by the sharing of every handle already open on
// the file, in any process of the sysroot, and this handle's sharing must
// allow theirs; otherwise ERROR_SHARING_VIOLATION and nothing is changed
// (CREATE_ALWAYS and TRUNCATE_EXISTING truncate only once that is settled).
// A read-only file refuses write or delete access with ERROR_ACCESS_DENIED.
// CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with the last
// error ERROR_ALREADY_EXISTS; CREATE_NEW fails with ERROR_FILE_EXISTS.
// A new file with FILE_ATTRIBUTE_READONLY becomes read-only. The security
// attributes, other flags and the template are not used.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Disk files: synchronous, the overlapped record is not used.
BOOL ReadFile(HANDLE file, void* buffer, DWORD length, DWORD* read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD length, DWORD* written, OVERLAPPED* overlapped);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// The sysroot keeps a file's last-access and last-write times (the creation
// time reads as the last status change and is not set). Setting needs write
// access; a null time is left as it is.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);

// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND for what is missing,
// ERROR_ACCESS_DENIED for a read-only file or a folder,
// ERROR_SHARING_VIOLATION while a handle without FILE_SHARE_DELETE is open.
BOOL DeleteFileW(const WCHAR* path);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file, ERROR_FILE_NOT_FOUND.
BOOL RemoveDirectoryW(const WCHAR* path);
// ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectoryW(const WCHAR* path, SECURITY_ATTRIBUTES* security);

// Copies the bytes and the read-only attribute. With `failIfExists` an
// existing target is ERROR_FILE_EXISTS; a read-only target is
// ERROR_ACCESS_DENIED; a source open without FILE_SHARE_READ or a target
// open by anyone is ERROR_SHARING_VIOLATION.
BOOL CopyFileW(const WCHAR* existing, const WCHAR* target, BOOL failIfExists);

// Now: renames (a missing or null target is ERROR_INVALID_PARAMETER);
// an existing target needs MOVEFILE_REPLACE_EXISTING (else
// ERROR_ALREADY_EXISTS) and must not be read-only or open; across file
// systems only with MOVEFILE_COPY_ALLOWED (else ERROR_NOT_SAME_DEVICE).
// With MOVEFILE_DELAY_UNTIL_REBOOT: nothing is touched now; the pair is
// appended to "PendingFileRenameOperations" (a null or empty target deletes
// the file then; MOVEFILE_REPLACE_EXISTING lets it replace an existing
// target). Both paths must map into the sysroot (ERROR_PATH_NOT_FOUND).
BOOL MoveFileExW(const WCHAR* existing, const WCHAR* target, DWORD flags);

// READONLY and DIRECTORY are what the sysroot keeps: a file is READONLY or
// NORMAL, a folder DIRECTORY (plus READONLY). INVALID_FILE_ATTRIBUTES with
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND.
DWORD GetFileAttributesW(const WCHAR* path);
// Sets or clears READONLY; the other attributes are accepted and not kept.
BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes);

// Unique 0: creates a new empty file <folder>\<prefix, at most 3
// characters><hex number>.TMP and answers its number; otherwise only forms
// the name with `unique`. `buffer` holds MAX_PATH characters; a name that
// would not fit fails with ERROR_BUFFER_OVERFLOW rather than being cut.
// 0 with the last error on failure (ERROR_DIRECTORY for a missing folder).
UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique, WCHAR* buffer);

// The sysroot keeps no 8.3 names: the short path of an existing file is its
// path as given. Win32 buffer rules (the length without the terminator, or
// the size needed when the buffer is short).
DWORD GetShortPathNameW(const WCHAR* path, WCHAR* buffer, DWORD size);

// C:\Windows and C:\Windows\System32, with the Win32 buffer rules.
UINT GetWindowsDirectoryW(WCHAR* buffer, UINT size);
UINT GetSystemDirectoryW(WCHAR* buffer, UINT size);

// The entries of one folder whose names match the last component's pattern
// ('*' any run, '?' one character, case ignored; "*.*" is "*"), "." and
// ".." first when they match, then the others in the order of their names.
// No match: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (a missing
// folder: ERROR_PATH_NOT_FOUND); past the last: ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);
