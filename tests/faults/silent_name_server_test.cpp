#include <gtest/gtest.h>

#include <iostream>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "heartbeat.h"
#include "own_network_run.h"
#include "link/tcp_client.h"
#include "support/event_waits.h"
#include "support/own_network.h"

// A venue network whose name server does not answer: each lookup of a name waits 30 s in the
// resolver, well beyond what a handler may take with the suite's margin. Played in network and
// mount namespaces of the test's own, whose resolver file names a loopback address where a socket
// takes the queries and never answers.

namespace {

const QString unknownToTheHostsFile = QStringLiteral("statistik.halle.test");
const QString knownToTheHostsFile = QStringLiteral("anzeige.halle.test");
// Attempts follow each other 2500 ms apart, each ending after the lookup's 250 ms.
constexpr int attemptMs = 2500 + 250;

// A name server that reads its queries and never answers.
class SilentNameServer {
public:
    SilentNameServer() {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(0x7F000035); // 127.0.0.53
        bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SilentNameServer() { ::close(socket_); }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    bool listening() const { return bound_; }

private:
    int socket_ = -1;
    bool bound_ = false;
};

class NameLookup : public OwnNetworkConnectorRun {
protected:
    NameLookup() : OwnNetworkConnectorRun(true, false) {}

    // Puts a file of the test's own over a system file, for this namespace only.
    void replace(const QString& target, const QByteArray& text) {
        const QString path = folder.filePath(target.section(u'/', -1));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_TRUE(bindMountOver(path, target)) << target.toStdString();
    }
};

} // namespace

TEST_F(NameLookup, WithASilentNameServerTheWindowComesAtOnceAndAnswersAndAKnownNameConnects) {
    if (ranOutside())
        return;
    replace(QStringLiteral("/etc/resolv.conf"),
            "nameserver 127.0.0.53\noptions timeout:30 attempts:1\n");
    replace(QStringLiteral("/etc/hosts"),
            "127.0.0.1 localhost\n127.0.0.1 " + knownToTheHostsFile.toUtf8() + "\n");
    const SilentNameServer nameServer;
    ASSERT_TRUE(nameServer.listening());
    serveMoment(1);
    const QString settings =
        writeSettings("hub=" + unknownToTheHostsFile.toUtf8() +
                      "\nport=" + QByteArray::number(server->port()) + "\nautoconnect=1\n");

    QElapsedTimer clock;
    clock.start();
    openWindow(settings); // with auto-connect: the first attempt runs in the create handler
    window->show();
    const qint64 shownMs = clock.elapsed();
    // The name lookup waits no longer than the connect (README "Layout of the code").
    EXPECT_LT(shownMs, TcpClient::defaultConnectTimeoutMs + timeOutMarginMs)
        << "the start waited in the resolver";

    int retries = 0;
    const auto attempt = window->Timer_Connect.onTimer;
    window->Timer_Connect.onTimer = [&retries, attempt] {
        ++retries;
        attempt();
    };
    Heartbeat heartbeat;
    ASSERT_TRUE(processEventsUntil([&] { return retries >= 3; }, 3 * attemptMs + timeOutMarginMs))
        << "the attempts go on";
    const qint64 longestPauseMs = heartbeat.longestPauseMs();
    EXPECT_LT(longestPauseMs, TcpClient::defaultConnectTimeoutMs + timeOutMarginMs)
        << "the window stopped answering";
    EXPECT_NE(window->Button_Connect->text(), trennen);

    window->Edit_Server->setText(knownToTheHostsFile);
    ASSERT_TRUE(processEventsUntil([&] { return window->Button_Connect->text() == trennen; },
                                   attemptMs + timeOutMarginMs));
    ASSERT_TRUE(
        processEventsUntil([&] { return dataRequests(*server) >= 1; }, 1000 + timeOutMarginMs));
    EXPECT_EQ(shownBoard().size(), 2u * 14u + 2u);

    std::cout << "measured: window shown " << shownMs << " ms after start; longest pause "
              << longestPauseMs << " ms over " << retries << " failing attempts\n";
    RecordProperty("shown_ms", static_cast<int>(shownMs));
    RecordProperty("longest_pause_ms", static_cast<int>(longestPauseMs));
}
