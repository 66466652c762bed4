// The runtime library's exports: the plain-named Rtou calls (C linkage) and
// the Cou helpers (C++ linkage, exported under their decorated names).
#pragma once

#include "platform/registry/registry.h"
#include "platform/sync/handle.h"
#include "platform/win32/types.h"
#include "platform/windows/window_types.h"
#include "portmon/runtime/message_header.h"
#include "portmon/runtime/window_block.h"

#include <cstdint>

struct OU_TLS_STRUCT_tag {
  DWORD code;
};
struct OU_REFCOUNT_ALLOC_tag;
struct OU_PIPE_LISTENER_INFO_tag;
struct OU_PIPE_CLINENT_INFO_tag;

// Message callback of a server: its result, if any, is ignored.
using RtouMessageCallback = void (*)(HANDLE server, HANDLE message, void* userData, const BYTE* payload,
                                     DWORD payloadLength);
// Request callback of a pipe listener: non-zero with the reply written, 0 to
// end the connection.
using CouPipeRequestCallback = int (*)(OU_PIPE_CLINENT_INFO_tag* connection, BYTE* request, DWORD requestLength,
                                       BYTE* reply, DWORD replyCapacity, DWORD* replyLength, void* context,
                                       HANDLE stopEvent);

// The block a window callback receives: wParam is its size, lParam its
// address; see portmon/runtime/window_block.h.

#define ZK_RT_EXPORT __attribute__((visibility("default")))

extern "C" {
ZK_RT_EXPORT DWORD RtouGetLastError();
ZK_RT_EXPORT DWORD RtouGetCoreVersion();

ZK_RT_EXPORT HANDLE RtouInitServerW(const WCHAR* serverName);
ZK_RT_EXPORT HANDLE RtouInitServerA(const char* serverName);
ZK_RT_EXPORT BOOL RtouSetMessageCallback(HANDLE server, RtouMessageCallback callback, void* userData);
ZK_RT_EXPORT BOOL RtouSetWindowCallback(HANDLE server, HWND window, UINT messageId);
ZK_RT_EXPORT BOOL RtouResponseMessage(HANDLE server, HANDLE message, const void* data, DWORD length);
ZK_RT_EXPORT BOOL RtouCloseMessage(HANDLE server, HANDLE message);
// Who sent a delivered message, as the manager service saw it on its pipe
// (the kernel's word, never the sender's): its process and user ids.
// 0x1001 bad server, 0x1009 bad message, 0x2002 an output missing.
ZK_RT_EXPORT BOOL RtouGetMessageSender(HANDLE server, HANDLE message, DWORD* processId, DWORD* userId);
ZK_RT_EXPORT BOOL RtouCloseServer(HANDLE server);

ZK_RT_EXPORT HANDLE RtouOpenSessionByAddrW(const WCHAR* serverName, DWORD flags, const WCHAR* host, const WCHAR* user);
ZK_RT_EXPORT HANDLE RtouOpenSessionByAddrA(const char* serverName, DWORD flags, const char* host, const char* user);
ZK_RT_EXPORT HANDLE RtouOpenSessionW(const WCHAR* serverName, DWORD flags, const WCHAR* printerName, DWORD jobId);
ZK_RT_EXPORT HANDLE RtouOpenSessionA(const char* serverName, DWORD flags, const char* printerName, DWORD jobId);
ZK_RT_EXPORT BOOL RtouSendMessage(HANDLE session, const void* data, DWORD length, void* reply, DWORD replyCapacity,
                     DWORD* replyLength);
ZK_RT_EXPORT BOOL RtouPostMessage(HANDLE session, const void* data, DWORD length);
ZK_RT_EXPORT BOOL RtouSetTimeout(HANDLE session, DWORD milliseconds);
ZK_RT_EXPORT BOOL RtouCloseSession(HANDLE session);

}

// Initialisation and errors.
ZK_RT_EXPORT BOOL CouInitLibrary();
ZK_RT_EXPORT void CouSetLastError(DWORD code);
ZK_RT_EXPORT OU_TLS_STRUCT_tag* CouGetTlsStruct();
ZK_RT_EXPORT void CouFreeTlsThread();

