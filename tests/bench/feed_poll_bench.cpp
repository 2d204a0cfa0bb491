#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "app/tfr_main.h"
#include "board/board_output.h"
#include "feed/feed_document.h"
#include "feed/feed_limits.h"
#include "feed/game_feed.h"
#include "game/reply_extraction.h"
#include "game/snapshot.h"
#include "support/discarding_port.h"
#include "support/event_thread.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "support/game_moments.h"
#include "support/test_ports.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "tools/statsim/reply_plan.h"
#include "tools/statsim/request_reader.h"

// What the feed costs a poll: the same game, one player scoring a poll, with the feed off and
// with the feed on and ten event streams connected, side by side. Each poll changes the game,
// so each sends an event to every stream: the feed's worst case. The clients read in a thread
// of their own. The window's poll is measured whole (the exchange with the tests' statistics
// server over loopback, the reply, the board stage, the feed), in real time; the poll's work
// alone (reply and board stage in memory, then what the feed does with the snapshot) as
// processor time. The processor time is the user-interface thread's (the benchmark's thread):
// the feed's own thread builds and sends the events beside it. The window's poll is also
// measured beside clients that would cost the connector most were they not bounded: one that
// pipelines requests and never reads, and one address opening 32 event streams.
namespace {

constexpr int eventClients = 10;
constexpr int crowdStreams = 32;
constexpr int moments = 64;

QApplication& application() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "mondrel_bench";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::vector<QString> gameReplies() {
    std::vector<QString> replies;
    for (int tick = 0; tick < moments; ++tick)
        replies.push_back(gameMoment(tick));
    return replies;
}

/// Event streams that read and drop what comes, in a thread of their own.
class EventClients {
public:
    /// With spread, each client from a loopback address of its own (127.0.0.2, ...), as
    /// computers of their own; otherwise all from 127.0.0.1.
    EventClients(quint16 port, int count, bool spread) {
        thread_.run([this, port, count, spread] {
            for (int i = 0; i < count; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                QTcpSocket* reader = socket.get();
                if (spread)
                    reader->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i)));
                QObject::connect(reader, &QTcpSocket::readyRead, reader,
                                 [reader] { reader->readAll(); });
                reader->connectToHost(QHostAddress::LocalHost, port);
                reader->waitForConnected(static_cast<int>(timeOutMarginMs));
                reader->write("GET /events HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
                reader->flush();
                sockets_.push_back(std::move(socket));
            }
        });
    }
    ~EventClients() {
        thread_.run([this] { sockets_.clear(); });
    }

private:
    EventThread thread_;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

/// A client that sends requests in bursts and never reads what comes back; dropped, it comes
/// again. In a thread of its own.
class PipeliningClient {
public:
    explicit PipeliningClient(quint16 port) {
        thread_.run([this, port] {
            socket_ = std::make_unique<QTcpSocket>();
            QTcpSocket* socket = socket_.get();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, port] {
                QTimer::singleShot(0, socket, [socket, port] {
                    socket->connectToHost(QHostAddress::LocalHost, port);
                });
            });
            socket->connectToHost(QHostAddress::LocalHost, port);
            timer_ = std::make_unique<QTimer>();
            QObject::connect(timer_.get(), &QTimer::timeout, socket, [socket] {
                if (socket->state() != QAbstractSocket::ConnectedState ||
                    socket->bytesToWrite() > 0)
                    return;
                QByteArray burst;
                for (int i = 0; i < 64; ++i)
                    burst += "GET /overlay.js HTTP/1.1\r\nHost: x\r\n\r\n";
                socket->write(burst);
            });
            timer_->start(1);
        });
    }
    ~PipeliningClient() {
        thread_.run([this] {
            timer_.reset();
            socket_.reset();
        });
    }

private:
    EventThread thread_;
    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<QTimer> timer_;
};

void BM_Poll_FeedOff(benchmark::State& state) {
    application();
    const std::vector<QString> replies = gameReplies();
    DiscardingPort port;
    BoardWriter writer(port, [] {});
    TXMLData data;
    std::size_t next = 0;
    for (auto _ : state) {
        const ReplyOutcome outcome = ApplyReply(data, replies[next++ % replies.size()]);
        writer.writePoll(data, outcome.TeamFoulsChanged, 0);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(data);
    }
}

