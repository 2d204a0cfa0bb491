/*
 * Starts the connector as a child process and judges it from outside: by exit code, output, the
 * settings it leaves, the requests it sends and the bytes that reach the board. runToEnd() serves
 * the command-line test, where the program ends by itself. The fixture serves the others: a test
 * prepares settings, calls start(), waits until the program polls the fake server or catches the
 * signal, and then calls endWith(). That wait matters, because a signal sent too early would kill
 * the program before its handler is in place.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/scripted_replies.h"
#include "link/server_link.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "support/read_only_folder.h"
#include "tools/boardview/board_pseudo_terminal.h"

namespace {

const QString connector = QStringLiteral(MONDREL_CONNECTOR);

/// A desktop platform and no display: a program that made a window would abort.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

struct Finished {
    int exitCode = -1;
    QString output;
    QString errorOutput;
};

// The checks are EXPECT because ASSERT can only stand in a function that returns nothing. After a
// failed check the caller still gets whatever was collected.
Finished runToEnd(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(connector, arguments);
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

/// The installed way of running it without a screen: the connector program on its own,
/// started and ended by signal, with a fake server and a pseudo-terminal as the board.
class ConnectorService : public ::testing::Test {
protected:
    // The document is set before any program starts, so the first data request already gets a
    // game.
    ConnectorService() {
        server.setDocument(gameReply(QStringLiteral("HOM"), 8, QStringLiteral("GST"), 8, 1));
    }

    /// Settings that connect at start and name the board as COM1.
    QByteArray boardSettings() const {
        // Port and device path are known only at run time, so they are filled in here. Both stay
        // the same within one test, so a later call gives the same bytes to compare a file with.
        return QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\ncom=0\nautoconnect=1\n"
                              "[ports]\nCOM1=%2\n")
            .arg(server.port())
            .arg(board.devicePath())
            .toUtf8();
    }

    // WriteOnly empties an existing file first, so nothing of an earlier run's settings remains. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing or unreadable file reads as empty, so the caller's check for expected content then
    // fails.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void start(const QString& program, const QStringList& arguments,
               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
        // Set after the caller's environment is complete, so it overrides any platform named
        // there. Qt's offscreen platform lets the program have its window without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    /// Sends the signal and waits for the program's own end.
    void endWith(int signal) {
        // Without a handler the signal's default action would end the process, and the test would
        // measure that instead of an orderly shutdown.
        ASSERT_TRUE(catches(signal));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(15000));
        // QProcess reports a process killed by a signal as CrashExit, so NormalExit shows that the
        // handler led to a regular return.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    /// Whether the program has its own handler for the signal now.
    bool catches(int signal) const {
        // A process that is not running has the id 0 here, and there is no /proc/0, so the answer
        // is false.
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        return false;
    }

    /// Until the server has answered this many data requests.
    bool waitForPolls(int count) {
        // The count covers the server's whole life, not the time since this call. A test that
        // starts the program more than once must add the earlier requests.
        return processEventsUntil(
            [&] { return server.messages().count(ServerMessages::data) >= count; }, 15000);
    }

    // Members are destroyed in reverse order: the process goes first, and QProcess kills it if a
    // failed test left it running. Server, pseudo-terminal and folder therefore outlive the
    // program that uses them.
    QTemporaryDir folder;
    FakeStatsServer server;
    BoardPseudoTerminal board;
    QProcess process;
};

} // namespace

TEST(ConnectorCommandLine, AnswersWithoutOpeningAWindow) {
    const Finished version = runToEnd({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, QStringLiteral("Mondrel Connector 1.1.0.34\n"));

    const Finished help = runToEnd({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("--settings PFAD")))
        << help.output.toStdString();
    EXPECT_TRUE(help.errorOutput.isEmpty()) << help.errorOutput.toStdString();

    QTemporaryDir folder;
    // An unknown option, an option without its value, and a folder where a file is expected: each
    // must end with code 2 and a message on standard error alone.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--fullscreen")}, QStringList{QStringLiteral("--settings")},
          QStringList{QStringLiteral("--settings"), folder.path()}}) {
        SCOPED_TRACE(bad.join(u' ').toStdString());
        const Finished refused = runToEnd(bad);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.output.isEmpty());
        EXPECT_TRUE(refused.errorOutput.startsWith(QStringLiteral("mondrel-connector: ")))
            << refused.errorOutput.toStdString();
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing written into the folder";
}

TEST_F(ConnectorService, EndsOnTermInterruptAndHangUpWithTheGoodbyeAndTheSettingsWritten) {
    const QString settings = folder.filePath(QStringLiteral("Halle.ini"));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Written afresh for each signal. Otherwise the [dialog] section saved by the run before
        // would satisfy the check below even if this run saved nothing.
        writeFile(settings, boardSettings());
        // The same server serves all three runs. If 5 data requests came before, this run must
        // bring the count to 7.
        const int pollsBefore = server.messages().count(ServerMessages::data);
        start(connector, {QStringLiteral("--settings"), settings});
        ASSERT_TRUE(waitForPolls(pollsBefore + 2)) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(board.readUntilQuiet(300, 5000).contains("\x1B"))
            << "the polls reach the board";

        endWith(signal);
        // endWith() has waited for the process to end, so this run can send nothing more after the
        // goodbye.
        EXPECT_EQ(server.messages().last(), ServerMessages::disconnect);
        const QByteArray written = readFile(settings);
        EXPECT_TRUE(written.contains("[dialog]\nx=")) << written.toStdString();
        EXPECT_TRUE(written.contains("COM1=" + board.devicePath().toUtf8()))
            << "what the program does not use stays";
    }
}

TEST_F(ConnectorService, StartsWithTheDefaultsOnAMissingSettingsFileAndCreatesItAtTheEnd) {
    // filePath() only builds the name and creates nothing, so the program really meets a missing
    // file.
    const QString settings = folder.filePath(QStringLiteral("neu.ini"));
    start(connector, {QStringLiteral("--settings"), settings});
    // Without a file there is no server to connect to; the window is up once the signal is
    // caught.
    ASSERT_TRUE(processEventsUntil([&] { return catches(SIGTERM); }, 10000));
    endWith(SIGTERM);
    const QByteArray written = readFile(settings);
    EXPECT_TRUE(written.startsWith("[connections]\nhub=localhost\nport=1234\n"))
        << written.toStdString();
}

TEST_F(ConnectorService, ReportsAnUnwritableSettingsFileOnStandardErrorWithoutAScreen) {
    const QString readOnlyFolder = folder.filePath(QStringLiteral("schreibgeschützt"));
    ASSERT_TRUE(QDir().mkdir(readOnlyFolder));
    const QString settings = readOnlyFolder + QStringLiteral("/Lisquor.ini");
    // The file must be written before the folder becomes read-only, since creating it afterwards
    // would be refused.
    writeFile(settings, boardSettings());
    const ReadOnlyFolder readOnly(readOnlyFolder);
    if (!readOnly.refusesNewFiles())
        GTEST_SKIP() << "this file system lets root write into any folder";

    start(connector, {QStringLiteral("--settings"), settings});
    // A poll proves that the settings were read from the read-only folder; only writing them back
    // is meant to fail.
    ASSERT_TRUE(waitForPolls(1));
    endWith(SIGTERM); // an error box would wait for an answer for ever
    EXPECT_EQ(server.messages().last(), ServerMessages::disconnect);
    EXPECT_TRUE(
        QString::fromUtf8(process.readAllStandardError())
            .contains(QStringLiteral("In %1 kann nicht geschrieben werden.").arg(settings)));
    // The failed save must leave the old file whole, byte for byte, not emptied or half written.
    EXPECT_EQ(readFile(settings), boardSettings());
}

TEST_F(ConnectorService, KeepsItsSettingsInTheUsersFolderWhenItsOwnFolderIsReadOnly) {
    const QString programFolder = folder.filePath(QStringLiteral("programm"));
    const QString copy = programFolder + QStringLiteral("/mondrel-connector");
    ASSERT_TRUE(QDir().mkdir(programFolder));
    // The program is copied so that its own folder can be made read-only without touching the
    // build's folder. The copy has to come before the lock.
    ASSERT_TRUE(QFile::copy(connector, copy));
    const ReadOnlyFolder readOnly(programFolder);
    if (!readOnly.refusesNewFiles())
        GTEST_SKIP() << "this file system lets root write into any folder";
    const QString configHome = folder.filePath(QStringLiteral("config"));
    const QString userFile = configHome + QStringLiteral("/mondrel-connector/Lisquor.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).path()));
    writeFile(userFile, boardSettings());

    // The user's configuration folder is moved into the temporary folder, so the real one of
    // whoever runs the test is neither read nor changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Started without --settings, so the program has to choose the place of its file itself.
    start(copy, {}, environment);
    ASSERT_TRUE(waitForPolls(1)) << "the user's file names the server";
    endWith(SIGTERM);

    EXPECT_TRUE(readFile(userFile).contains("[dialog]\nx="));
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("/Lisquor.ini")));
}
