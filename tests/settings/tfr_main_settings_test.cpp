/*
 * Drives the real main window through the life of its settings: it is opened on a temporary file,
 * its widgets are compared with what the file says, some are changed, and the file is read back
 * after FormClose or close. The fixture's openWindow passes the path and an error callback to
 * Tfr_main, and stored reads the result afresh. Other tests cover odd input, such as pasted line
 * breaks and negative indexes, and writes that fail or meet a file held open.
 */
#include "app/tfr_main.h"

#include <functional>
#include <memory>
#include <utility>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include "settings/connector_settings.h"
#include "settings/ini_file.h"
#include "support/held_file.h"
#include "support/qt_printing.h"
#include "support/temp_ini.h"
#include "ui/choice_box.h"
#include "support/test_ports.h"

namespace {

// The port list reads its devices from this section; /dev/null stands in for an adapter.
const QByteArray threePorts = "[ports]\nCOM1=/dev/null\nCOM2=/dev/null\nCOM3=/dev/null\n";

/// The real main window on a settings file of the test's own, with its errors recorded.
class MainWindowSettings : public ::testing::Test {
protected:
    // The error callback captures the fixture, so a window must not outlive it; the tests keep
    // theirs in local variables.
    std::unique_ptr<Tfr_main> openWindow(const QString& path, FileReplace replace = {}) {
        return std::make_unique<Tfr_main>(
            ConnectorEnvironment{path,
                                 [this](const QString& message) { errors << message; },
                                 {},
                                 {},
                                 testPortLister(),
                                 std::move(replace)});
    }
    std::unique_ptr<Tfr_main> openWindow() { return openWindow(ini.path()); }

    /// What the file holds now, as the next start would read it.
    ConnectorSettings stored() const {
        // A new IniFile each time, so the values come from the disk and not from the window. Keys
        // missing in the file take the defaults of ConnectorSettings.
        return readConnectorSettings(IniFile(ini.path()), ConnectorSettings{});
    }

    TempIni ini;
    QStringList errors;
};

} // namespace

TEST_F(MainWindowSettings, StartsWithTheDefaultsWithoutAFileAndCreatesItAtClose) {
    const auto window = openWindow();
    EXPECT_EQ(window->Edit_Server->text(), QStringLiteral("localhost"));
    EXPECT_EQ(window->Edit_Port->text(), QStringLiteral("1234"));
    EXPECT_EQ(window->ComboBox_Interval->currentText(), QStringLiteral("1 sec"));
    EXPECT_FALSE(window->CheckBox_XML->isChecked());
    EXPECT_FALSE(window->CheckBox_AutoConnect->isChecked());
    EXPECT_EQ(window->CFG_Names, 0);
    EXPECT_EQ(window->pos(), QPoint(100, 100));
    EXPECT_FALSE(QFile::exists(ini.path())) << "reading creates nothing";

    window->FormClose();
    EXPECT_TRUE(errors.isEmpty());
    // The default index comes from the port list, so it is taken from the window instead of being
    // fixed in the expected text.
    const QString com = QString::number(window->ComboBox_COM->itemIndex());
    // Compares the whole file byte for byte: the order of sections and keys and the blank lines
    // between sections are part of what is checked.
    EXPECT_EQ(ini.read(), QStringLiteral("[connections]\nhub=localhost\nport=1234\ncom=%1\n"
                                         "interval=0\nxml=0\nautoconnect=0\n\n[settings]\n"
                                         "names=0\n\n[dialog]\nx=100\ny=100\n")
                              .arg(com)
                              .toUtf8());
}

#ifndef Q_OS_WIN // counted with inotify

