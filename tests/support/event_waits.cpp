#include "event_waits.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTcpServer>
#include <QThread>

#include "link/tcp_client.h"

namespace {

bool WaitWithoutEvents(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QThread::msleep(10);
    return done();
}

} // namespace

// An event loop that sleeps between events: a loop of processEvents() calls would keep a
// core busy, and slow every other test on a loaded machine.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start(10);
    if (!done())
        loop.exec();
    return done();
}

quint16 ClosedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool WaitForArrivedBytes(TcpClient& client, int timeoutMs) {
    // The connection test takes in what has arrived.
    return WaitWithoutEvents([&client] { return client.Connected() && client.BufferedBytes() > 0; },
                             timeoutMs);
}

bool WaitUntilLinkClosed(TcpClient& client, int timeoutMs) {
    return WaitWithoutEvents([&client] { return !client.Connected(); }, timeoutMs);
}