// Reference-counted heap.
ZK_RT_EXPORT OU_REFCOUNT_ALLOC_tag* CouRefCountHeapInit();
ZK_RT_EXPORT void* CouRefCountHeapAlloc(OU_REFCOUNT_ALLOC_tag* heap, DWORD size);
ZK_RT_EXPORT BOOL CouRefCountHeapAddRef(OU_REFCOUNT_ALLOC_tag* heap, void* block);
ZK_RT_EXPORT BOOL CouRefCountHeapFree(OU_REFCOUNT_ALLOC_tag* heap, void* block);
ZK_RT_EXPORT BOOL CouRefCountHeapDestroy(OU_REFCOUNT_ALLOC_tag* heap);

// Logging hooks: the library writes no log.
ZK_RT_EXPORT void CouOutputLog(const WCHAR* format, ...);
ZK_RT_EXPORT void CouOutputLogError(const WCHAR* format, ...);
ZK_RT_EXPORT void CouOutputWinLog(const WCHAR* format, ...);
ZK_RT_EXPORT void CouAssert(std::int64_t value, const WCHAR* text1, const WCHAR* text2, int number);

// Helpers.
ZK_RT_EXPORT BOOL CouGetModuleName(WCHAR* out, DWORD capacity);
ZK_RT_EXPORT BOOL CouGetModuleDir(WCHAR* out, DWORD capacity);
ZK_RT_EXPORT WCHAR* CouA2W(const char* text);
ZK_RT_EXPORT char* CouW2A(const WCHAR* text);
ZK_RT_EXPORT DWORD CouGetOsVersion();
ZK_RT_EXPORT HANDLE CouCreatePublicAccessibleEvent(BOOL manualReset, BOOL initialState, const WCHAR* name);
ZK_RT_EXPORT BOOL CouGetReigistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD* out);
ZK_RT_EXPORT BOOL CouSetReigistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD value);
ZK_RT_EXPORT BOOL CouIsLocalComputer(const WCHAR* name);
ZK_RT_EXPORT DWORD CouWaitForMultipleObjects(DWORD count, HANDLE const* handles, BOOL waitAll, DWORD milliseconds);

// Message headers.
ZK_RT_EXPORT void CouInitMsgHeader(OU_MSG_HEADER_tag* header);
ZK_RT_EXPORT void CouInitMsgResponseHeader(OU_SERVER_REGISTER_RESPONSE_tag* header);
ZK_RT_EXPORT BOOL CouCheckMsgHeader(OU_MSG_HEADER_tag* header);
ZK_RT_EXPORT BOOL CouCheckMsgResponseHeader(OU_SERVER_REGISTER_RESPONSE_tag* header);

// Pipe listener and client.
ZK_RT_EXPORT OU_PIPE_LISTENER_INFO_tag* CouPipeListenerInit(const WCHAR* pipePath, DWORD bufferSize, DWORD instances,
                                               DWORD workers, DWORD defaultTimeout, HANDLE stopEvent,
                                               CouPipeRequestCallback callback, void* context);
ZK_RT_EXPORT BOOL CouPipeListenerWaitProc(OU_PIPE_LISTENER_INFO_tag* listener);
ZK_RT_EXPORT BOOL CouPipeListenerDestroy(OU_PIPE_LISTENER_INFO_tag* listener, DWORD milliseconds);
ZK_RT_EXPORT HANDLE CouConnectToServer(const WCHAR* host, const WCHAR* pipeName);
ZK_RT_EXPORT BOOL CouSendData(HANDLE pipe, BYTE* data, DWORD length);
ZK_RT_EXPORT BOOL CouRecvData(HANDLE pipe, BYTE* buffer, DWORD length, DWORD* received);
ZK_RT_EXPORT DWORD CouCallServerProcEx(DWORD argument);
ZK_RT_EXPORT DWORD CouServerProcEx(DWORD argument);
