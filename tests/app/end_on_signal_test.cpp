#include "common/end_on_signal.h"

#include <signal.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/tfr_main.h"
#include "link/server_link.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"

namespace {

/// The connector's own: a signal closes every window.
EndOnSignal connectorEnding() {
    return EndOnSignal(&QApplication::closeAllWindows, EndOnSignal::Requests::AlsoHangUp);
}

/// The real main window connected to a fake server, as the program runs it: shown, and
/// deleted when closed.
class EndingBySignal : public ::testing::Test {
protected:
    void openWindow(ErrorPresenter showError) {
        server = std::make_unique<FakeStatsServer>();
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No "dialog" section: closing must add it.
        file.write(QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\nautoconnect=1\n"
                                  "[ports]\nCOM1=/dev/null\n")
                       .arg(server->port())
                       .toUtf8());
        file.close();
        window = new Tfr_main(ConnectorEnvironment{settingsPath, std::move(showError)});
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        ASSERT_EQ(server->messages().value(0), ServerMessages::connect)
            << "the start-up connect reached the server";
    }

    /// Whether the server got the goodbye and the settings were written.
    void expectEndedAsByClosing() {
        EXPECT_TRUE(processEventsUntil([this] { return window.isNull(); }, 10000))
            << "the window closes";
        // The goodbye waits for its answer, so the server has it by now.
        EXPECT_EQ(server->messages().last(), ServerMessages::disconnect);
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("[dialog]\nx=")) << "the settings are written";
    }

    ~EndingBySignal() override { delete window.data(); }

    std::unique_ptr<FakeStatsServer> server;
    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("Lisquor.ini"));
    QPointer<Tfr_main> window;
};

} // namespace

TEST_F(EndingBySignal, TermInterruptAndHangUpEndTheConnectorAsClosingItsWindowDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        openWindow([](const QString&) {});
        if (HasFatalFailure())
            return;
        const EndOnSignal endOnSignal = connectorEnding();
        std::raise(signal);
        expectEndedAsByClosing();
        EXPECT_EQ(endOnSignal.received(), signal);
    }
}

TEST_F(EndingBySignal, AnOpenErrorBoxDoesNotKeepTheConnectorFromEnding) {
    openWindow({}); // the real, modal error box
    const EndOnSignal endOnSignal = connectorEnding();
    // Raised from inside the error box's own event loop, where nobody answers it.
    QTimer::singleShot(200, [] { std::raise(SIGTERM); });
    bool rescued = false; // so that a box left open fails the test instead of hanging it
    QTimer::singleShot(15000, [&rescued] {
        rescued = true;
        QApplication::closeAllWindows();
    });
    window->runShowingErrors([] { throw std::runtime_error("Aktualisieren misslungen"); });
    EXPECT_FALSE(rescued) << "the error box stayed open";
    expectEndedAsByClosing();
}

// The handler every program uses, with an ending of the test's own.
TEST(EndOnSignal, EachSignalAskedForRunsTheEndingOnceAndOnlyFromTheEventLoop) {
    using Requests = EndOnSignal::Requests;
    const struct {
        Requests requests;
        std::vector<int> numbers;
    } cases[] = {
        {Requests::InterruptOrTerminate, {SIGINT, SIGTERM}},
        {Requests::AlsoHangUp, {SIGINT, SIGTERM, SIGHUP}},
    };
    for (const auto& c : cases) {
        int endings = 0;
        const EndOnSignal endOnSignal([&endings] { ++endings; }, c.requests);
        for (const int signal : c.numbers) {
            SCOPED_TRACE(signal);
            const int before = endings;
            std::raise(signal);
            EXPECT_EQ(endings, before) << "the ending ran inside the signal handler";
            EXPECT_TRUE(processEventsUntil([&] { return endings > before; }, 10000));
            QCoreApplication::processEvents();
            EXPECT_EQ(endings, before + 1);
            EXPECT_EQ(endOnSignal.received(), signal);
        }
    }
}

TEST(EndOnSignal, LeavesASignalNotAskedForToTheSystemAndHandsBackTheRestWhenItGoes) {
    const auto handling = [](int signal) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        return current.sa_handler;
    };
    const auto hangUpBefore = handling(SIGHUP);
    {
        const EndOnSignal endOnSignal([] {}, EndOnSignal::Requests::InterruptOrTerminate);
        EXPECT_EQ(handling(SIGHUP), hangUpBefore);
        EXPECT_NE(handling(SIGINT), SIG_DFL);
        EXPECT_NE(handling(SIGTERM), SIG_DFL);
    }
    EXPECT_EQ(handling(SIGINT), SIG_DFL);
    EXPECT_EQ(handling(SIGTERM), SIG_DFL);
    EXPECT_EQ(handling(SIGHUP), hangUpBefore);
}
