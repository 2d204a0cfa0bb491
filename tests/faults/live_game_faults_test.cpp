#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSerialPort>

#include "connector_run.h"
#include "support/game_moments.h"
#include "link/frame_codec.h"
#include "link/server_link.h"
#include "link/tcp_client.h"
#include "board/device_port.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"

namespace {

class LiveGameFaults;

/// One fault that strikes while a game is running, and how the connector must come through.
struct LiveGameFault {
    std::string name;
    std::function<void(LiveGameFaults&)> strike;
    std::function<void(LiveGameFaults&)> clear;
    /// Data ticks while the fault lasts.
    int ticks = 1;
    /// The longest wait the fault may cost one handler: the time-outs it may meet (README
    /// "Layout of the code"), a reconnect attempt and a read by default; a handler may take
    /// timeOutMarginMs more. One that ends before minHandlerMs shows that the fault did not bite.
    qint64 longestWaitMs = TcpClient::defaultConnectTimeoutMs + TcpClient::defaultReadTimeoutMs;
    qint64 minHandlerMs = 0;
    /// Whether nothing new reaches the board while the fault lasts.
    bool boardWaits = true;
    /// Whether the board follows the game while the fault lasts, whole as a refresh writes it.
    bool boardFollows = false;
    bool strikesBeforeTheFirstPoll = false;
    int playersPerTeam = 12;
};

void PrintTo(const LiveGameFault& fault, std::ostream* os) {
    *os << fault.name;
}

class LiveGameFaults : public ConnectorRun, public ::testing::WithParamInterface<LiveGameFault> {
public:
    /// Another program that holds the board's port.
    std::unique_ptr<QSerialPort> otherProgram;
};

// The server answers every data request with this reply, the other messages as usual.
void answerPollsWith(ConnectorRun& run, const PlannedReply& reply) {
    run.server->setScript([reply](const QString& message, int) {
        if (message == ServerMessages::data)
            return reply;
        return PlannedReply{encodeFrame("<ok/>")};
    });
}

void answerAsUsual(ConnectorRun& run) {
    run.server->setScript({});
}

QString withPointsNotANumber(QString document, const QString& playerCode) {
    const qsizetype player = document.indexOf(QStringLiteral("<PLYRCD>") + playerCode);
    const qsizetype from = document.indexOf(QStringLiteral("<PNTS>"), player) + 6;
    const qsizetype to = document.indexOf(QStringLiteral("</PNTS>"), from);
    return document.replace(from, to - from, QString::fromUtf8("zwölf"));
}

QString withRoot(QString document, const QString& root) {
    return document.replace(QStringLiteral("dsTV>"), root + u'>');
}

void waitUntilTheLinkIsGone(ConnectorRun& run) {
    // The server closes in its own thread; a poll must not race it. No event loop here: it
    // would run the window's real timers. A connection test notices the close and shuts the
    // link, as the next tick's would.
    ASSERT_TRUE(waitUntil([&] { return !run.window->TCP->Connected(); }, 5000));
}

const LiveGameFault liveGameFaults[] = {
    {.name = "ServerRefuses",
     .strike =
         [](ConnectorRun& run) {
             run.server->dropConnection();
             waitUntilTheLinkIsGone(run);
             run.window->Edit_Port->setText(QString::number(closedLoopbackPort()));
         },
     .clear =
         [](ConnectorRun& run) {
             run.window->Edit_Port->setText(QString::number(run.server->port()));
         },
     .ticks = 2},
    {.name = "ServerAcceptsAndCloses",
     .strike =
         [](ConnectorRun& run) {
             run.server->setCloseOnAccept(true);
             run.server->dropConnection();
             waitUntilTheLinkIsGone(run);
         },
     .clear = [](ConnectorRun& run) { run.server->setCloseOnAccept(false); },
     .ticks = 2},
    {.name = "ServerNeverAnswers",
     .strike = [](ConnectorRun& run) { answerPollsWith(run, PlannedReply{}); },
     .clear = answerAsUsual,
     .minHandlerMs = 900},
    {.name = "ServerAnswersLate",
     .strike =
         [](ConnectorRun& run) {
             answerPollsWith(run, {.bytes = textFrame(gameMoment(2)), .delayMs = 1500});
         },
     .clear = answerAsUsual,
     .minHandlerMs = 900},
    {.name = "ServerTricklesTheReplyOverSeconds",
     .strike =
         [](ConnectorRun& run) {
             const QByteArray frame = textFrame(gameMoment(2));
             answerPollsWith(run, {.bytes = frame,
                                   .pieceBytes = static_cast<int>(frame.size() / 8 + 1),
                                   .pauseMs = 400});
         },
     .clear = answerAsUsual,
     .longestWaitMs = TcpClient::defaultReplyTimeoutMs,
     .minHandlerMs = 7 * 400,
     .boardWaits = false},
    {.name = "ServerSendsMoreThanTheReplyLimit",
     .strike =
         [](ConnectorRun& run) { answerPollsWith(run, {.bytes = QByteArray(99999999 + 1, 'A')}); },
     // The connector closes a connection whose reply overran the limit; the next tick
     // finds the link down and a new connection gets past the surplus.
     .clear = answerAsUsual,
     .ticks = 2,
     .longestWaitMs = TcpClient::defaultReplyTimeoutMs},
    {.name = "ServerSendsInvalidBase64",
     .strike =
         [](ConnectorRun& run) {
             answerPollsWith(run, {.bytes = "%%%% <dsTV> ~~~~ \xC3\xA4\xC3\xB6 ////#\r\n"});
         },
     .clear = answerAsUsual},
    {.name = "ServerSendsInvalidUtf8",
     .strike =
         [](ConnectorRun& run) {
             answerPollsWith(run, {.bytes = encodeFrame(gameMoment(2).toUtf8().replace(
                                       "Kr\xC3\xA4herwald", "Kr\xE4herwald"))});
         },
     .clear = answerAsUsual},
    {.name = "ServerSendsTextThatIsNotXml",
     .strike =
         [](ConnectorRun& run) {
             answerPollsWith(run,
                             {.bytes = textFrame(QStringLiteral("Spielstand folgt & <gleich"))});
         },
     .clear = answerAsUsual},
    {.name = "ServerSendsADocumentWithAnotherRoot",
     .strike =
         [](ConnectorRun& run) {
             answerPollsWith(run,
                             {.bytes = textFrame(withRoot(gameMoment(2), QStringLiteral("DSTV")))});
         },
     .clear = answerAsUsual},
    {.name = "ServerSendsPointsThatAreNotANumber",
     .strike =
         [](ConnectorRun& run) {
             answerPollsWith(run, {.bytes = textFrame(withPointsNotANumber(
                                       gameMoment(2), QStringLiteral("OES03")))});
         },
     .clear = answerAsUsual},
    {.name = "ServerClosesMidReply",
     .strike =
         [](ConnectorRun& run) {
             answerPollsWith(run,
                             {.bytes = textFrame(gameMoment(2)).left(300), .closeAfter = true});
         },
     .clear = answerAsUsual,
     .ticks = 2},
    {.name = "ServerRestartsMidGame",
     .strike = [](ConnectorRun& run) { run.server.reset(); },
     .clear =
         [](ConnectorRun& run) {
             run.server = std::make_unique<FakeStatsServer>();
             run.window->Edit_Port->setText(QString::number(run.server->port()));
         },
     .ticks = 2},
    {.name = "BoardIsUnpluggedAndPluggedInAgain",
     .strike = [](ConnectorRun& run) { run.unplugBoard(); },
     .clear = [](ConnectorRun& run) { run.plugInNewBoard(); },
     .ticks = 2},
    {.name = "BoardPortIsHeldByAnotherProgram",
     .strike =
         [](LiveGameFaults& run) {
             run.otherProgram = std::make_unique<QSerialPort>(run.boardPath);
             ASSERT_TRUE(run.otherProgram->open(QIODevice::ReadWrite));
         },
     .clear = [](LiveGameFaults& run) { run.otherProgram.reset(); },
     .ticks = 2,
     .strikesBeforeTheFirstPoll = true},
    // Full teams and a tick in which one player scores: the poll writes a single line.
    {.name = "BoardStopsReading",
     .strike = [](ConnectorRun& run) { run.stallBoard(); },
     // The filler is read off before the next poll; the board is rewritten whole.
     .clear = [](ConnectorRun& run) { run.takeBoardBytes(); },
     .longestWaitMs = DevicePort::sendGiveUpMs,
     .minHandlerMs = 450,
     .playersPerTeam = 14},
    // A copy for other programs that cannot be written never stops the board.
    {.name = "SavedReplyCannotBeWritten",
     .strike =
         [](ConnectorRun& run) {
             QDir::setCurrent(run.folder.path());
             run.window->CheckBox_XML->setChecked(true);
             // A folder in its place: not even root can write the file.
             ASSERT_TRUE(QDir(run.folder.path()).mkdir(QStringLiteral("Mondrel.xml")));
         },
     .clear =
         [](ConnectorRun& run) {
             ASSERT_TRUE(QDir(run.folder.path()).rmdir(QStringLiteral("Mondrel.xml")));
         },
     .boardWaits = false,
     .boardFollows = true},
};

} // namespace

