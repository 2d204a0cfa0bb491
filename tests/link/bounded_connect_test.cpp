#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "link/bounded_connect.h"
#include "link/host_lookup.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "support/qt_printing.h"

// The one bounded connect of the server link and the board's network port: what each caller
// words from its failures, and what an open connection gets. The callers' own tests cover how
// they word and report it.

namespace {

/// A name server: knows one name, says nothing about "stumm.test" until the test ends.
class NameServer {
public:
    ~NameServer() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->answered.notify_all();
    }

    HostLookup::Resolver resolver() const {
        return [state = state_](const QString& host) {
            if (host == QStringLiteral("anzeige.test"))
                return QHostAddress(QHostAddress::LocalHost);
            if (host == QStringLiteral("stumm.test")) {
                std::unique_lock lock(state->mutex);
                state->answered.wait(lock, [&state] { return state->released; });
            }
            return QHostAddress();
        };
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable answered;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

int socketOption(const QTcpSocket& socket, int level, int name) {
#ifdef Q_OS_WIN
    int value = 0; // a flag may come back as a single byte
    int size = sizeof value;
    ::getsockopt(static_cast<SOCKET>(socket.socketDescriptor()), level, name,
                 reinterpret_cast<char*>(&value), &size);
#else
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(static_cast<int>(socket.socketDescriptor()), level, name, &value, &size);
#endif
    return value;
}

#ifdef Q_OS_WIN
// Options of ws2ipdef.h that mingw-w64's headers lack.
constexpr int tcpMaxRetransmitSeconds = 5; // TCP_MAXRT
constexpr int tcpKeepaliveIdle = 3;        // TCP_KEEPIDLE
constexpr int tcpKeepaliveCount = 16;      // TCP_KEEPCNT
constexpr int tcpKeepaliveInterval = 17;   // TCP_KEEPINTVL

bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
#endif

} // namespace

TEST(BoundedConnect, NamesWhyTheHostOrTheConnectionFailedWithinItsBounds) {
    const NameServer names;
    HostLookup lookup(HostLookup::defaultResultLifetime, names.resolver());
    const quint16 closed = closedLoopbackPort();
    const struct {
        const char* host;
        bool ipv4Only;
        ConnectFailure failure;
        const char* reason; // empty: the system's words, whatever they are
    } cases[] = {
        {"::1", true, ConnectFailure::NotIPv4, "::1 ist keine IPv4-Adresse"},
        {"::1", false, ConnectFailure::NoConnection, ""},
        {"niemand.test", true, ConnectFailure::NameUnknown,
         "Der Host niemand.test wurde nicht gefunden"},
        {"stumm.test", false, ConnectFailure::NameUnfinished,
         "Der Host stumm.test wurde nicht rechtzeitig gefunden"},
        {"127.0.0.1", true, ConnectFailure::NoConnection, ""},
        {"anzeige.test", true, ConnectFailure::NoConnection, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const ConnectBounds bounds{.lookupTimeoutMs = 50,
                                   .connectTimeoutMs = 250,
                                   .ipv4Only = c.ipv4Only,
                                   .liveness = LivenessTimes{}};
        QElapsedTimer clock;
        clock.start();
        const BoundedConnection opened =
            connectBounded(lookup, QString::fromUtf8(c.host), closed, bounds);
        // Never longer than the bounds it was given.
        EXPECT_LT(clock.elapsed(),
                  bounds.lookupTimeoutMs + bounds.connectTimeoutMs + timeOutMarginMs);
        EXPECT_EQ(opened.socket.get(), nullptr);
        EXPECT_EQ(opened.failure, c.failure);
        if (*c.reason) {
            EXPECT_EQ(opened.reason, QString::fromUtf8(c.reason));
        } else {
            EXPECT_FALSE(opened.reason.isEmpty());
        }
    }
}

// The connection goes to the address the lookup found, with the read cap, the send buffer and
// the dead-link times asked.
TEST(BoundedConnect, OpensToTheAddressFoundWithTheBuffersAndDeadLinkTimesAsked) {
    const NameServer names;
    HostLookup lookup(HostLookup::defaultResultLifetime, names.resolver());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const ConnectBounds bounds{.readBufferBytes = 4096,
                               .sendBufferBytes = 4096,
                               .liveness = {.idleSeconds = 4,
                                            .probeIntervalSeconds = 2,
                                            .probeCount = 3,
                                            .unacknowledgedMs = 6000}};

    const BoundedConnection opened =
        connectBounded(lookup, QStringLiteral("anzeige.test"), server.serverPort(), bounds);

    ASSERT_NE(opened.socket.get(), nullptr) << opened.reason.toStdString();
    const QTcpSocket& socket = *opened.socket;
    EXPECT_EQ(opened.failure, ConnectFailure::None);
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(socket.peerAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(socket.readBufferSize(), 4096);
    EXPECT_EQ(socketOption(socket, SOL_SOCKET, SO_KEEPALIVE), 1);
#ifdef Q_OS_WIN
    // Wine refuses these options (it takes the keepalive times, but does not give them back)
    // and reports the send buffer of the Linux socket beneath.
    if (underWine())
        return;
    EXPECT_EQ(socketOption(socket, SOL_SOCKET, SO_SNDBUF), 4096);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, tcpKeepaliveIdle), 4);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, tcpKeepaliveInterval), 2);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, tcpKeepaliveCount), 3);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, tcpMaxRetransmitSeconds), 6);
#else
    EXPECT_LE(socketOption(socket, SOL_SOCKET, SO_SNDBUF), 2 * 4096) << "the system doubles it";
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, TCP_KEEPIDLE), 4);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, TCP_KEEPINTVL), 2);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, TCP_KEEPCNT), 3);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT), 6000);
#endif
}
