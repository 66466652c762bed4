// RtouErrorCode: the runtime's per-thread result codes, also carried in the
// result field of every pipe answer. One list for the library, the manager
// service and their callers.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

namespace zk::rt {

inline constexpr DWORD kOk = 0x0000;
inline constexpr DWORD kFailed = 0xFFFF;
inline constexpr DWORD kInvalidHandle = 0x1001;
inline constexpr DWORD kOutOfMemory = 0x1002;
inline constexpr DWORD kOpenPrinterFailed = 0x1003;
inline constexpr DWORD kJobInfoFailed = 0x1004;
inline constexpr DWORD kUserNameFailed = 0x1005;
inline constexpr DWORD kEventOrThreadFailed = 0x1006;
inline constexpr DWORD kNoThreadStorage = 0x1007;
inline constexpr DWORD kSystemCallFailed = 0x1008;
inline constexpr DWORD kInvalidMessage = 0x1009;
inline constexpr DWORD kBadServerName = 0x2001;
inline constexpr DWORD kNullArgument = 0x2002;
inline constexpr DWORD kBadLength = 0x2003;
inline constexpr DWORD kBadReply = 0x2004;
inline constexpr DWORD kBadReplyCapacity = 0x2005;
inline constexpr DWORD kNullReplyLength = 0x2006;
inline constexpr DWORD kConnectFailed = 0x3001;
inline constexpr DWORD kCloseFailed = 0x3002;
inline constexpr DWORD kWriteFailed = 0x3003;
inline constexpr DWORD kReadFailed = 0x3004;
inline constexpr DWORD kBadAnswer = 0x3005;
inline constexpr DWORD kNoReplyExpected = 0x3006;
inline constexpr DWORD kBadUnregisterAnswer = 0x3007;
inline constexpr DWORD kBadHeader = 0x3008;
inline constexpr DWORD kTimedOut = 0x4002;
inline constexpr DWORD kNoCallback = 0x4004;
inline constexpr DWORD kAnswerPreset = 0x4006;
inline constexpr DWORD kServerStopping = 0x4007;
inline constexpr DWORD kPrinterNotFound = 0x7001;
inline constexpr DWORD kNotSupported = 0x7008;
inline constexpr DWORD kUnknownNotifyClient = 0x7009;
inline constexpr DWORD kNoNotifyEvent = 0x700A;

// The manager service's own answers.
// No live registration of the server name, or the registered server could
// not be reached or did not answer within the service's bound.
inline constexpr DWORD kNotDelivered = 0x4010;
// An unregistration for a name that the sender has not registered.
inline constexpr DWORD kNotRegistrant = 0x4011;
// A message that names another user's server from a sender who is neither
// that user nor root: the system's own refusal.
inline constexpr DWORD kAccessDenied = ERROR_ACCESS_DENIED;

inline constexpr DWORD kCoreVersion = 0x8010;
inline constexpr DWORD kServerProcResult = 5678;

}  // namespace zk::rt
