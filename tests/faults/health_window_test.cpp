/*
 * Drives the connector's window through lost links, bad replies and board failures, and checks the
 * badge colour and both tooltips. The tests share a hand-moved clock: the fixture gives it to the
 * window, and pollAt serves a game moment, moves the clock one second and ticks the timers, so the
 * ages and start times in the tooltips are known exactly. The badge must show the worse of the two
 * sides: a failing board turns it red though the link is good, and the reverse.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>

#include "connector_run.h"
#include "support/fake_stats_server.h"
#include "ui/choice_box.h"
#include "watch_support.h"

namespace {

// The operator's view of a live game with faults: the icon's badge and the two tooltips,
// with the controls where and as they were.
class HealthWindow : public ConnectorRun {
protected:
    HealthWindow() {
        clock = [this] { return testClock.now; };
    }
    // Closes the window while testClock still exists: the clock lambda reads it, and this class's
    // members are destroyed before the base destructor runs.
    ~HealthWindow() override { closeWindow(); }

    // One poll a second, as the timer would run it.
    void pollAt(int tick) {
        serveMoment(tick);
        // The clock moves before the tick, so what this poll receives and sends carries the new
        // time and shows as 0 s old right after.
        testClock.advance(1);
        tickTimers();
    }

    void expectShown(HealthColour colour, const QString& link, const QString& board) {
        EXPECT_EQ(badgeShown(*window), colour);
        EXPECT_EQ(tooltipShown(*window->Button_Connect).toStdString(), link.toStdString());
        EXPECT_EQ(tooltipShown(*window->ComboBox_COM).toStdString(), board.toStdString());
    }

    QString serverAddress() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }
    QString com1() const { return QStringLiteral("COM1 (%1)").arg(boardPath); }

    TestClock testClock;
};

struct Layout {
    // Positions are relative to each control's parent, in findChildren order; an added or removed
    // control breaks equality too.
    std::vector<QRect> places;
    QSize window;
    bool operator==(const Layout&) const = default;
};

// gtest finds this through Layout's namespace, so it must stay there; a failure then reads like
// 800x600: 10,20,75x25.
void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout.window.width() << "x" << layout.window.height() << ":";
    for (const QRect& place : layout.places)
        *os << " " << place.x() << "," << place.y() << "," << place.width() << "x"
            << place.height();
}

Layout layoutOf(const Tfr_main& window) {
    Layout layout{{}, window.size()};
    // The form's own controls; a tooltip shown is a window of its own and does not count.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isWindow())
            layout.places.push_back(control->geometry());
    }
    return layout;
}

} // namespace

TEST_F(HealthWindow, FollowsTheLinkThroughOkStaleDownAndOkAgain) {
    openWindow(writeSettings());
    const Layout before = layoutOf(*window);
    const QString idle = QStringLiteral("Noch nichts an die Anzeigetafel gesendet");
    expectShown(HealthColour::Grey, QStringLiteral("Noch nicht verbunden"), idle);
    EXPECT_EQ(window->ComboBox_COM->itemData(0, Qt::ToolTipRole).toString(), boardPath)
        << "the entries keep their device paths";

    serveMoment(1);
    connectAsOperator();
    expectShown(HealthColour::Green,
                QStringLiteral("Verbunden mit %1 – noch keine Antwort").arg(serverAddress()), idle);

    pollAt(1);
    const QDateTime sentAt = testClock.now;
    // The age is worked out at each call, so the same lambda serves the later checks; 30 lines are
    // a whole board, 2 * 14 + 2.
    const auto linesSent = [&] {
        return com1() +
               QStringLiteral(": 30 Zeilen vor %1 s gesendet").arg(sentAt.secsTo(testClock.now));
    };
    testClock.advance(2);
    expectShown(
        HealthColour::Green,
        QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 2 s").arg(serverAddress()),
        linesSent());

    server->setScript([](const QString& message, int) {
        if (message.startsWith(QStringLiteral("<data>")))
            return PlannedReply{textFrame(QStringLiteral("<dsTV><unclosed>"))};
        return PlannedReply{textFrame(QStringLiteral("<ok/>"))};
    });
    pollAt(2);
    pollAt(3);
    EXPECT_EQ(badgeShown(*window), HealthColour::Green) << "two bad polls are not yet stale";
    // The last valid reply came at sentAt; 2 s without a poll and three bad polls of 1 s each give
    // 2 + 3 = 5, the age in the text.
    pollAt(4);
    expectShown(HealthColour::Amber,
                QStringLiteral("Seit 5 s keine verwertbare Antwort (kein XML)"), linesSent());

    // The usual answers must be back before the reconnect, or the poll after it would get broken
    // XML again.
    server->setScript({});
    server->dropConnection();
    window->CheckBox_AutoConnect->setChecked(false); // the test reconnects by itself below
    QString lostAt;
    // Stops at the first poll that finds the link gone, so lostAt is that poll's time; 20 rounds
    // bound the wait.
    for (int i = 0; i < 20 && lostAt.isEmpty(); ++i) {
        pollAt(5);
        if (window->Button_Connect->text() == QStringLiteral("Verbinden"))
            lostAt = testClock.shown();
    }
    ASSERT_FALSE(lostAt.isEmpty()) << "the dropped link was never noticed";
    expectShown(HealthColour::Red,
                QStringLiteral("Nicht verbunden seit %1 – Verbindung zu %2 verloren")
                    .arg(lostAt, serverAddress()),
                linesSent());

    connectAsOperator();
    pollAt(6);
    EXPECT_EQ(badgeShown(*window), HealthColour::Green);
    EXPECT_EQ(tooltipShown(*window->Button_Connect).toStdString(),
              QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s")
                  .arg(serverAddress())
                  .toStdString());
    EXPECT_EQ(layoutOf(*window), before) << "nothing moved or resized";
    EXPECT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"));
}

TEST_F(HealthWindow, FollowsTheBoardThroughOkFailingAndOkAgain) {
    startConnected();
    pollAt(1);
    expectShown(
        HealthColour::Green,
        QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(serverAddress()),
        com1() + QStringLiteral(": 30 Zeilen vor 0 s gesendet"));

    unplugBoard();
    pollAt(2);
    // Poll 3 runs a second later, yet the tooltip must keep the time of poll 2, which first met
    // the missing device.
    const QString goneAt = testClock.shown();
    pollAt(3);
    expectShown(
        HealthColour::Red,
        QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(serverAddress()),
        QStringLiteral("COM1: Gerät fehlt seit %1").arg(goneAt));

    plugInNewBoard();
    pollAt(4);
    expectShown(
        HealthColour::Green,
        QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(serverAddress()),
        com1() + QStringLiteral(": 30 Zeilen vor 0 s gesendet"));
    EXPECT_EQ(shownBoard(), boardAfterRefresh()) << "the board is whole again";

    // Another program holds the port when it comes back: the board is failing again.
    unplugBoard();
    // This poll meets the missing device; the other program then takes the port before poll 7,
    // whose time the tooltip must show because the reason has changed from missing to busy.
    pollAt(6);
    plugInNewBoard();
    QSerialPort other(boardPath);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    pollAt(7);
    const QString busyAt = testClock.shown();
    expectShown(
        HealthColour::Red,
        QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(serverAddress()),
        com1() + QStringLiteral(": von einem anderen Programm belegt seit %1").arg(busyAt));
    other.close();
    pollAt(8);
    EXPECT_EQ(badgeShown(*window), HealthColour::Green);
}

TEST_F(HealthWindow, SaysWhenNoPortIsChosen) {
    openWindow(writeSettings());
    window->ComboBox_COM->setItemIndex(-1);
    serveMoment(1);
    connectAsOperator();
    pollAt(1);
    // The failure dates from the first poll, one second after connecting, since pollAt has moved
    // the clock.
    const QString at = testClock.shown();
    expectShown(
        HealthColour::Red,
        QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(serverAddress()),
        QStringLiteral("Kein COM-Port gewählt (seit %1)").arg(at));
}
