#include "app/end_request_window.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <windows.h>

#include "app/tfr_main.h"
#include "link/server_link.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "support/test_ports.h"

// Windows asks the connector to end through a hidden top-level window of its own: taskkill
// posts a close request to every top-level window of the program, logoff and shutdown send
// the end of the session. Each ends the connector as closing its main window does.

namespace {

struct WindowSearch {
    HWND wanted = nullptr;
    bool found = false;
};

BOOL CALLBACK findTopLevel(HWND window, LPARAM search) {
    auto* searching = reinterpret_cast<WindowSearch*>(search);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (window == searching->wanted && process == GetCurrentProcessId())
        searching->found = true;
    return TRUE;
}

} // namespace

TEST(EndRequestWindow, IsAHiddenTopLevelWindowOfThisProgramAsTaskkillLooksForThem) {
    int ends = 0;
    const EndRequestWindow requests([&ends](EndRequest) { ++ends; });
    const auto window = static_cast<HWND>(requests.handle());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    WindowSearch search{window, false};
    EnumWindows(findTopLevel, reinterpret_cast<LPARAM>(&search));
    EXPECT_TRUE(search.found) << "among the top-level windows";
    EXPECT_EQ(ends, 0);
}

TEST(EndRequestWindow, EndsOnACloseRequestAndAtTheSessionsEndButNotWhenTheEndIsCancelled) {
    int ends = 0;
    std::optional<EndRequest> lastRequest;
    const EndRequestWindow requests([&](EndRequest request) {
        ++ends;
        lastRequest = request;
    });
    const auto window = static_cast<HWND>(requests.handle());

    // Posted, as taskkill does: it arrives through the event loop.
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_TRUE(processEventsUntil([&ends] { return ends == 1; }, 5000));
    EXPECT_EQ(lastRequest, EndRequest::Close);
    EXPECT_TRUE(IsWindow(window)) << "the window stays until the program ends";

    EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE)
        << "the session may end";
    EXPECT_EQ(ends, 1) << "nothing ends before the session really does";
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_EQ(ends, 1) << "another program cancelled the end";
    SendMessageW(window, WM_ENDSESSION, TRUE, 0); // shutdown
    EXPECT_EQ(ends, 2) << "ended before the answer, after which the system may end the process";
    EXPECT_EQ(lastRequest, EndRequest::SessionEnd);
}

namespace {

/// The real main window connected to a fake server, as the program runs it: shown, deleted
/// when closed, and ended through the end-request window as main() wires it.
class EndingByRequest : public ::testing::Test {
protected:
    void openWindow(ErrorPresenter showError) {
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No "dialog" section: closing must add it.
        file.write(QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\nautoconnect=1\n"
                                  "[ports]\nCOM1=/dev/null\n")
                       .arg(server.port())
                       .toUtf8());
        file.close();
        window = new Tfr_main(
            ConnectorEnvironment{settingsPath, std::move(showError), {}, {}, testPortLister()});
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        ASSERT_EQ(server.messages().value(0), ServerMessages::connect)
            << "the start-up connect reached the server";
    }

    ~EndingByRequest() override { delete window.data(); }

    /// Whether the server got the goodbye and the settings were written.
    void expectEndedAsByClosing() {
        EXPECT_TRUE(processEventsUntil([this] { return window.isNull(); }, 10000))
            << "the window closes";
        EXPECT_EQ(server.messages().last(), ServerMessages::disconnect);
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("[dialog]")) << "the settings are written";
    }

    FakeStatsServer server;
    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("Lisquor.ini"));
    QPointer<Tfr_main> window;
    // As main() wires it.
    EndRequestWindow requests{[this](EndRequest request) {
        if (request == EndRequest::SessionEnd && window)
            window->sessionEnding();
        QApplication::closeAllWindows();
    }};
};

} // namespace

TEST_F(EndingByRequest, ACloseRequestEndsTheConnectorAsClosingItsWindowDoes) {
    openWindow([](const QString&) {});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PostMessageW(static_cast<HWND>(requests.handle()), WM_CLOSE, 0, 0));
    expectEndedAsByClosing();
}

TEST_F(EndingByRequest, TheSessionsEndHasSaidGoodbyeAndWrittenTheSettingsBeforeItIsAnswered) {
    openWindow([](const QString&) {});
    ASSERT_FALSE(HasFatalFailure());
    const auto window = static_cast<HWND>(requests.handle());
    LRESULT mayEnd = FALSE;
    QString lastMessageAtTheAnswer;
    QByteArray settingsAtTheAnswer;
    // Sent from the event loop, as the system's messages arrive.
    QTimer::singleShot(0, [&] {
        mayEnd = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        // Once the answer is given, the system may end the process.
        lastMessageAtTheAnswer = server.messages().last();
        QFile file(settingsPath);
        if (file.open(QIODevice::ReadOnly))
            settingsAtTheAnswer = file.readAll();
    });
    expectEndedAsByClosing();
    EXPECT_EQ(mayEnd, TRUE);
    EXPECT_EQ(lastMessageAtTheAnswer, ServerMessages::disconnect);
    EXPECT_TRUE(settingsAtTheAnswer.contains("[dialog]")) << "the settings are written";
}

TEST_F(EndingByRequest, AnOpenErrorBoxDoesNotKeepTheConnectorFromEnding) {
    openWindow({}); // the real, modal error box
    ASSERT_FALSE(HasFatalFailure());
    const auto window = static_cast<HWND>(requests.handle());
    // Posted from inside the error box's own event loop, where nobody answers it.
    QTimer::singleShot(200, [window] { PostMessageW(window, WM_CLOSE, 0, 0); });
    bool rescued = false; // so that a box left open fails the test instead of hanging it
    QTimer::singleShot(15000, [&rescued] {
        rescued = true;
        QApplication::closeAllWindows();
    });
    this->window->runShowingErrors([] { throw std::runtime_error("Aktualisieren misslungen"); });
    EXPECT_FALSE(rescued) << "the error box stayed open";
    expectEndedAsByClosing();
}

// Nobody reads a box while the session ends, and it would hold the shutdown up: a settings
// file that cannot be written goes to the log, and the answer comes at once.
TEST_F(EndingByRequest, ASettingsWriteThatFailsAtTheSessionsEndIsLoggedWithoutABox) {
    openWindow({}); // the real, modal error box
    ASSERT_FALSE(HasFatalFailure());
    // Another program holds the file sharing nothing: it can be neither read nor written.
    const HANDLE holder =
        CreateFileW(reinterpret_cast<const wchar_t*>(settingsPath.utf16()), GENERIC_READ, 0,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const auto endWindow = static_cast<HWND>(requests.handle());
    bool rescued = false; // so that a box left open fails the test instead of hanging it
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, &rescue, [&rescued] {
        rescued = true;
        QApplication::closeAllWindows();
    });
    rescue.start(15000);
    bool answered = false;
    QTimer::singleShot(0, &rescue, [&] {
        SendMessageW(endWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        SendMessageW(endWindow, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        answered = !rescued;
    });
    EXPECT_TRUE(processEventsUntil([this] { return window.isNull(); }, 20000));
    CloseHandle(holder);
    EXPECT_TRUE(answered) << "a box held the answer up";
    QFile log(folder.filePath(QStringLiteral("Mondrel.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("Einstellungen nicht geschrieben")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Fehler beim Ende der Sitzung, ohne Meldung")));
}
