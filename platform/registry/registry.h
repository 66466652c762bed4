// The registry calls, shaped as the system's code makes them. Parameters
// that are always reserved or null in practice are left out; everything else
// keeps its Win32 meaning and result codes. Names of keys and values compare
// without regard to case and keep the case they were created with. The
// hives live in files under <sysroot>/registry and are shared safely by
// every process of the sysroot.
#pragma once

#include "platform/win32/access_rights.h"
#include "platform/win32/types.h"

// An open key. An opaque token, never a pointer to anything: a closed handle
// fails with ERROR_INVALID_HANDLE (tokens are never handed out twice).
struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = ACCESS_MASK;

// The hives. HKEY_CLASSES_ROOT and HKEY_USERS are not kept: they fail with
// ERROR_INVALID_HANDLE.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(ULONG_PTR{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(ULONG_PTR{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(ULONG_PTR{0x80000002u});

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

// Access rights of a key handle (the standard and generic rights are in
// access_rights.h). A handle allows only what it was opened for:
// KEY_QUERY_VALUE to read values and the key's counts, KEY_SET_VALUE to
// write and delete values, KEY_ENUMERATE_SUB_KEYS to list subkeys; opening
// and creating subkeys is not limited by the parent handle's rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ =
    STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
inline constexpr REGSAM KEY_WRITE = STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | KEY_QUERY_VALUE |
                                         KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                         KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK;
static_assert(KEY_READ == 0x20019 && KEY_WRITE == 0x20006 && KEY_ALL_ACCESS == 0xF003F);

// RegCreateKeyExW options (volatile keys are kept like the others: the
// sysroot never reboots) and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key name component and value name, in characters.
inline constexpr DWORD REG_MAX_KEY_NAME = 255;
inline constexpr DWORD REG_MAX_VALUE_NAME = 16383;

// Opens or creates `subKey` (components separated by '\', created as
// needed; "" opens `key` again). ERROR_BAD_PATHNAME for a leading '\' or an
// empty component, ERROR_INVALID_PARAMETER for a null `subKey` or `result`
// or a component over REG_MAX_KEY_NAME. `disposition` may be null.
LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD options, REGSAM access, HKEY* result,
                     DWORD* disposition);

// Opens `subKey` (null or "" opens `key` again). ERROR_FILE_NOT_FOUND when
// it does not exist.
LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD options, REGSAM access, HKEY* result);

// Null name: the key's default value. Null `data`: only the type and size
// are returned. Too small a buffer: ERROR_MORE_DATA, *dataSize the size
// needed. Data come back exactly as stored (a string without its
// terminator stays so).
LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD* type, BYTE* data, DWORD* dataSize);

// Stores `dataSize` bytes exactly as given, any type. ERROR_NOACCESS for
// null `data` with a size, ERROR_INVALID_PARAMETER for a name over
// REG_MAX_VALUE_NAME.
LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD type, const BYTE* data, DWORD dataSize);

// Subkeys come in the order of their names compared without case, values
// in the order they were created; ERROR_NO_MORE_ITEMS past the last.
// *nameLength: in, the buffer's size in characters with the terminator;
// out, the name's length without it. A name that does not fit gives
// ERROR_MORE_DATA and *nameLength the length it has.
LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength);
LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* type, BYTE* data,
                   DWORD* dataSize);

LONG RegDeleteValueW(HKEY key, const WCHAR* valueName);

// Deletes a key without subkeys ("" deletes `key` itself); ERROR_ACCESS_DENIED
// for a key that has subkeys or for a hive's root.
LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey);

// Deletes `subKey` with everything below it; a null `subKey` empties `key`
// (its values and subkeys) and keeps it. `key` needs DELETE,
// KEY_ENUMERATE_SUB_KEYS and KEY_QUERY_VALUE.
LONG RegDeleteTreeW(HKEY key, const WCHAR* subKey);

LONG RegCloseKey(HKEY key);

// Counts, and the longest subkey name and value name (characters, without
// terminator) and value data (bytes). Any pointer may be null.
LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength);
