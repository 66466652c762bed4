/*
 * Maps each errno value a socket call can report to its Windows socket error number. Where Windows
 * has one code for several errno values, they are folded together. Any errno not listed falls back
 * to a single catch-all.
 */
#include "platform/net/winsock_errors.h"

#include <cerrno>

namespace zk::net {

SocketErrorCode WsaErrorFromErrno(int error) {
  switch (error) {
    case 0: return kWsaOk;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    // Both permission errors become WSAEACCES.
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // EAGAIN is what a non-blocking call gets when there is nothing to do, so it becomes the code
    // ReceiveSome reports for an empty socket.
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    // A write to a peer that has gone (EPIPE) is reported the same way as a reset connection.
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // The fallback keeps every unlisted failure nonzero, so no failure can be mistaken for kWsaOk.
    default: return WSAEINVAL;
  }
}

}  // namespace zk::net
