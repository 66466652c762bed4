// Socket error numbers as the Windows socket library reports them. Every
// socket failure of the stand-in is mapped from errno once, here.
#pragma once

#include <cstdint>

namespace zk::net {

using SocketErrorCode = std::int32_t;

// Only zero means done; every other constant here is a failure, so callers test against kWsaOk.
inline constexpr SocketErrorCode kWsaOk = 0;
inline constexpr SocketErrorCode WSAEINTR = 10004;
inline constexpr SocketErrorCode WSAEBADF = 10009;
// EPERM is folded into this as well.
inline constexpr SocketErrorCode WSAEACCES = 10013;
inline constexpr SocketErrorCode WSAEFAULT = 10014;
// Also what WsaErrorFromErrno gives for any errno without a counterpart.
inline constexpr SocketErrorCode WSAEINVAL = 10022;
// Both EMFILE and ENFILE map here.
inline constexpr SocketErrorCode WSAEMFILE = 10024;
// WsaErrorFromErrno gives this for EAGAIN; ReceiveSome and ReceiveDatagram report it when nothing
// has arrived.
inline constexpr SocketErrorCode WSAEWOULDBLOCK = 10035;
inline constexpr SocketErrorCode WSAEINPROGRESS = 10036;
inline constexpr SocketErrorCode WSAEALREADY = 10037;
inline constexpr SocketErrorCode WSAENOTSOCK = 10038;
inline constexpr SocketErrorCode WSAEMSGSIZE = 10040;
inline constexpr SocketErrorCode WSAEPROTONOSUPPORT = 10043;
inline constexpr SocketErrorCode WSAEOPNOTSUPP = 10045;
inline constexpr SocketErrorCode WSAEAFNOSUPPORT = 10047;
inline constexpr SocketErrorCode WSAEADDRINUSE = 10048;
inline constexpr SocketErrorCode WSAEADDRNOTAVAIL = 10049;
inline constexpr SocketErrorCode WSAENETDOWN = 10050;
inline constexpr SocketErrorCode WSAENETUNREACH = 10051;
inline constexpr SocketErrorCode WSAENETRESET = 10052;
inline constexpr SocketErrorCode WSAECONNABORTED = 10053;
// EPIPE maps here as well.
inline constexpr SocketErrorCode WSAECONNRESET = 10054;
// ENOMEM maps here as well.
inline constexpr SocketErrorCode WSAENOBUFS = 10055;
inline constexpr SocketErrorCode WSAEISCONN = 10056;
inline constexpr SocketErrorCode WSAENOTCONN = 10057;
inline constexpr SocketErrorCode WSAESHUTDOWN = 10058;
// Connect answers this after its timeout, and a send answers it when it finds no room for longer
// than its stall limit.
inline constexpr SocketErrorCode WSAETIMEDOUT = 10060;
inline constexpr SocketErrorCode WSAECONNREFUSED = 10061;
inline constexpr SocketErrorCode WSAEHOSTDOWN = 10064;
inline constexpr SocketErrorCode WSAEHOSTUNREACH = 10065;
inline constexpr SocketErrorCode WSASYSNOTREADY = 10091;
// StartSocketLibrary's answer when the version's low byte, the major version, is below 2.
inline constexpr SocketErrorCode WSAVERNOTSUPPORTED = 10092;
// ReleaseSocketLibrary's answer when the start count is already zero.
inline constexpr SocketErrorCode WSANOTINITIALISED = 10093;

// The socket error for an errno value; WSAEINVAL for one without a
// counterpart.
SocketErrorCode WsaErrorFromErrno(int error);

}  // namespace zk::net
