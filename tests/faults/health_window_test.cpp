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

    // One poll a second, as the timer would run it.
    void PollAt(int tick) {
        serveMoment(tick);
        testClock.Advance(1);
        tickTimers();
    }

    void ExpectShown(HealthColour colour, const QString& link, const QString& board) {
        EXPECT_EQ(BadgeShown(*window), colour);
        EXPECT_EQ(TooltipShown(*window->Button_Connect).toStdString(), link.toStdString());
        EXPECT_EQ(TooltipShown(*window->ComboBox_COM).toStdString(), board.toStdString());
    }

    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }
    QString Com1() const { return QStringLiteral("COM1 (%1)").arg(boardPath); }

    TestClock testClock;
};

struct Layout {
    std::vector<QRect> places;
    QSize window;
    bool operator==(const Layout&) const = default;
};

void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout.window.width() << "x" << layout.window.height() << ":";
    for (const QRect& place : layout.places)
        *os << " " << place.x() << "," << place.y() << "," << place.width() << "x"
            << place.height();
}

Layout LayoutOf(const Tfr_main& window) {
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
    const Layout before = LayoutOf(*window);
    const QString idle = QStringLiteral("Noch nichts an die Anzeigetafel gesendet");
    ExpectShown(HealthColour::Grey, QStringLiteral("Noch nicht verbunden"), idle);
    EXPECT_EQ(window->ComboBox_COM->itemData(0, Qt::ToolTipRole).toString(), boardPath)
        << "the entries keep their device paths";

    serveMoment(1);
    Connect();
    ExpectShown(HealthColour::Green,
                QStringLiteral("Verbunden mit %1 – noch keine Antwort").arg(Server()), idle);

    PollAt(1);
    const QDateTime sentAt = testClock.now;
    const auto linesSent = [&] {
        return Com1() +
               QStringLiteral(": 30 Zeilen vor %1 s gesendet").arg(sentAt.secsTo(testClock.now));
    };
    testClock.Advance(2);
    ExpectShown(HealthColour::Green,
                QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 2 s").arg(Server()),
                linesSent());

    server->setScript([](const QString& message, int) {
        if (message.startsWith(QStringLiteral("<data>")))
            return PlannedReply{textFrame(QStringLiteral("<dsTV><unclosed>"))};
        return PlannedReply{textFrame(QStringLiteral("<ok/>"))};
    });
    PollAt(2);
    PollAt(3);
    EXPECT_EQ(BadgeShown(*window), HealthColour::Green) << "two bad polls are not yet stale";
    PollAt(4);
    ExpectShown(HealthColour::Amber,
                QStringLiteral("Seit 5 s keine verwertbare Antwort (kein XML)"), linesSent());

    server->setScript({});
    server->dropConnection();
    window->CheckBox_AutoConnect->setChecked(false); // the test reconnects by itself below
    QString lostAt;
    for (int i = 0; i < 20 && lostAt.isEmpty(); ++i) {
        PollAt(5);
        if (window->Button_Connect->text() == QStringLiteral("Verbinden"))
            lostAt = testClock.Shown();
    }
    ASSERT_FALSE(lostAt.isEmpty()) << "the dropped link was never noticed";
    ExpectShown(
        HealthColour::Red,
        QStringLiteral("Nicht verbunden seit %1 – Verbindung zu %2 verloren").arg(lostAt, Server()),
        linesSent());

    Connect();
    PollAt(6);
    EXPECT_EQ(BadgeShown(*window), HealthColour::Green);
    EXPECT_EQ(TooltipShown(*window->Button_Connect).toStdString(),
              QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s")
                  .arg(Server())
                  .toStdString());
    EXPECT_EQ(LayoutOf(*window), before) << "nothing moved or resized";
    EXPECT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"));
}

TEST_F(HealthWindow, FollowsTheBoardThroughOkFailingAndOkAgain) {
    startConnected();
    PollAt(1);
    ExpectShown(HealthColour::Green,
                QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(Server()),
                Com1() + QStringLiteral(": 30 Zeilen vor 0 s gesendet"));

    unplugBoard();
    PollAt(2);
    const QString goneAt = testClock.Shown();
    PollAt(3);
    ExpectShown(HealthColour::Red,
                QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(Server()),
                QStringLiteral("COM1: Gerät fehlt seit %1").arg(goneAt));

    plugInNewBoard();
    PollAt(4);
    ExpectShown(HealthColour::Green,
                QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(Server()),
                Com1() + QStringLiteral(": 30 Zeilen vor 0 s gesendet"));
    EXPECT_EQ(shownBoard(), boardAfterRefresh()) << "the board is whole again";

    // Another program holds the port when it comes back: the board is failing again.
    unplugBoard();
    PollAt(6);
    plugInNewBoard();
    QSerialPort other(boardPath);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    PollAt(7);
    const QString busyAt = testClock.Shown();
    ExpectShown(HealthColour::Red,
                QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(Server()),
                Com1() + QStringLiteral(": von einem anderen Programm belegt seit %1").arg(busyAt));
    other.close();
    PollAt(8);
    EXPECT_EQ(BadgeShown(*window), HealthColour::Green);
}

TEST_F(HealthWindow, SaysWhenNoPortIsChosen) {
    openWindow(writeSettings());
    window->ComboBox_COM->setItemIndex(-1);
    serveMoment(1);
    Connect();
    PollAt(1);
    const QString at = testClock.Shown();
    ExpectShown(HealthColour::Red,
                QStringLiteral("Verbunden mit %1 – letzte gültige Antwort vor 0 s").arg(Server()),
                QStringLiteral("Kein COM-Port gewählt (seit %1)").arg(at));
}
