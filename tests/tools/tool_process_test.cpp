/*
 * Starts the built statsim and boardview programs as child processes and checks them from outside,
 * through their output, exit codes, sockets, pseudo-terminal and capture files. Tests of a running
 * program wait for a line that says it is ready, take the port or link from there, feed or poll
 * it, and end it with a signal. The other tests let the program finish by itself and then check
 * its exit code and messages. The expected texts are the programs' German output.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "link/server_link.h"
#include "link/tcp_client.h"
#include "records/capture_format.h"
#include "support/event_waits.h"
#include "tools/statsim/dstv_document.h"

namespace {

// Waits until the text turns up in what the process wrote to the channel.
QString waitForOutput(QProcess& process, QProcess::ProcessChannel channel, const QString& text,
                      int timeoutMs = 10000) {
    // What is read here is taken out of the process, so a later read of the channel sees only
    // newer output. On a timeout the text so far is returned, which lets the caller show it in the
    // failure message.
    QString seen;
    QElapsedTimer clock;
    clock.start();
    process.setReadChannel(channel);
    while (!seen.contains(text) && clock.elapsed() < timeoutMs) {
        // Waiting in slices of 100 ms lets the loop check the time limit again even when the
        // process writes nothing.
        process.waitForReadyRead(100);
        seen += QString::fromUtf8(process.readAll());
    }
    return seen;
}

// Sends the signal and returns the exit code. QProcess reports a process killed by a signal as
// CrashExit, so NormalExit shows that the program handled the signal and ended by itself.
int stop(QProcess& process, int signal) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    EXPECT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return process.exitCode();
}

// As the connector: "--version" prints the name and the version, and ends the program.
TEST(ToolPrograms, AnswerVersionWithTheirNameAndVersion) {
    const std::pair<const char*, const char*> programs[] = {
        {MONDREL_STATSIM, "mondrel-statsim 1.1.0.34\n"},
        {MONDREL_BOARDVIEW, "mondrel-boardview 1.1.0.34\n"},
    };
    for (const auto& [program, expected] : programs) {
        SCOPED_TRACE(program);
        QProcess process;
        process.start(QString::fromUtf8(program), {QStringLiteral("--version")});
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), 0);
        // The whole standard output must match, including the line end, so no extra line may be
        // printed.
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), expected);
    }
}

TEST(StatsimProgram, RefusesABadCommandLineWithExitCodeTwoAndAMessage) {
    QProcess process;
    // A bad command line ends with code 2, and the message has to name the option that would allow
    // this address.
    process.start(QStringLiteral(MONDREL_STATSIM),
                  {QStringLiteral("--listen"), QStringLiteral("10.1.2.3:1234")});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
    const QString message = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(message.contains(QStringLiteral("--allow-remote"))) << message.toStdString();
}

TEST(StatsimProgram, ServesAGameAndStopsCleanlyOnInterruptOrTerminate) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        // A step of 20 ms makes the game change soon enough for the polls below.
        process.start(QStringLiteral(MONDREL_STATSIM),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                       QStringLiteral("--step-ms"), QStringLiteral("20")});
        // The system picks the port, so the program's own message is the only place to learn it.
        // It also shows that the server is ready for the client.
        const QString started =
            waitForOutput(process, QProcess::StandardError, QStringLiteral("lauscht auf"));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("lauscht auf 127\\.0\\.0\\.1:(\\d+)")).match(started);
        ASSERT_TRUE(match.hasMatch()) << started.toStdString();

        TcpClient client;
        client.host = QStringLiteral("127.0.0.1");
        client.port = static_cast<std::uint16_t>(match.captured(1).toUInt());
        client.Connect();
        ExchangeMessage(client, ServerMessages::connect);
        const QString first = ExchangeMessage(client, ServerMessages::data);
        EXPECT_TRUE(isDstvDocument(first)) << first.toStdString();
        // Two polls may fall within the same game step, so the test keeps polling until the
        // document differs from the first.
        EXPECT_TRUE(waitUntil(
            [&] { return ExchangeMessage(client, ServerMessages::data) != first; }, 10000))
            << "the game moves on between polls";
        CloseLink(client);

        EXPECT_EQ(stop(process, signal), 0);
        // The start message was already consumed by waitForOutput, so this reads what the program
        // wrote after it.
        EXPECT_TRUE(
            QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("beendet")));
    }
}

TEST(BoardviewProgram, ShowsTheBoardInTextModeFromItsPseudoTerminal) {
    QTemporaryDir temp;
    // Only a name so far: the program has to create the link itself.
    const QString link = temp.filePath(QStringLiteral("board"));
    QProcess process;
    process.start(QStringLiteral(MONDREL_BOARDVIEW),
                  {QStringLiteral("--text"), QStringLiteral("--link"), link});
    // The link is checked and opened only after this message, when the program has set up its
    // terminal.
    const QString started =
        waitForOutput(process, QProcess::StandardOutput, QStringLiteral("liest von"));
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << started.toStdString();

    QFile device(link);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Three writes, each from ESC to CR, with the name in Latin-1, where F6 is ö and E4 is ä. The
    // literal is split because a hex escape takes in every hex digit that follows: unsplit, the c
    // of \xE4c and the b of \x1Bb would become part of the number.
    device.write("\x1B` 0 72151 3J\xF6rg B\xE4"
                 "cker  \r\x1B"
                 "b 4\r\x1B"
                 "x\r");
    device.close();
    const QString shown =
        waitForOutput(process, QProcess::StandardOutput, QStringLiteral("Teamfouls 4"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Jörg Bäcker"))) << shown.toStdString();
    // A write the board does not know is shown with its control characters spelled out.
    EXPECT_TRUE(shown.contains(QStringLiteral("<ESC>x<CR>"))) << shown.toStdString();

    EXPECT_EQ(stop(process, SIGTERM), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the program";
}

// As a device server in raw TCP mode: the connector's bytes over a TCP connection, and a
// connection made after the first was closed is read as well.
TEST(BoardviewProgram, ShowsTheBoardInTextModeFromTheConnectionsItListensFor) {
    QProcess process;
    process.start(
        QStringLiteral(MONDREL_BOARDVIEW),
        {QStringLiteral("--text"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    // The address is announced on standard error, while the board itself goes to standard output.
    const QString started =
        waitForOutput(process, QProcess::StandardError, QStringLiteral("lauscht auf"));
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral("lauscht auf tcp://127\\.0\\.0\\.1:(\\d+)"))
            .match(started);
    ASSERT_TRUE(address.hasMatch()) << started.toStdString();
    const auto port = static_cast<quint16>(address.captured(1).toUInt());

    // Each write gets a connection of its own. The name comes from the first and the team fouls
    // from the second, so both connections must have been read.
    for (const QByteArray& bytes : {QByteArray("\x1B` 0 72151 3J\xF6rg B\xE4"
                                               "cker  \r"),
                                    QByteArray("\x1B"
                                               "b 4\r")}) {
        QTcpSocket board;
        board.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(board.waitForConnected(5000));
        board.write(bytes);
        ASSERT_TRUE(board.waitForBytesWritten(5000));
        board.disconnectFromHost();
        // The socket may already be disconnected here, and waitForDisconnected must not be called
        // in that state.
        if (board.state() != QAbstractSocket::UnconnectedState)
            board.waitForDisconnected(5000);
    }
    const QString shown =
        waitForOutput(process, QProcess::StandardOutput, QStringLiteral("Teamfouls 4"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Jörg Bäcker"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Teamfouls 4"))) << shown.toStdString();
    EXPECT_EQ(stop(process, SIGTERM), 0);
}

TEST(BoardviewProgram, RefusesToListenBeyondLoopbackWithoutBeingAsked) {
    QProcess process;
    process.start(QStringLiteral(MONDREL_BOARDVIEW),
                  {QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")});
    ASSERT_TRUE(process.waitForFinished(5000));
    // The same exit code as statsim gives for a refused address. The link test below expects 1
    // instead, for a valid command line that cannot be carried out.
    EXPECT_EQ(process.exitCode(), 2);
    const QString message = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(message.contains(QStringLiteral("--allow-remote"))) << message.toStdString();
}

TEST(BoardviewProgram, RefusesALinkWhereAFileAlreadyIs) {
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("taken"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess process;
    process.start(QStringLiteral(MONDREL_BOARDVIEW),
                  {QStringLiteral("--text"), QStringLiteral("--link"), path});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 1);
    // The file must still be a regular file, not replaced by a link to the terminal.
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(path));
}

// A capture as support receives it: one line damaged on the way and the end cut short.
QString writeDamagedCapture(const QTemporaryDir& temp) {
    // The fixed offset of 7200 s, which is +02:00, keeps the recorded times independent of the
    // time zone of the machine.
    const auto at = [](int hour, int minute, int second) {
        return QDateTime(QDate(2024, 5, 4), QTime(hour, minute, second), Qt::OffsetFromUTC, 7200);
    };
    const QString path = temp.filePath(QStringLiteral("Mondrel.capture"));
    QFile file(path);
    // ASSERT_TRUE cannot be used here, because it returns without a value and this function
    // returns a path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(captureHeader() + // lines 1-2
               captureLine(at(20, 41, 0), "\x1B` 0 72151 3J\xF6rg B\xE4"
                                          "cker  \r") + // line 3
               "2024-05-04 20:41:0?.000+02:00 1B62\n" + // line 4
               captureLine(at(20, 41, 5), "\x1B"
                                          "b 4\r") + // line 5
               captureLine(at(20, 42, 0), "\x1B"
                                          "b 5\r") + // line 6
               captureLine(at(20, 42, 1), "\x1B"
                                          "c 2\r")
                   .chopped(5)); // line 7
    return path;
}

TEST(BoardviewProgram, ShowsTheBoardOfACaptureAtAMomentAndNamesTheLinesItCouldNotRead) {
    QTemporaryDir temp;
    const QString capture = writeDamagedCapture(temp);
    QProcess process;
    process.start(QStringLiteral(MONDREL_BOARDVIEW),
                  {QStringLiteral("--replay"), capture, QStringLiteral("--at"),
                   QStringLiteral("20:41:05"), QStringLiteral("--text")});
    ASSERT_TRUE(process.waitForFinished(10000));
    // Damaged lines are reported but do not make the program fail.
    EXPECT_EQ(process.exitCode(), 0);
    const QString shown = QString::fromUtf8(process.readAllStandardOutput());
    const QString problems = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(shown.contains(QStringLiteral("Stand 20:41:05: 2 Schreibvorgänge")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Jörg Bäcker"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("HEIM  Teamfouls 4"))) << shown.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("Zeile 4 nicht lesbar")))
        << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("Zeile 7 nicht lesbar: unvollständig")))
        << problems.toStdString();
}

TEST(BoardviewProgram, PlaysACaptureAtItsPaceTimesTheSpeedAndEndsWithTheLastBoard) {
    QTemporaryDir temp;
    const QString capture = writeDamagedCapture(temp);
    QProcess process;
    QElapsedTimer clock;
    // Started before the process, so the time includes its startup. That can only lengthen it,
    // which is why just a lower limit is checked.
    clock.start();
    process.start(QStringLiteral(MONDREL_BOARDVIEW),
                  {QStringLiteral("--replay"), capture, QStringLiteral("--speed"),
                   QStringLiteral("100"), QStringLiteral("--text")});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    // 60 s recorded between the first and the last record, a hundred times as fast.
    EXPECT_GE(clock.elapsed(), 600);
    const QString shown = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype last = shown.lastIndexOf(QStringLiteral("HEIM  Teamfouls"));
    ASSERT_GE(last, 0) << shown.toStdString();
    EXPECT_TRUE(shown.mid(last).startsWith(QStringLiteral("HEIM  Teamfouls 5")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Jörg Bäcker")));
}

} // namespace
