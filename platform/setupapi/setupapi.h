// The device-installation calls (SetupAPI), shaped as the setup code calls
// them, over the sysroot's device database (platform/devices) and its driver
// store (C:\Windows\Inf\oemNN.inf with its precompiled oemNN.pnf).
//
// They live in their own library, "SETUPAPI.DLL" (libsetupapi.so), which
// setup programs link or load by name; nothing the spooler or a service
// loads depends on it. Results and last errors are Win32's.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/errors.h"
#include "platform/win32/guid.h"
#include "platform/win32/types.h"

struct HWND__;

// A device information list: a snapshot of the device nodes that matched
// when it was built. An opaque token; INVALID_HANDLE_VALUE on failure.
using HDEVINFO = void*;

struct SP_DEVINFO_DATA {
  DWORD cbSize;  // sizeof(SP_DEVINFO_DATA), set by the caller
  GUID ClassGuid;
  DWORD DevInst;  // the node's place in the list, as the list knows it
  ULONG_PTR Reserved;
};

// SetupDiGetClassDevsW flags.
inline constexpr DWORD DIGCF_DEFAULT = 0x01;
inline constexpr DWORD DIGCF_PRESENT = 0x02;
inline constexpr DWORD DIGCF_ALLCLASSES = 0x04;
inline constexpr DWORD DIGCF_PROFILE = 0x08;
inline constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;

// Device registry properties.
inline constexpr DWORD SPDRP_DEVICEDESC = 0x00;
inline constexpr DWORD SPDRP_HARDWAREID = 0x01;
inline constexpr DWORD SPDRP_COMPATIBLEIDS = 0x02;
inline constexpr DWORD SPDRP_SERVICE = 0x04;
inline constexpr DWORD SPDRP_CLASS = 0x07;
inline constexpr DWORD SPDRP_CLASSGUID = 0x08;
inline constexpr DWORD SPDRP_DRIVER = 0x09;
inline constexpr DWORD SPDRP_MFG = 0x0B;
inline constexpr DWORD SPDRP_FRIENDLYNAME = 0x0C;

// SetupUninstallOEMInfW flags.
inline constexpr DWORD SUOI_FORCEDELETE = 0x1;

// SetupCopyOEMInfW.
inline constexpr DWORD SPOST_NONE = 0;
inline constexpr DWORD SPOST_PATH = 1;
inline constexpr DWORD SP_COPY_NOOVERWRITE = 0x0008;
inline constexpr DWORD SP_COPY_OEMINF_CATALOG_ONLY = 0x00040000;

// The USB device interface class, which every node of the USB enumerator
// exposes: {A5DCBF10-6530-11D2-901F-00C04FB951ED}.
inline constexpr GUID GUID_DEVINTERFACE_USB_DEVICE = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

extern "C" {

// The nodes of setup class `classGuid` (null with DIGCF_ALLCLASSES: every
// class), or with DIGCF_DEVICEINTERFACE those exposing interface class
// `classGuid`; only the connected ones with DIGCF_PRESENT. `enumerator`
// (e.g. "USB") narrows the list to the nodes of that enumerator. The parent
// window is not used. ERROR_INVALID_PARAMETER for a null class without
// DIGCF_ALLCLASSES.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const WCHAR* enumerator, HWND__* parent, DWORD flags);

// The list's node at `index`, in the order of their instance ids;
// ERROR_NO_MORE_ITEMS past the last, ERROR_INVALID_USER_BUFFER when
// data->cbSize is not sizeof(SP_DEVINFO_DATA).
BOOL SetupDiEnumDeviceInfo(HDEVINFO list, DWORD index, SP_DEVINFO_DATA* data);

// One property, read from the database when called. REG_SZ properties come
// with their terminator, REG_MULTI_SZ with both. A property the node lacks:
// ERROR_INVALID_DATA. A buffer too small (or null with size 0):
// ERROR_INSUFFICIENT_BUFFER and *requiredSize the size in bytes.
// `type` and `requiredSize` may be null.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO list, SP_DEVINFO_DATA* data, DWORD property, DWORD* type,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize);

// Removes the node from the database (present or not); a connected device
// comes back when it is next plugged in. ERROR_NO_SUCH_DEVINST when the node
// is already gone.
BOOL SetupDiRemoveDevice(HDEVINFO list, SP_DEVINFO_DATA* data);

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO list);

// Copies an INF into the driver store as the next free oemNN.inf with its
// oemNN.pnf; an INF whose bytes equal a stored one reuses that name (with
// SP_COPY_NOOVERWRITE that is ERROR_FILE_EXISTS, the name still returned).
// Media location and type and the other copy styles are not used. The
// stored INF's full path goes to `destination` (size in characters, with
// the terminator), and `fileNamePart`, when given, points at its bare name
// there. A path that does not fit: ERROR_INSUFFICIENT_BUFFER with
// *requiredSize, nothing written; `destination` may be null to ask the size.
BOOL SetupCopyOEMInfW(const WCHAR* sourceInf, const WCHAR* mediaLocation, DWORD mediaType, DWORD copyStyle,
                      WCHAR* destination, DWORD destinationSize, DWORD* requiredSize, WCHAR** fileNamePart);

// Removes oemNN.inf and its .pnf from the driver store. `infFileName` is a
// bare name in the Inf folder (ERROR_INVALID_PARAMETER for anything with a
// folder part). While a node of the database is bound to it:
// ERROR_INF_IN_USE_BY_DEVICES unless SUOI_FORCEDELETE. ERROR_FILE_NOT_FOUND
// for an INF the store does not hold.
BOOL SetupUninstallOEMInfW(const WCHAR* infFileName, DWORD flags, void* reserved);

}  // extern "C"

// The type of SetupUninstallOEMInfW for callers that resolve it at run time.
using SetupUninstallOEMInfWProc = BOOL (*)(const WCHAR*, DWORD, void*);
