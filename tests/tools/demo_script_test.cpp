#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

// The demo as the README offers it, without a screen: the board is drawn in the terminal.

namespace {

// A written player row of the text board: row, on-court mark, number, a name.
const QRegularExpression playerRow(QStringLiteral(R"(\n[ >] +\d+ [ *] +\d+ \p{L})"));
const QRegularExpression teamFouls(QStringLiteral(R"(Teamfouls \d)"));

// Whether a process still runs the program file at this path.
bool programRuns(const QString& path) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (exe == path)
            return true;
    }
    return false;
}

class DemoScript : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoScript, ShowsTheGameOnTheBoardAndEndsWhatItStartedOnInterrupt) {
    QTemporaryDir runDir;
    ASSERT_TRUE(runDir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DEMO_RUN_DIR"), runDir.path());
    environment.insert(QStringLiteral("DEMO_STEP_MS"), QStringLiteral("50"));
    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral(MONDREL_DEMO_SCRIPT)};
    if (*GetParam() != '\0')
        arguments << QString::fromUtf8(GetParam());
    demo.start(QStringLiteral("bash"), arguments << QStringLiteral(MONDREL_BUILD_DIR));
    ASSERT_TRUE(demo.waitForStarted(10000));

    QString shown;
    QElapsedTimer clock;
    clock.start();
    while (!(shown.contains(playerRow) && shown.contains(teamFouls)) &&
           demo.state() == QProcess::Running && clock.elapsed() < 30000) {
        demo.waitForReadyRead(200);
        shown += QString::fromUtf8(demo.readAll());
    }
    EXPECT_TRUE(shown.contains(playerRow)) << shown.right(3000).toStdString();
    EXPECT_TRUE(shown.contains(teamFouls));

    ASSERT_EQ(demo.state(), QProcess::Running)
        << "the demo runs until interrupted: " << shown.right(3000).toStdString();
    ::kill(static_cast<pid_t>(demo.processId()), SIGINT);
    ASSERT_TRUE(demo.waitForFinished(15000));
    EXPECT_FALSE(programRuns(QDir(runDir.path()).filePath(QStringLiteral("mondrel-connector"))))
        << "the connector it started has ended with it";
}

INSTANTIATE_TEST_SUITE_P(SerialOrNetworkBoard, DemoScript, ::testing::Values("", "--network"),
                         [](const auto& info) {
                             return *info.param == '\0' ? std::string("OnAPseudoTerminal")
                                                        : std::string("BehindADeviceServer");
                         });

} // namespace
