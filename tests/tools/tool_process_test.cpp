#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "link/server_link.h"
#include "link/tcp_client.h"
#include "support/event_waits.h"
#include "tools/statsim/dstv_document.h"

namespace {

// Waits until the text turns up in what the process wrote to the channel.
QString waitForOutput(QProcess& process, QProcess::ProcessChannel channel, const QString& text,
                      int timeoutMs = 10000) {
    QString seen;
    QElapsedTimer clock;
    clock.start();
    process.setReadChannel(channel);
    while (!seen.contains(text) && clock.elapsed() < timeoutMs) {
        process.waitForReadyRead(100);
        seen += QString::fromUtf8(process.readAll());
    }
    return seen;
}

int stop(QProcess& process, int signal) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    EXPECT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return process.exitCode();
}

TEST(StatsimProgram, RefusesABadCommandLineWithExitCodeTwoAndAMessage) {
    QProcess process;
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
        process.start(QStringLiteral(MONDREL_STATSIM),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                       QStringLiteral("--step-ms"), QStringLiteral("20")});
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
        EXPECT_TRUE(waitUntil(
            [&] { return ExchangeMessage(client, ServerMessages::data) != first; }, 10000))
            << "the game moves on between polls";
        CloseLink(client);

        EXPECT_EQ(stop(process, signal), 0);
        EXPECT_TRUE(
            QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("beendet")));
    }
}

TEST(BoardviewProgram, ShowsTheBoardInTextModeFromItsPseudoTerminal) {
    QTemporaryDir temp;
    const QString link = temp.filePath(QStringLiteral("board"));
    QProcess process;
    process.start(QStringLiteral(MONDREL_BOARDVIEW),
                  {QStringLiteral("--text"), QStringLiteral("--link"), link});
    const QString started =
        waitForOutput(process, QProcess::StandardOutput, QStringLiteral("liest von"));
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << started.toStdString();

    QFile device(link);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    device.write("\x1B` 0 72151 3J\xF6rg B\xE4"
                 "cker  \r\x1B"
                 "b 4\r\x1B"
                 "x\r");
    device.close();
    const QString shown =
        waitForOutput(process, QProcess::StandardOutput, QStringLiteral("Teamfouls 4"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Jörg Bäcker"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<ESC>x<CR>"))) << shown.toStdString();

    EXPECT_EQ(stop(process, SIGTERM), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the program";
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
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(path));
}

} // namespace
