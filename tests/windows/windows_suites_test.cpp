#include <gtest/gtest.h>

#include <iostream>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/event_waits.h"
#include "support/remote_terminal.h"
#include "terminal_service.h"

// The Windows build's device suites, run under wine with their serial boards on
// pseudo-terminals of this side: wine's COM5 and COM6 lead to links that the terminal service
// points at a fresh terminal for each board, and the suite reads and stalls them through the
// service. Their network boards listen on loopback in the suite itself.

namespace {

// Wine starts a program in seconds, more on a loaded machine; a suite runs well within this.
constexpr int suiteMs = 300000;

struct WindowsSuite {
    const char* name;
    const char* program; ///< in the Windows build folder
};

void PrintTo(const WindowsSuite& suite, std::ostream* os) {
    *os << suite.name;
}

class WindowsDeviceSuite : public ::testing::TestWithParam<WindowsSuite> {
protected:
    /// Runs wine-run with the arguments; its exit code, -1 when it did not end in time.
    int wine(const QStringList& arguments) const {
        QProcess process;
        process.start(wineRun, arguments);
        return process.waitForFinished(suiteMs) ? process.exitCode() : -1;
    }

    /// Points wine's port at the service's link; the wine server reads it at its next start.
    void mapPort(const QString& comPort) const {
        ASSERT_EQ(
            wine({QStringLiteral("reg"), QStringLiteral("add"),
                  QStringLiteral("HKLM\\Software\\Wine\\Ports"), QStringLiteral("/v"), comPort,
                  QStringLiteral("/d"), service.linkPath(comPort), QStringLiteral("/f")}),
            0);
    }

    /// Takes the ports away again, so that the other tests find wine's ports as they were.
    void TearDown() override {
        if (!portsMapped)
            return;
        for (const char* comPort : {"COM5", "COM6"})
            wine({QStringLiteral("reg"), QStringLiteral("delete"),
                  QStringLiteral("HKLM\\Software\\Wine\\Ports"), QStringLiteral("/v"),
                  QString::fromLatin1(comPort), QStringLiteral("/f")});
        waitForWineServer();
    }

    void waitForWineServer() const {
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WINEPREFIX"), wineprefix);
        server.setProcessEnvironment(environment);
        server.start(QStringLiteral("wineserver"), {QStringLiteral("-w")});
        server.waitForFinished(suiteMs);
    }

    QDir build{qEnvironmentVariable("MONDREL_WINDOWS_BUILD")};
    QString wineRun = build.filePath(QStringLiteral("wine-run"));
    QString wineprefix = qEnvironmentVariable("MONDREL_WINEPREFIX");
    QTemporaryDir links;
    TerminalService service{links.path()};
    bool portsMapped = false;
};

const WindowsSuite suites[] = {
    {"DevicePorts", "tests/board/test_board_device.exe"},
    {"BoardHeals", "tests/faults/test_board_heals.exe"},
};

} // namespace

TEST_P(WindowsDeviceSuite, PassesUnderWineWithItsSerialBoardsOnPseudoTerminals) {
    if (qEnvironmentVariableIsEmpty("MONDREL_WINDOWS_BUILD") || wineprefix.isEmpty())
        GTEST_SKIP() << "MONDREL_WINDOWS_BUILD and MONDREL_WINEPREFIX are not set; .ci/windows "
                        "runs this test after the cross build";
    const QString program = build.filePath(QString::fromUtf8(GetParam().program));
    if (!QFile::exists(wineRun) || !QFile::exists(program))
        GTEST_SKIP() << "no " << program.toStdString();
    portsMapped = true;
    mapPort(QStringLiteral("COM5"));
    mapPort(QStringLiteral("COM6"));
    waitForWineServer();

    QProcess suite;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RemoteTerminal::serviceVariable), service.address());
    suite.setProcessEnvironment(environment);
    suite.setWorkingDirectory(QFileInfo(program).path());
    suite.start(wineRun, {program});
    // The service answers in this thread's event loop while the suite runs.
    const bool ended =
        processEventsUntil([&] { return suite.state() == QProcess::NotRunning; }, suiteMs);
    if (!ended)
        suite.kill();
    suite.waitForFinished(10000);
    std::cout << suite.readAllStandardOutput().toStdString();
    // The wine server writes there too: a dump of its objects whenever a terminal it holds
    // hangs up, as each fresh board's does.
    const QByteArray errors = suite.readAllStandardError();
    ASSERT_TRUE(ended) << "the suite did not end within " << suiteMs << " ms\n"
                       << errors.toStdString();
    EXPECT_EQ(suite.exitCode(), 0) << "a case failed; its output is above\n"
                                   << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, WindowsDeviceSuite, ::testing::ValuesIn(suites),
                         [](const auto& info) { return std::string(info.param.name); });