// A settings file grown large (a 1 MB one took seconds under the sanitizers) is read once for
// the port list and all the values, not once for every key.
TEST_F(MainWindowSettings, ReadsTheFileOnceAtStart) {
    // Written before the watch is added, so that this open is not counted. With autoconnect=0 the
    // window does not try to connect at start.
    ini.write(threePorts + "[connections]\nhub=10.0.0.5\nport=4711\nautoconnect=0\n");
    // Non-blocking, so that the read below fails once the queue is empty and ends the loop,
    // instead of waiting for another event.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(ini.path()).constData(), IN_OPEN), 0);

    const auto window = openWindow();
    EXPECT_EQ(window->Edit_Server->text(), QStringLiteral("10.0.0.5"));
    // Together with the address above this shows that the ports and the values were both taken
    // from the file, so the count covers both.
    EXPECT_EQ(window->ComboBox_COM->count(), 3);

    int opens = 0;
    // The buffer is read through inotify_event pointers below, hence the alignment.
    alignas(inotify_event) char events[4096];
    for (ssize_t size; (size = ::read(watcher, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opens += (event->mask & IN_OPEN) ? 1 : 0;
            // Events have a variable length: the fixed header is followed by len bytes of name,
            // and the next event starts after both.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watcher);
    EXPECT_EQ(opens, 1);
}

#endif

TEST_F(MainWindowSettings, ShowsTheStoredValuesAndStoresWhatTheOperatorChanged) {
    // Each value tests a reading rule: the quotes around the hub are dropped, x=0x20 is
    // hexadecimal and gives 32, interval=2 picks the third entry, and com=7 lies beyond the three
    // ports.
    ini.write("; operator's note\n"
              "[connections]\nhub=\"10.0.0.5\"\nport=4711\ncom=7\ninterval=2\nxml=1\n"
              "autoconnect=0\n[settings]\nnames=12\n[dialog]\nx=0x20\ny=40\n"
              "[extra]\nkeep=me\n" +
              threePorts);
    const auto window = openWindow();
    EXPECT_EQ(window->Edit_Server->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(window->Edit_Port->text(), QStringLiteral("4711"));
    ASSERT_EQ(window->ComboBox_COM->count(), 3);
    EXPECT_EQ(window->ComboBox_COM->itemIndex(), 7);
    EXPECT_EQ(window->ComboBox_COM->currentIndex(), -1) << "an index past the list shows nothing";
    EXPECT_EQ(window->ComboBox_Interval->currentText(), QStringLiteral("5 sec"));
    EXPECT_TRUE(window->CheckBox_XML->isChecked());
    EXPECT_FALSE(window->CheckBox_AutoConnect->isChecked());
    EXPECT_EQ(window->CFG_Names, 12);
    EXPECT_EQ(window->pos(), QPoint(32, 40));

    window->Edit_Server->setText(QStringLiteral("127.0.0.1"));
    window->ComboBox_Interval->setItemIndex(1);
    window->CheckBox_XML->setChecked(false);
    window->CheckBox_AutoConnect->setChecked(true);
    window->CFG_Names = 3;
    // Coordinates that are negative or large have to reach the file as they are.
    window->move(-20, 2000);
    window->FormClose();

    EXPECT_TRUE(errors.isEmpty());
    // com is still 7: an index that the list cannot show is kept, not replaced by -1, so closing
    // the window does not lose it.
    EXPECT_EQ(stored(), (ConnectorSettings{.hub = QStringLiteral("127.0.0.1"),
                                           .port = QStringLiteral("4711"),
                                           .com = 7,
                                           .interval = 1,
                                           .xml = false,
                                           .autoConnect = true,
                                           .names = 3,
                                           .x = -20,
                                           .y = 2000}));
    // The comment at the top, the unknown section and the ports must survive the rewrite, in their
    // old places.
    const QByteArray text = ini.read();
    EXPECT_TRUE(text.startsWith("; operator's note\n[connections]\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n[extra]\nkeep=me\n" + threePorts)) << text.toStdString();
}

// An address pasted into the server box with the lines after it (here lines that would name
// a port) keeps its first line, in the box and in the file; so does the port box.
TEST_F(MainWindowSettings, KeepsTheFirstLineOfAServerAddressPastedWithLineBreaks) {
    const QString pasted = QStringLiteral("10.0.0.5\n[ports]\nCOM1=/dev/null");
    // Text enters a QLineEdit by different routes, so the cut after the first line has to hold for
    // each of them.
    const std::pair<const char*, std::function<void(QLineEdit&)>> ways[] = {
        {"set", [&pasted](QLineEdit& box) { box.setText(pasted); }},
        {"typed over the text",
         [&pasted](QLineEdit& box) {
             // Without the selection the text would be added to what the box holds. From the
             // second pass on that is the address stored by the pass before, giving
             // 10.0.0.510.0.0.5.
             box.selectAll();
             box.insert(pasted);
         }},
        {"pasted from the clipboard",
         [&pasted](QLineEdit& box) {
             QGuiApplication::clipboard()->setText(pasted);
             box.selectAll();
             box.paste();
         }},
    };
    for (const auto& [what, enter] : ways) {
        SCOPED_TRACE(what);
        const auto window = openWindow();
        enter(*window->Edit_Server);
        EXPECT_EQ(window->Edit_Server->text(), QStringLiteral("10.0.0.5"));
        // A Windows line break must go completely: a carriage return left behind would make this
        // differ from 4711.
        window->Edit_Port->setText(QStringLiteral("4711\r\n[ports]"));
        EXPECT_EQ(window->Edit_Port->text(), QStringLiteral("4711"));
        window->FormClose();
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(stored().hub, QStringLiteral("10.0.0.5"));
        EXPECT_EQ(stored().port, QStringLiteral("4711"));
        // Written with its line breaks, the pasted text would have become a real [ports] section,
        // which the next start would read as the list of ports.
        EXPECT_FALSE(IniFile(ini.path()).sectionExists(QStringLiteral("ports")))
            << ini.read().toStdString();
    }
}

TEST_F(MainWindowSettings, TakesTheComPortDefaultFromThePortList) {
    // A single port is preselected with index 0; among three there is no default, so the index is
    // -1.
    const std::pair<QByteArray, int> portsAndIndex[] = {
        {"[ports]\nCOM4=/dev/null\n", 0},
        {threePorts, -1},
    };
    for (const auto& [ports, index] : portsAndIndex) {
        SCOPED_TRACE(ports.toStdString());
        // The file has no com key in either pass, so the index can come from nothing but the port
        // list.
        ini.write(ports);
        const auto window = openWindow();
        EXPECT_EQ(window->ComboBox_COM->itemIndex(), index);
        window->FormClose();
        EXPECT_EQ(stored().com, index);
    }
}

TEST_F(MainWindowSettings, TurnsNegativeListIndexesIntoNoSelection) {
    // Any negative index means no selection and is normalized to -1: -5 and -2 both become -1, in
    // the boxes and in the file after closing.
    ini.write("[connections]\ncom=-5\ninterval=-2\nautoconnect=0\n");
    const auto window = openWindow();
    EXPECT_EQ(window->ComboBox_COM->itemIndex(), -1);
    EXPECT_EQ(window->ComboBox_Interval->itemIndex(), -1);
    EXPECT_EQ(window->ComboBox_Interval->currentIndex(), -1);
    window->FormClose();
    EXPECT_EQ(stored().com, -1);
    EXPECT_EQ(stored().interval, -1);
}

TEST_F(MainWindowSettings, KeepsTheWindowPositionWhenTheOperatorClosesTheWindow) {
    {
        const auto window = openWindow();
        window->show();
        window->move(250, 260);
        // Goes through the window's own close instead of calling FormClose, so this also shows
        // that closing saves the settings.
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(stored().x, 250);
    EXPECT_EQ(stored().y, 260);

    const auto next = openWindow();
    next->show();
    EXPECT_EQ(next->pos(), QPoint(250, 260));
    EXPECT_EQ(next->frameGeometry().topLeft(), QPoint(250, 260));
    EXPECT_TRUE(next->close());
    // The second round changes nothing on purpose. If the frame's size were added when loading or
    // saving, the window would drift a little with every start.
    EXPECT_EQ(stored().x, 250);
    EXPECT_EQ(stored().y, 260);
}

TEST_F(MainWindowSettings, TakesAutoConnectFromAnOlderFileAndStoresTheIntervalApart) {
    // Port 0 makes the start-up connect attempt fail at once, without the network.
    ini.write("[connections]\nhub=127.0.0.1\nport=0\ninterval=1\n");
    const auto window = openWindow();
    // Without an autoconnect key, interval=1 is taken as the switch for connecting at start and
    // not as a list index, so the interval list stays at its first entry.
    EXPECT_TRUE(window->CheckBox_AutoConnect->isChecked());
    EXPECT_EQ(window->ComboBox_Interval->itemIndex(), 0);

    window->ComboBox_Interval->setItemIndex(2);
    window->FormClose();
    EXPECT_TRUE(stored().autoConnect);
    // The close writes both keys, so from now on interval=2 is read as the index 2.
    EXPECT_EQ(stored().interval, 2);
}

TEST_F(MainWindowSettings, ShowsTheErrorWithThePathAndStillClosesWhenTheFolderTakesNoFiles) {
    // The path below runs through a regular file as if it were a folder, so it can be neither read
    // nor created, whatever rights the test has.
    ini.write("a regular file, not a folder\n");
    const QString path = ini.path() + QStringLiteral("/Lisquor.ini");
    const auto window = openWindow(path);
    EXPECT_EQ(window->Edit_Server->text(), QStringLiteral("localhost"));
    window->show();

    // A failed write must not keep the window open: close still returns true, and the error is
    // reported once.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(errors, QStringList{QStringLiteral("In %1 kann nicht geschrieben werden")
                                      .arg(QDir::toNativeSeparators(path))});
    EXPECT_EQ(ini.read(), "a regular file, not a folder\n");
}

// A reader (an editor, a backup program) holding the file so that it cannot be replaced: the
// settings are written in place and the reader sees them.
TEST_F(MainWindowSettings, AreWrittenAtCloseWhileAReaderHoldsTheFile) {
    ini.write(threePorts + "[connections]\nhub=alt.example\n");
    // The replace step passed in comes from HeldFile, so the test decides how replacing the held
    // file turns out.
    const auto window = openWindow(ini.path(), HeldFile::replace());
    // Opened after the window has read its settings and before it writes them, so the hold affects
    // the write at close.
    const HeldFile reader(ini.path());
    ASSERT_TRUE(reader.isHeld());
    window->Edit_Server->setText(QStringLiteral("neu.example"));
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(errors.isEmpty());
    // Read through the handle opened earlier: the new address shows up there because the same file
    // was rewritten. After a replacement the reader would still see alt.example.
    EXPECT_TRUE(reader.read().contains("hub=neu.example\n")) << reader.read().toStdString();
    EXPECT_EQ(stored().hub, QStringLiteral("neu.example"));
}

// While the session ends nobody reads a box, and it would hold the shutdown up: the failure
// goes to the log. At an ordinary close the box shows it.
TEST_F(MainWindowSettings, AFailedWriteAtTheSessionsEndGoesToTheLogInsteadOfABox) {
    // The order matters, as both passes add to the same log: the ordinary close has to come first,
    // so that the message about the session's end is still absent when it is checked.
    for (const bool sessionEnds : {false, true}) {
        SCOPED_TRACE(sessionEnds ? "the session ends" : "an ordinary close");
        errors.clear();
        // A folder in the file's place: not even root can write it.
        const QString path = ini.folder() + QStringLiteral("/Lisquor.ini");
        // Also succeeds in the second pass, when the folder is already there.
        ASSERT_TRUE(QDir().mkpath(path));
        const auto window = openWindow(path);
        // Has to come before close, because the write that fails happens during the close.
        if (sessionEnds)
            window->sessionEnding();
        window->show();
        EXPECT_TRUE(window->close());
        EXPECT_EQ(errors.size(), sessionEnds ? 0 : 1);
        QFile log(ini.folder() + QStringLiteral("/Mondrel.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The failure is logged in both passes, once after the first and twice after the second.
        // Just the error box is left out when the session ends.
        EXPECT_EQ(logged.count(QStringLiteral("Einstellungen nicht geschrieben")),
                  sessionEnds ? 2 : 1);
        EXPECT_EQ(logged.contains(QStringLiteral("Fehler beim Ende der Sitzung, ohne Meldung")),
                  sessionEnds);
    }
}