TEST_P(LiveGameFaults, TheConnectorRidesOutTheFaultAndTheBoardIsRightAgain) {
    const LiveGameFault& fault = GetParam();
    playersPerTeam = fault.playersPerTeam;
    serveMoment(1);
    startConnected();
    if (!fault.strikesBeforeTheFirstPoll)
        tickTimers();
    const BoardModel before = shownBoard();

    serveMoment(2);
    fault.strike(*this);
    for (int tick = 0; tick < fault.ticks; ++tick) {
        const qint64 ms = tickTimers();
        EXPECT_LE(ms, fault.longestWaitMs + timeOutMarginMs)
            << "tick " << tick << " during the fault";
        EXPECT_GE(ms, fault.minHandlerMs) << "tick " << tick << " during the fault";
    }
    if (fault.boardWaits) {
        EXPECT_EQ(shownBoard(), before) << "the board changed while the fault lasted";
    }
    if (fault.boardFollows) {
        const BoardModel during = shownBoard();
        EXPECT_NE(during, before) << "the board stood still while the fault lasted";
        EXPECT_EQ(during, boardAfterRefresh()) << "the board followed the game";
    }

    fault.clear(*this);
    serveMoment(3);
    recover();
    const BoardModel recovered = shownBoard();
    EXPECT_EQ(recovered.size(), 2u * 14u + 2u);
    EXPECT_EQ(recovered, boardAfterRefresh());
}

INSTANTIATE_TEST_SUITE_P(, LiveGameFaults, ::testing::ValuesIn(liveGameFaults),
                         [](const auto& info) { return info.param.name; });
