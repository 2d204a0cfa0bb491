#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "link/server_link.h"
#include "records/capture_format.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "support/feed_client.h"
#include "support/read_only_folder.h"
#include "tools/boardview/board_listener.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "records/visible_bytes.h"
#include "tools/statsim/game_model.h"
#include "tools/statsim/request_reader.h"

// The Windows build's connector, run under wine, against the Linux build's in the same game:
// the board gets the same bytes. Both play against the tests' statistics server, which plans
// one reply per request, so that the game moves by polls, not by seconds; both write to a
// pseudo-terminal, the Linux connector through "[ports] COM1=", the Windows connector through
// wine's COM1, which the wine registry maps onto it. Each keeps "Lisquor.ini" beside its
// program, reads it, and after a close request has said goodbye and written it.
//
// Run by .ci/windows after the cross build: MONDREL_WINDOWS_BUILD names the Windows build
// folder (its wine-run starts programs under wine), MONDREL_WINEPREFIX the run's wine prefix.

namespace {

constexpr int gamePolls = 6;
constexpr int pollMs = 1000;
// Wine starts a program in seconds, more on a loaded machine.
constexpr int startMs = 60000;

/// The Windows build and wine; skipReason says what is missing.
struct WindowsBuild {
    QString folder;
    QString wineRun;
    QString connector;
    QString wineprefix;
    QString skipReason;
};

WindowsBuild findWindowsBuild() {
    WindowsBuild build;
    const QDir folder(qEnvironmentVariable("MONDREL_WINDOWS_BUILD"));
    build.folder = folder.path();
    build.wineRun = folder.filePath(QStringLiteral("wine-run"));
    build.connector = folder.filePath(QStringLiteral("app/mondrel-connector.exe"));
    build.wineprefix = qEnvironmentVariable("MONDREL_WINEPREFIX");
    if (qEnvironmentVariableIsEmpty("MONDREL_WINDOWS_BUILD") || build.wineprefix.isEmpty())
        build.skipReason = QStringLiteral("MONDREL_WINDOWS_BUILD and MONDREL_WINEPREFIX are not "
                                          "set; .ci/windows runs this test after the cross build");
    else if (!QFile::exists(build.wineRun) || !QFile::exists(build.connector))
        build.skipReason = QStringLiteral("no Windows build in ") + folder.path();
    return build;
}

// Names with letters Windows-1252 lacks, which both builds spell with their nearest letter.
QString withForeignNames(QString document) {
    return document.replace(QStringLiteral("Jörg Bäcker"), QStringLiteral("Łukasz Żółć"))
        .replace(QStringLiteral("Erik Lößl"), QStringLiteral("Ondřej Dvořák"))
        .replace(QStringLiteral("Kai Süß"), QStringLiteral("Ștefan Țiriac"));
}

/// One document a poll: a few events of a seeded game apart.
QStringList gameDocuments() {
    GameModel game(GameSettings{.seed = 7, .stepsPerQuarter = 8});
    QStringList documents;
    for (int poll = 0; poll < gamePolls; ++poll) {
        for (int step = 0; step < 3; ++step)
            game.step();
        documents << withForeignNames(game.document());
    }
    return documents;
}

/// Every data request gets the next document; once they are used up, an empty reply, which
/// changes nothing on the board.
void playPerPoll(FakeStatsServer& server, const QStringList& documents) {
    auto polls = std::make_shared<std::atomic<int>>(0);
    server.setScript([documents, polls](const QString& message, int) {
        const RequestKind kind = classifyRequest(message);
        if (kind != RequestKind::Data)
            return planReply(kind, 0, FaultPlan{}, QString());
        const int poll = (*polls)++;
        return PlannedReply{textFrame(poll < documents.size() ? documents[poll] : QString())};
    });
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

/// What one connector did in the game.
struct GameRun {
    QByteArray board;         ///< every byte that reached the board
    QStringList messages;     ///< what the server received
    QByteArray settingsAfter; ///< "Lisquor.ini" beside the program after the end
    qint64 firstPollMs = -1;  ///< from the start of the program to its first data request
    int exitCode = -1;
};

/// A connector in a folder of its own, "Lisquor.ini" beside it, playing the game.
class ConnectorGame {
public:
    ConnectorGame() { playPerPoll(server, gameDocuments()); }

    QString settingsPath() const { return folder.filePath(QStringLiteral("Lisquor.ini")); }

    /// The settings the connector starts with: this server, auto-connect, port index com.
    QByteArray settings(int com, const QString& ports) const {
        return QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\ncom=%2\ninterval=0\n"
                              "xml=0\nautoconnect=1\n%3")
            .arg(server.port())
            .arg(com)
            .arg(ports)
            .toUtf8();
    }

    /// Reads the board behind a serial device server instead of the pseudo-terminal.
    void boardOnTheNetwork() {
        networkBoard = std::make_unique<BoardListener>(QStringLiteral("127.0.0.1"), 0);
    }

    /// Starts the program, waits for the whole game and what it wrote, then ends it with
    /// closeRequest.
    GameRun play(QProcess& connector, const std::function<void()>& closeRequest) {
        GameRun run;
        QElapsedTimer clock;
        clock.start();
        connector.start();
        EXPECT_TRUE(connector.waitForStarted(startMs));
        const bool polled = waitUntil(
            [&] {
                run.board += boardBytes();
                return dataRequests() > 0;
            },
            startMs);
        EXPECT_TRUE(polled) << "no poll; the server saw: "
                            << server.messages().join(u' ').toStdString();
        run.firstPollMs = clock.elapsed();
        // One request more than the game has documents: the game's last lines are written.
        EXPECT_TRUE(waitUntil(
            [&] {
                run.board += boardBytes();
                return dataRequests() > gamePolls;
            },
            (gamePolls + 2) * pollMs + timeOutMarginMs));
        run.board += networkBoard ? networkBoard->readUntilQuiet(300, 5000)
                                  : board.readUntilQuiet(300, 5000);
        closeRequest();
        EXPECT_TRUE(connector.waitForFinished(startMs)) << "the program ends";
        run.board += boardBytes();
        run.exitCode = connector.exitCode();
        run.messages = server.messages();
        run.settingsAfter = readFile(settingsPath());
        return run;
    }

    QTemporaryDir folder;
    FakeStatsServer server;
    BoardPseudoTerminal board;
    std::unique_ptr<BoardListener> networkBoard;

private:
    int dataRequests() const { return server.messages().count(ServerMessages::data); }
    QByteArray boardBytes() {
        return networkBoard ? networkBoard->readAvailable() : board.readAvailable();
    }
};

/// The Linux build's connector: COM1 named in "[ports]", ended by SIGTERM. Played once.
GameRun playOnLinuxOnce() {
    ConnectorGame game;
    const QString program = game.folder.filePath(QStringLiteral("mondrel-connector"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(MONDREL_CONNECTOR), program));
    writeFile(game.settingsPath(),
              game.settings(0, QStringLiteral("[ports]\nCOM1=") + game.board.devicePath() +
                                   QStringLiteral("\n")));
    QProcess connector;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    connector.setProcessEnvironment(environment);
    connector.setWorkingDirectory(game.folder.path());
    connector.setProgram(program);
    return game.play(connector, [&connector] { connector.terminate(); });
}

const GameRun& playOnLinux() {
    static const GameRun run = playOnLinuxOnce();
    return run;
}

class WindowsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!build.skipReason.isEmpty())
            GTEST_SKIP() << build.skipReason.toStdString();
    }

    /// Runs a program under wine (a Windows program, or one of wine's own: reg, taskkill).
    int wine(const QStringList& arguments, QByteArray* output = nullptr) const {
        QProcess process;
        process.start(build.wineRun, arguments);
        if (!process.waitForFinished(startMs))
            return -1;
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitCode();
    }

    /// Lets the wine server read the registry again at the next start.
    void waitForWineServer() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WINEPREFIX"), build.wineprefix);
        QProcess server;
        server.setProcessEnvironment(environment);
        server.start(QStringLiteral("wineserver"), {QStringLiteral("-w")});
        server.waitForFinished(startMs);
    }

    /// The names in the system's table of serial ports, each once, in its order.
    QStringList systemPortNames() const {
        QByteArray table;
        wine({QStringLiteral("reg"), QStringLiteral("query"),
              QStringLiteral("HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM")},
             &table);
        QStringList names;
        for (const QByteArray& line : table.split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            const QString name = words.size() == 3 ? QString::fromLatin1(words[2]) : QString();
            if (words.size() == 3 && words[1] == "REG_SZ" &&
                !names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
        return names;
    }

    /// Maps wine's COM1 onto the device and returns COM1's place in the system's table.
    int mapComOne(const QString& device) const {
        EXPECT_EQ(
            wine({QStringLiteral("reg"), QStringLiteral("add"),
                  QStringLiteral("HKLM\\Software\\Wine\\Ports"), QStringLiteral("/v"),
                  QStringLiteral("COM1"), QStringLiteral("/d"), device, QStringLiteral("/f")}),
            0);
        waitForWineServer();
        return static_cast<int>(systemPortNames().indexOf(QStringLiteral("COM1")));
    }

    /// The Windows build's connector, copied into the folder, as wine-run starts it.
    void prepare(QProcess& connector, const QString& folder) const {
        const QString program = QDir(folder).filePath(QStringLiteral("mondrel-connector.exe"));
        ASSERT_TRUE(QFile::copy(build.connector, program));
        connector.setProgram(build.wineRun);
        connector.setArguments({program});
        connector.setWorkingDirectory(folder);
    }

    /// The connector started as prepare() does, under wine with this LC_ALL, from which wine
    /// takes the system's ANSI code page.
    void prepareWithLocale(QProcess& connector, const QString& folder,
                           const QString& locale) const {
        prepare(connector, folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        connector.setProcessEnvironment(environment);
    }

    /// A close request as "taskkill" without /F sends it; false while no program of that name
    /// has a window to receive it.
    bool taskkill() const {
        return wine({QStringLiteral("taskkill"), QStringLiteral("/IM"),
                     QStringLiteral("mondrel-connector.exe")}) == 0;
    }

    /// Asks the connector to close until it has ended: a request that comes before its window
    /// is set up goes unheard.
    bool closeUntilEnded(QProcess& connector) const {
        return waitUntil(
            [this, &connector] {
                if (connector.state() == QProcess::NotRunning)
                    return true;
                taskkill();
                return connector.waitForFinished(1000);
            },
            startMs);
    }

    /// Whatever a failed test left running ends with it.
    void TearDown() override {
        if (build.skipReason.isEmpty())
            wine({QStringLiteral("taskkill"), QStringLiteral("/F"), QStringLiteral("/IM"),
                  QStringLiteral("mondrel-connector.exe")});
    }

    const WindowsBuild build = findWindowsBuild();
};

} // namespace

TEST_F(WindowsProgram, WritesTheSameBytesToItsComPortAsTheLinuxBuildAndEndsOnACloseRequest) {
    const GameRun& onLinux = playOnLinux();
    ASSERT_FALSE(HasFailure()) << "the Linux build's run, the reference";
    ASSERT_GE(onLinux.board.count('\r'), 2 * 14) << "the whole board at the first poll";
    for (const char* spelled : {"Lukasz Z\xF3lc", "Stefan Tiriac", "Ondrej Dvor\xE1k"})
        EXPECT_TRUE(onLinux.board.contains(spelled)) << "names outside the code page are played";

    ConnectorGame game;
    const int com = mapComOne(game.board.devicePath());
    ASSERT_GE(com, 0) << "wine lists COM1 in the system's table of serial ports";
    writeFile(game.settingsPath(), game.settings(com, {}));
    QProcess connector;
    prepare(connector, game.folder.path());
    ASSERT_FALSE(HasFatalFailure());
    const GameRun onWindows = game.play(connector, [this] { EXPECT_TRUE(taskkill()); });
    std::printf("[ windows  ] from the start under wine to the first poll: %lld ms\n",
                static_cast<long long>(onWindows.firstPollMs));

    EXPECT_EQ(visibleBytes(onWindows.board), visibleBytes(onLinux.board));
    EXPECT_EQ(onWindows.board, onLinux.board) << "byte for byte";
    EXPECT_EQ(onWindows.messages.first(), ServerMessages::connect);
    EXPECT_EQ(onWindows.messages.last(), ServerMessages::disconnect) << "the goodbye came last";
    EXPECT_EQ(onWindows.exitCode, 0);
    EXPECT_TRUE(onWindows.settingsAfter.contains("[dialog]"))
        << "written at the end: " << onWindows.settingsAfter.toStdString();
    EXPECT_TRUE(onWindows.settingsAfter.contains(
        QStringLiteral("port=%1").arg(game.server.port()).toUtf8()))
        << "read at the start, kept at the end";
}

// A board behind a serial device server ("[ports]" COM9=tcp://...), listed after the
// system's ports, gets the same bytes too.
TEST_F(WindowsProgram, WritesTheSameBytesToANetworkBoardListedAfterTheSystemsPorts) {
    const GameRun& onLinux = playOnLinux();
    ASSERT_FALSE(HasFailure()) << "the Linux build's run, the reference";

    ConnectorGame game;
    game.boardOnTheNetwork();
    const auto com = static_cast<int>(systemPortNames().size()); // the first after them
    writeFile(game.settingsPath(),
              game.settings(com, QStringLiteral("[ports]\nCOM9=") + game.networkBoard->url() +
                                     QStringLiteral("\n")));
    QProcess connector;
    prepare(connector, game.folder.path());
    ASSERT_FALSE(HasFatalFailure());
    const GameRun onWindows = game.play(connector, [this] { EXPECT_TRUE(taskkill()); });

    EXPECT_EQ(visibleBytes(onWindows.board), visibleBytes(onLinux.board));
    EXPECT_EQ(onWindows.board, onLinux.board) << "byte for byte";
    EXPECT_EQ(onWindows.messages.last(), ServerMessages::disconnect);
    EXPECT_TRUE(onWindows.settingsAfter.contains(QStringLiteral("com=%1").arg(com).toUtf8()))
        << onWindows.settingsAfter.toStdString();
}

// "XML speichern" while another program reads "Mondrel.xml" and holds it open, sharing
// reading and writing but not its deletion: the system refuses to replace the file (wine as
// Windows does); the file follows the game, written in place, and the board gets every line.
TEST_F(WindowsProgram, KeepsMondrelXmlCurrentAndTheBoardGoingWhileAnotherProgramHoldsIt) {
    const GameRun& onLinux = playOnLinux();
    ASSERT_FALSE(HasFailure()) << "the Linux build's run, the reference";

    ConnectorGame game;
    const int com = mapComOne(game.board.devicePath());
    ASSERT_GE(com, 0);
    writeFile(game.settingsPath(), game.settings(com, {}).replace("xml=0", "xml=1"));
    const QString xml = game.folder.filePath(QStringLiteral("Mondrel.xml"));
    writeFile(xml, "<dsTV/>");
    QProcess reader;
    reader.setWorkingDirectory(game.folder.path());
    reader.start(build.wineRun,
                 {QDir(build.folder).filePath(QStringLiteral("tests/windows/held_reader.exe")),
                  QStringLiteral("Mondrel.xml")});
    ASSERT_TRUE(waitUntil(
        [&reader] {
            reader.waitForReadyRead(100);
            return reader.canReadLine();
        },
        startMs))
        << "the reader holds the file";
    ASSERT_EQ(reader.readLine().trimmed(), "held");
    QProcess connector;
    prepare(connector, game.folder.path());
    ASSERT_FALSE(HasFatalFailure());
    const GameRun onWindows = game.play(connector, [this] { EXPECT_TRUE(taskkill()); });
    reader.closeWriteChannel();
    EXPECT_TRUE(reader.waitForFinished(startMs));
    EXPECT_EQ(reader.exitCode(), 0) << "the reader held the file to the end";

    EXPECT_EQ(readFile(xml), gameDocuments().last().toUtf8()) << "the game's last reply";
    EXPECT_EQ(onWindows.board, onLinux.board) << "every line, as without a reader";
    const QByteArray log = readFile(game.folder.filePath(QStringLiteral("Mondrel.log")));
    EXPECT_TRUE(QString::fromUtf8(log).contains(QStringLiteral("an Ort und Stelle")))
        << log.toStdString();
    EXPECT_FALSE(QString::fromUtf8(log).contains(QStringLiteral("nicht schreiben")));
}

// Windows' "Unicode UTF-8" switch makes the ANSI code page UTF-8 (under wine: LC_ALL of a
// language Windows knows only in Unicode); the board still gets Windows-1252, one byte a
// letter, the Linux build's bytes.
TEST_F(WindowsProgram, WritesTheSameBytesWhereTheSystemsAnsiCodePageIsUtf8) {
    const GameRun& onLinux = playOnLinux();
    ASSERT_FALSE(HasFailure()) << "the Linux build's run, the reference";
    ASSERT_TRUE(onLinux.board.contains("\xF6")) << "letters that UTF-8 spells with two bytes";

    ConnectorGame game;
    const int com = mapComOne(game.board.devicePath());
    ASSERT_GE(com, 0);
    writeFile(game.settingsPath(), game.settings(com, {}));
    QProcess connector;
    prepareWithLocale(connector, game.folder.path(), QStringLiteral("ka_GE.UTF-8"));
    ASSERT_FALSE(HasFatalFailure());
    const GameRun onWindows = game.play(connector, [this] { EXPECT_TRUE(taskkill()); });

    EXPECT_EQ(visibleBytes(onWindows.board), visibleBytes(onLinux.board));
    EXPECT_EQ(onWindows.board, onLinux.board) << "byte for byte";
}

// The feed for the stream, switched on by the command line, read from Linux over loopback:
// the document, then the event stream's first message, both with the game's figures.
TEST_F(WindowsProgram, ServesItsFeedToLinuxOverLoopback) {
    ConnectorGame game;
    writeFile(game.settingsPath(), game.settings(-1, {}));
    quint16 port = 0;
    {
        QTcpServer probe; // a port free now, for the feed a moment later
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QProcess connector;
    prepare(connector, game.folder.path());
    ASSERT_FALSE(HasFatalFailure());
    connector.setArguments(connector.arguments()
                           << QStringLiteral("--feed") << QStringLiteral("127.0.0.1:%1").arg(port));
    connector.start();
    ASSERT_TRUE(connector.waitForStarted(startMs));

    QJsonObject document;
    const bool served = waitUntil(
        [&] {
            FeedClient client(port);
            client.send("GET /game.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            document = QJsonDocument::fromJson(bodyOf(client.answer())).object();
            return document[QStringLiteral("link")] == QStringLiteral("connected") &&
                   !document[QStringLiteral("home")][QStringLiteral("name")].toString().isEmpty();
        },
        startMs);
    ASSERT_TRUE(served) << "the feed shows the game: "
                        << QJsonDocument(document).toJson().toStdString();
    EXPECT_EQ(document[QStringLiteral("version")], 1);
    EXPECT_FALSE(document[QStringLiteral("home")][QStringLiteral("players")].toArray().isEmpty());

    FeedClient events(port);
    events.send("GET /events HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
    const std::vector<QByteArray> messages = events.messages(1);
    ASSERT_FALSE(messages.empty()) << events.received().toStdString();
    EXPECT_EQ(headerOf(events.received(), "Content-Type"), "text/event-stream");
    const QJsonObject first = QJsonDocument::fromJson(messages.front()).object();
    EXPECT_EQ(first[QStringLiteral("home")][QStringLiteral("name")],
              document[QStringLiteral("home")][QStringLiteral("name")]);

    ASSERT_TRUE(closeUntilEnded(connector));
    EXPECT_EQ(connector.exitCode(), 0);
}

// Logoff and shutdown reach the program as the end of the session (wineboot --end-session
// sends it to every top-level window, as Windows does).
TEST_F(WindowsProgram, SaysGoodbyeAndWritesItsSettingsWhenTheSessionEnds) {
    ConnectorGame game;
    writeFile(game.settingsPath(), game.settings(-1, {}));
    QProcess connector;
    prepare(connector, game.folder.path());
    ASSERT_FALSE(HasFatalFailure());
    connector.start();
    ASSERT_TRUE(connector.waitForStarted(startMs));
    ASSERT_TRUE(game.server.waitForMessages(2, startMs)) << "connected and polling";

    EXPECT_EQ(wine({QStringLiteral("wineboot"), QStringLiteral("--end-session")}), 0);
    ASSERT_TRUE(connector.waitForFinished(startMs)) << "the program ends with the session";
    EXPECT_EQ(game.server.messages().last(), ServerMessages::disconnect);
    EXPECT_TRUE(readFile(game.settingsPath()).contains("[dialog]"));
}

// A program folder nobody may write to, without a settings file: the settings go to the
// user's folder in the roaming application data, created at the close.
TEST_F(WindowsProgram, KeepsItsSettingsInTheUsersApplicationDataWhereItsFolderIsReadOnly) {
    QTemporaryDir folder;
    QProcess connector;
    prepare(connector, folder.path());
    ASSERT_FALSE(HasFatalFailure());
    const ReadOnlyFolder readOnly(folder.path());
    if (!readOnly.refusesNewFiles())
        GTEST_SKIP() << "this file system lets root write into any folder";
    QDir users(build.wineprefix + QStringLiteral("/drive_c/users"));
    QStringList userFolders;
    for (const QString& user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        userFolders << users.filePath(user) + QStringLiteral("/AppData/Roaming/Mondrel Connector");
        QDir(userFolders.back()).removeRecursively();
    }
    const auto written = [&userFolders](const char* name) {
        for (const QString& userFolder : userFolders) {
            if (QFile::exists(QDir(userFolder).filePath(QString::fromLatin1(name))))
                return QDir(userFolder).filePath(QString::fromLatin1(name));
        }
        return QString();
    };

    connector.start();
    ASSERT_TRUE(connector.waitForStarted(startMs));
    ASSERT_TRUE(closeUntilEnded(connector));
    const QByteArray settings = readFile(written("Lisquor.ini"));
    EXPECT_TRUE(settings.contains("[connections]") && settings.contains("[dialog]"))
        << "the defaults, written at the end: " << settings.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("mondrel-connector.exe")});
}

// Started from a console, the window program answers there; its file carries the icon and
// the version.
TEST_F(WindowsProgram, AnswersVersionHelpAndAWrongOptionWhereItWasStartedFrom) {
    QByteArray output;
    EXPECT_EQ(wine({build.connector, QStringLiteral("--version")}, &output), 0);
    EXPECT_EQ(output.trimmed(), "Mondrel Connector 1.1.0.34");
    EXPECT_EQ(wine({build.connector, QStringLiteral("--help")}, &output), 0);
    EXPECT_TRUE(output.contains("%APPDATA%\\Mondrel Connector\\Lisquor.ini"))
        << output.toStdString();
    EXPECT_EQ(wine({build.connector, QStringLiteral("--bogus")}, &output), 2);
}

// The tools read their command line as the connector does, from the system's UTF-16 one: a
// capture under a folder whose name has letters outside the ANSI code page (Windows-1252
// here) reaches the virtual board whole. And all three answer "--version".
TEST_F(WindowsProgram, ToolsTakeAPathWithLettersOutsideTheCodePageAndAnswerVersion) {
    const QString boardview =
        QDir(build.folder).filePath(QStringLiteral("tools/boardview/mondrel-boardview.exe"));
    const QString statsim =
        QDir(build.folder).filePath(QStringLiteral("tools/statsim/mondrel-statsim.exe"));
    const std::pair<QString, QByteArray> versions[] = {
        {build.connector, "Mondrel Connector 1.1.0.34"},
        {statsim, "mondrel-statsim 1.1.0.34"},
        {boardview, "mondrel-boardview 1.1.0.34"},
    };
    QByteArray output;
    for (const auto& [program, version] : versions) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_EQ(wine({program, QStringLiteral("--version")}, &output), 0);
        EXPECT_EQ(output.trimmed(), version);
    }

    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("Łódź Тренер 東京"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString capture = QDir(folder).filePath(QStringLiteral("Mondrel.capture"));
    const QDateTime at(QDate(2024, 5, 4), QTime(20, 41, 0), Qt::OffsetFromUTC, 7200);
    writeFile(capture, captureHeader() + captureLine(at, "\x1B` 0 72151 3J\xF6rg B\xE4"
                                                         "cker  \r"));
    const QString windowsPath = QStringLiteral("Z:") + QDir::toNativeSeparators(capture);
    EXPECT_EQ(wine({boardview, QStringLiteral("--replay"), windowsPath, QStringLiteral("--at"),
                    QStringLiteral("20:41:05"), QStringLiteral("--text")},
                   &output),
              0);
    const QString shown = QString::fromUtf8(output);
    EXPECT_TRUE(shown.contains(QStringLiteral("Łódź Тренер 東京"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Jörg Bäcker"))) << shown.toStdString();
}

namespace {

/// What a tool of the cross toolchain prints about a file; empty when it cannot run.
QString describe(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(startMs) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Explorer shows the program's icon and, in the file's details, its version and product.
TEST_F(WindowsProgram, EachProgramCarriesTheIconAndTheVersionAndOnlyTheConnectorIsAWindowProgram) {
    const struct {
        const char* file;
        const char* description;
        const char* subsystem;
    } programs[] = {
        {"app/mondrel-connector.exe",
         "Mondrel Connector: Statistik-Server und Anzeigetafel verbinden", "(Windows GUI)"},
        {"tools/statsim/mondrel-statsim.exe", "Simulierter Statistik-Server", "(Windows CUI)"},
        {"tools/boardview/mondrel-boardview.exe", "Virtuelle Anzeigetafel", "(Windows CUI)"},
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(program.file);
        const QString path = QDir(build.folder).filePath(QString::fromLatin1(program.file));
        const QString headers =
            describe(QStringLiteral("x86_64-w64-mingw32-objdump"), {QStringLiteral("-p"), path});
        const QString resources =
            describe(QStringLiteral("x86_64-w64-mingw32-windres"),
                     {QStringLiteral("-i"), path, QStringLiteral("-O"), QStringLiteral("rc")});
        if (headers.isEmpty() || resources.isEmpty())
            GTEST_SKIP() << "mingw-w64's objdump and windres are needed to read the files";
        EXPECT_TRUE(headers.contains(QString::fromLatin1(program.subsystem)));
        EXPECT_TRUE(resources.contains(QStringLiteral("FILEVERSION 1, 1, 0, 34")));
        EXPECT_TRUE(resources.contains(QStringLiteral("VALUE \"ProductVersion\", \"1.1.0.34\"")));
        EXPECT_TRUE(
            resources.contains(QStringLiteral("VALUE \"ProductName\", \"Mondrel Connector\"")));
        EXPECT_TRUE(resources.contains(QString::fromLatin1(program.description)));
        EXPECT_TRUE(resources.contains(QStringLiteral("BLOCK \"040704B0\""))) << "German";
        EXPECT_TRUE(resources.contains(QStringLiteral("RT_GROUP_ICON"))) << "the icon";
    }
}