void BM_Poll_FeedOnTenEventClients(benchmark::State& state) {
    application();
    const std::vector<QString> replies = gameReplies();
    DiscardingPort port;
    BoardWriter writer(port, [] {});
    TXMLData data;
    GameFeed feed;
    feed.start(QStringLiteral("127.0.0.1"), 0);
    feed.update(data, false, 0, {});
    EventClients clients(feed.port(), eventClients, true);
    if (!processEventsUntil([&] { return feed.streamCount() == eventClients; },
                            static_cast<int>(timeOutMarginMs))) {
        state.SkipWithError("the event clients did not connect");
        return;
    }
    const QDateTime start = QDateTime::currentDateTimeUtc();
    std::size_t next = 0;
    for (auto _ : state) {
        const ReplyOutcome outcome = ApplyReply(data, replies[next++ % replies.size()]);
        writer.writePoll(data, outcome.TeamFoulsChanged, 0);
        feed.update(
            data, true, 0,
            {FeedLink::Connected, HealthColour::Green, start.addMSecs(static_cast<qint64>(next))});
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(data);
    }
    state.counters["streams_at_end"] = feed.streamCount();
}

/// Who else uses the feed while the window polls.
enum class FeedCompany { None, TenEventStreams, PipeliningClient, StreamsFromOneAddress };

/// The window polling the tests' statistics server, which serves the next moment of the game
/// at each request (argument 1: one player scores each poll) or the same moment (argument 0:
/// a stoppage, as most polls of a game are); with the feed on, beside ten event streams that
/// read it, a client that pipelines requests and never reads, or 32 event streams from one
/// address (which gets its share of the places, the rest refused).
void windowPolls(benchmark::State& state, bool feedOn, FeedCompany company = FeedCompany::None) {
    application();
    FakeStatsServer server;
    auto tick = std::make_shared<std::atomic<int>>(0);
    const bool moving = state.range(0) != 0;
    server.setScript([tick, moving](const QString& message, int) {
        const RequestKind kind = classifyRequest(message);
        return planReply(kind, 1, FaultPlan{}, gameMoment(moving ? (*tick)++ % moments : 0));
    });
    QTemporaryDir folder;
    ConnectorEnvironment environment;
    environment.settingsPath = folder.filePath(QStringLiteral("Lisquor.ini"));
    // The board is a pseudo-terminal, read here after each poll: no serial device of the
    // machine is written to.
    BoardPseudoTerminal board;
    QFile settings(environment.settingsPath);
    if (!settings.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no settings file");
        return;
    }
    settings.write("[ports]\nCOM1=" + board.devicePath().toUtf8() + '\n');
    settings.close();
    environment.showError = [](const QString&) {};
    environment.listPorts = testPortLister();
    if (feedOn)
        environment.feed = FeedSettings{QStringLiteral("127.0.0.1"), freePort()};
    Tfr_main window(std::move(environment));
    window.Edit_Server->setText(QStringLiteral("127.0.0.1"));
    window.Edit_Port->setText(QString::number(server.port()));
    window.Button_ConnectClick();
    std::unique_ptr<EventClients> clients;
    std::unique_ptr<PipeliningClient> pipelining;
    if (company == FeedCompany::TenEventStreams || company == FeedCompany::StreamsFromOneAddress) {
        const bool crowd = company == FeedCompany::StreamsFromOneAddress;
        const int wanted = crowd ? crowdStreams : eventClients;
        const int admitted = crowd ? FeedLimits{}.maxClientsPerAddress : eventClients;
        clients = std::make_unique<EventClients>(window.feed()->port(), wanted, !crowd);
        if (!processEventsUntil([&] { return window.feed()->streamCount() == admitted; },
                                static_cast<int>(timeOutMarginMs))) {
            state.SkipWithError("the event clients did not connect");
            return;
        }
    } else if (company == FeedCompany::PipeliningClient) {
        pipelining = std::make_unique<PipeliningClient>(window.feed()->port());
    }
    for (auto _ : state) {
        window.Timer_DataTimer();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(board.readAvailable());
    }
    state.counters["polls_usable"] = window.snapshot().TeamHomeName.isEmpty() ? 0 : 1;
    if (feedOn)
        state.counters["streams_at_end"] = window.feed()->streamCount();
    window.FormClose();
}

void BM_WindowPoll_FeedOff(benchmark::State& state) {
    windowPolls(state, false);
}

void BM_WindowPoll_FeedOnTenEventClients(benchmark::State& state) {
    windowPolls(state, true, FeedCompany::TenEventStreams);
}

void BM_WindowPoll_FeedOnPipeliningClient(benchmark::State& state) {
    windowPolls(state, true, FeedCompany::PipeliningClient);
}

void BM_WindowPoll_FeedOnStreamsFromOneAddress(benchmark::State& state) {
    windowPolls(state, true, FeedCompany::StreamsFromOneAddress);
}

} // namespace

BENCHMARK(BM_Poll_FeedOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Poll_FeedOnTenEventClients)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPoll_FeedOff)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPoll_FeedOnTenEventClients)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPoll_FeedOnPipeliningClient)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPoll_FeedOnStreamsFromOneAddress)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
