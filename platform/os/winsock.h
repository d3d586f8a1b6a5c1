// Sockets with the names, types and results of the socket layer the
// instrument links and network corrections were written against, over POSIX
// sockets: start-up and clean-up with a use count, error codes through
// WSAGetLastError, closesocket, a connect with a time-out, select that
// ignores its first argument, and millisecond receive and send time-outs.
//
// socket, send, recv, gethostbyname, getaddrinfo, inet_addr, inet_ntoa and
// htons are the system's own. connect, select and setsockopt are replaced in
// the files that include this header (function-like macros), because the
// system's forms differ in what the callers rely on: select must compute its
// descriptor count, connect must not block for minutes, and the receive
// time-out is given in milliseconds. A receive or send that runs out of its
// time-out fails with WSAEWOULDBLOCK here (the other system says
// WSAETIMEDOUT); callers treat both as the failure they are.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "core/wintypes.h"

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)
typedef struct sockaddr SOCKADDR;
typedef struct sockaddr* LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct hostent HOSTENT;
typedef struct hostent* LPHOSTENT;
typedef struct in_addr IN_ADDR;

typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
} WSADATA, *LPWSADATA;

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTONOSUPPORT 10043
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

#define SD_RECEIVE SHUT_RD
#define SD_SEND SHUT_WR
#define SD_BOTH SHUT_RDWR

// 0 on success; versions below 1.0 or above 2.2 give WSAVERNOTSUPPORTED
// (returned, as the other system does). Each successful
// start needs its WSACleanup. The first start makes a write to a closed
// connection an error (WSAECONNRESET) instead of a signal that ends the
// process.
int WSAStartup(WORD versionRequested, LPWSADATA data);
// SOCKET_ERROR with WSANOTINITIALISED when there was no start.
int WSACleanup();
// The last socket error of this thread as a WSAE code (0 when none).
int WSAGetLastError();
void WSASetLastError(int error);
int closesocket(SOCKET s);
// cmd FIONBIO: *arg nonzero makes the socket non-blocking.
int ioctlsocket(SOCKET s, long cmd, u_long* arg);

namespace kv::os {
// Like the system's connect, but gives up after the connect time-out
// (SOCKET_ERROR, WSAETIMEDOUT); the socket keeps its blocking mode.
int connect_socket(SOCKET s, const struct sockaddr* address, socklen_t length);
// Milliseconds a connect waits; 20000 unless set (as the other system's
// connect gives up after about twenty seconds).
void set_connect_timeout(DWORD milliseconds);
DWORD connect_timeout();
// select over the sockets in the sets, whatever their count argument says;
// a null time-out waits without one. The sets keep the sockets that are ready.
int select_sockets(int ignored, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const struct timeval* timeout);
// SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of milliseconds (0 none); other
// options pass through.
int set_socket_option(SOCKET s, int level, int name, const void* value, socklen_t length);
}  // namespace kv::os

#define connect(s, address, length) kv::os::connect_socket((s), (address), (length))
#define select(n, r, w, e, t) kv::os::select_sockets((n), (r), (w), (e), (t))
#define setsockopt(s, level, name, value, length) \
    kv::os::set_socket_option((s), (level), (name), (value), static_cast<socklen_t>(length))
