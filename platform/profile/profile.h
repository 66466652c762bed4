// The profile (INI file) calls, shaped as the system's code makes them, in
// their UTF-16 and ANSI forms.
//
// A file name without a folder names a file in the Windows folder; other
// names are Windows paths of the sysroot. Section and key names compare
// without regard to case and the first of repeated names wins; values come
// back trimmed of blanks, without one pair of enclosing quotes; lines
// starting with ';' are comments. A file is read as UTF-16LE or UTF-8 when
// it starts with their byte-order mark, otherwise as UTF-8 when it is valid
// UTF-8 and else in the ANSI code page; a new file is written in the ANSI
// code page (UTF-16LE once it holds text the code page cannot carry).
#pragma once

#include "platform/win32/types.h"

// Copies the value of `key` in `section` into `buffer` (at most size − 1
// units and a NUL; longer values are cut) and answers the units copied.
// A missing file, section or key gives `defaultValue` (null = "") with its
// trailing blanks trimmed. A null `section` lists the section names, a null
// `key` the section's key names: each name NUL-terminated and the list ended
// by one more NUL; a list that does not fit is cut to size − 2 units, ended
// by two NULs, and size − 2 is answered.
DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer,
                               DWORD size, const WCHAR* fileName);
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName);

// The decimal number, with an optional sign, that the value starts with; a
// value that starts with no number reads as 0, a missing key as
// `defaultValue`. Numbers beyond the int32 range read as its bound.
UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, INT defaultValue, const WCHAR* fileName);
UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue, const char* fileName);

// Sets `key` to `value` (written as "key=value"), creating the file and the
// section as needed. A null `value` deletes the key, a null `key` the whole
// section; all three null forgets the cached files. FALSE with the last
// error when the file cannot be read or written.
BOOL WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName);
