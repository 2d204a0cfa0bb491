#include "link/socket_liveness.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

#ifdef Q_OS_WIN

// Options of ws2ipdef.h that mingw-w64's headers lack, with the values Windows gives them.
constexpr int tcpMaxRetransmitSeconds = 5; // TCP_MAXRT
constexpr int tcpKeepaliveCount = 16;      // TCP_KEEPCNT, Windows 10 1703 and later

bool setOption(SOCKET socket, int name, DWORD value) {
    return setsockopt(socket, IPPROTO_TCP, name, reinterpret_cast<const char*>(&value),
                      sizeof value) == 0;
}

// Keepalive's times in milliseconds; without TCP_KEEPCNT (older systems) Windows sends 10
// probes. TCP_MAXRT bounds the retransmissions of an unacknowledged request, in seconds.
bool applyTimes(SOCKET socket, const LivenessTimes& times) {
    tcp_keepalive keepalive{1, static_cast<ULONG>(times.idleSeconds) * 1000,
                            static_cast<ULONG>(times.probeIntervalSeconds) * 1000};
    DWORD returned = 0;
    bool done = WSAIoctl(socket, SIO_KEEPALIVE_VALS, &keepalive, sizeof keepalive, nullptr, 0,
                         &returned, nullptr, nullptr) == 0;
    done = setOption(socket, tcpKeepaliveCount, static_cast<DWORD>(times.probeCount)) && done;
    done =
        setOption(socket, tcpMaxRetransmitSeconds, (times.unacknowledgedMs + 999) / 1000) && done;
    return done;
}

#else

bool setOption(int socket, int level, int name, int value) {
    return setsockopt(socket, level, name, &value, sizeof value) == 0;
}

bool applyTimes(int socket, const LivenessTimes& times) {
    bool done = setOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    done = setOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, times.idleSeconds) && done;
    done = setOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, times.probeIntervalSeconds) && done;
    done = setOption(socket, IPPROTO_TCP, TCP_KEEPCNT, times.probeCount) && done;
#ifdef TCP_USER_TIMEOUT
    // Keepalive covers a quiet link; this covers a request that is never acknowledged, which
    // the kernel would otherwise retransmit for about 15 minutes. It also ends keepalive
    // probing at the same bound.
    const unsigned timeout = times.unacknowledgedMs;
    done = setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout) == 0 && done;
#endif
    return done;
}

#endif

} // namespace

bool watchForDeadLink(qintptr socketDescriptor, const LivenessTimes& times) {
    if (socketDescriptor < 0)
        return false;
#ifdef Q_OS_WIN
    return applyTimes(static_cast<SOCKET>(socketDescriptor), times);
#else
    return applyTimes(static_cast<int>(socketDescriptor), times);
#endif
}
