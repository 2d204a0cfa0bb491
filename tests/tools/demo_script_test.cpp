/*
 * Starts the demo script in bash without a display, reads its output until the board shows a game,
 * fetches the overlay page it announces and then interrupts it. Everything is judged from outside,
 * through the printed text, an HTTP request and the process table. The same steps run twice, with
 * and without the network option. Reading /proc and sending a signal tie the test to Linux.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/event_waits.h"
#include "support/fake_stats_server.h"

// The demo as the README offers it, without a screen: the board is drawn in the terminal.

namespace {

// A written player row of the text board: row, on-court mark, number, a name.
const QRegularExpression playerRow(QStringLiteral(R"(\n[ >] +\d+ [ *] +\d+ \p{L})"));
// A digit is required because the text board prints a dash until a team's fouls have been written.
const QRegularExpression teamFouls(QStringLiteral(R"(Teamfouls \d)"));
// The overlay's address the demo prints.
const QRegularExpression overlayAddress(
    QStringLiteral(R"(Einblendung für den Stream: (http://127\.0\.0\.1:\d+/overlay))"));

// The page at the address, or an empty one when it does not answer with one.
QByteArray pageAt(const QString& address) {
    QNetworkAccessManager http;
    // A proxy set on the machine could otherwise be asked for the loopback address and fail the
    // request.
    http.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = http.get(QNetworkRequest(QUrl(address)));
    processEventsUntil([&] { return reply->isFinished(); }, static_cast<int>(timeOutMarginMs));
    const QByteArray page = reply->isFinished() && reply->error() == QNetworkReply::NoError
                                ? reply->readAll()
                                : QByteArray();
    reply->deleteLater();
    return page;
}

// Whether a process still runs the program file at this path.
bool programRuns(const QString& path) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        // The link in each process directory points to the program file being run. Entries that
        // are not processes have no such link and give an empty target, which matches no path.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (exe == path)
            return true;
    }
    return false;
}

// The parameter is an extra script argument, and an empty string stands for none.
class DemoScript : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoScript, ShowsTheGameOnTheBoardAndTheOverlayAndEndsWhatItStartedOnInterrupt) {
    QTemporaryDir runDir;
    ASSERT_TRUE(runDir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The connector is later looked for under this directory, so one started elsewhere on the
    // machine can't be mistaken for the demo's own.
    environment.insert(QStringLiteral("DEMO_RUN_DIR"), runDir.path());
    environment.insert(QStringLiteral("DEMO_STEP_MS"), QStringLiteral("50"));
    const quint16 feedPort = closedLoopbackPort(); // each run of the demo a port of its own
    environment.insert(QStringLiteral("DEMO_FEED_PORT"), QString::number(feedPort));
    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral(MONDREL_DEMO_SCRIPT)};
    // An empty parameter must not be passed on, since the script would receive it as a real, empty
    // argument.
    if (*GetParam() != '\0')
        arguments << QString::fromUtf8(GetParam());
    demo.start(QStringLiteral("bash"), arguments << QStringLiteral(MONDREL_BUILD_DIR));
    ASSERT_TRUE(demo.waitForStarted(10000));

    QString shown;
    QElapsedTimer clock;
    clock.start();
    // Stops when both patterns have appeared, when the demo ends by itself, or after 30 seconds.
    // The short wait inside lets all three be checked again even while no output comes.
    while (!(shown.contains(playerRow) && shown.contains(teamFouls)) &&
           demo.state() == QProcess::Running && clock.elapsed() < 30000) {
        demo.waitForReadyRead(200);
        shown += QString::fromUtf8(demo.readAll());
    }
    EXPECT_TRUE(shown.contains(playerRow)) << shown.right(3000).toStdString();
    EXPECT_TRUE(shown.contains(teamFouls));
    const QRegularExpressionMatch overlay = overlayAddress.match(shown);
    ASSERT_TRUE(overlay.hasMatch()) << "the demo names the overlay's address";
    EXPECT_EQ(overlay.captured(1), QStringLiteral("http://127.0.0.1:%1/overlay").arg(feedPort));
    EXPECT_TRUE(pageAt(overlay.captured(1)).contains("overlay.js"))
        << "the connector serves the overlay there";

    // Checked first because the interrupt proves nothing about a demo that has already ended. The
    // signal goes to the bash process alone, so the connector gets none from the test and its end
    // has to follow from the script's.
    ASSERT_EQ(demo.state(), QProcess::Running)
        << "the demo runs until interrupted: " << shown.right(3000).toStdString();
    ::kill(static_cast<pid_t>(demo.processId()), SIGINT);
    ASSERT_TRUE(demo.waitForFinished(15000));
    EXPECT_FALSE(programRuns(QDir(runDir.path()).filePath(QStringLiteral("mondrel-connector"))))
        << "the connector it started has ended with it";
}

INSTANTIATE_TEST_SUITE_P(SerialOrNetworkBoard, DemoScript, ::testing::Values("", "--network"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // option itself can't serve as one.
                             return *info.param == '\0' ? std::string("OnAPseudoTerminal")
                                                        : std::string("BehindADeviceServer");
                         });

} // namespace
