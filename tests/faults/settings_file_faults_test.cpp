/*
 * Starts the connector on settings files that are read-only, garbled or very large, and checks
 * that it polls, closes and starts again. A table row's prepare function writes the file and
 * leaves its path in the fixture. The one test body then opens the window, polls once, closes it
 * and opens it again on the same path. The row's writeFails flag decides what must follow: a
 * reported error and an unchanged file, or no error and the server and port still there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include "connector_run.h"
#include "support/read_only_folder.h"

namespace {

// Bytes of every value, line ends and NULs among them, the same at every run.
QByteArray garbage(qsizetype size, unsigned seed) {
    // The standard fixes the sequence of mt19937 for a seed, so the bytes agree between standard
    // libraries too.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Declared ahead because prepare takes the fixture, while the fixture needs the finished fault
// type as its parameter.
class SettingsFileFaults;

/// A settings file that is not as the program left it.
struct SettingsFileFault {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    /// Writes the file and sets settingsPath; may skip the test.
    std::function<void(SettingsFileFaults&)> prepare;
    /// Closing must report that the settings could not be written.
    bool writeFails = false;
};

// gtest finds this through the argument's namespace and prints the name instead of the struct's
// bytes.
void PrintTo(const SettingsFileFault& fault, std::ostream* os) {
    *os << fault.name;
}

class SettingsFileFaults : public ConnectorRun,
                           public ::testing::WithParamInterface<SettingsFileFault> {
public:
    QString settingsPath;
    // Held by the fixture so that it outlives prepare; the body lets go of it after the close.
    std::unique_ptr<ReadOnlyFolder> readOnly;
};

const SettingsFileFault settingsFaults[] = {
    {.name = "InAReadOnlyFolder",
     .prepare =
         [](SettingsFileFaults& run) {
             const QString folder = run.folder.filePath(QStringLiteral("readonly"));
             ASSERT_TRUE(QDir().mkdir(folder));
             // Written before the folder is locked, since a new file could not be created there
             // afterwards.
             run.settingsPath = run.writeSettings({}, folder + QStringLiteral("/Lisquor.ini"));
             run.readOnly = std::make_unique<ReadOnlyFolder>(folder);
             if (!run.readOnly->refusesNewFiles())
                 GTEST_SKIP() << "this file system lets root write into any folder";
         },
     .writeFails = true},
    {.name = "Damaged",
     .prepare =
         [](SettingsFileFaults& run) {
             run.settingsPath = run.writeSettings(
                 garbage(64 * 1024, 7) +
                 "\n[connections]\ninterval=99999999999\nxml=yes\n[settings\nnames=\x80\x81\n" +
                 garbage(64 * 1024, 8));
         }},
    {.name = "Huge",
     .prepare =
         [](SettingsFileFaults& run) {
             // About 37 bytes a line over 25000 lines make roughly 940 kB.
             QByteArray history = "[history]\n";
             for (int poll = 0; poll < 25000; ++poll)
                 history += "poll" + QByteArray::number(poll) + "=Spielstand 61:58, Viertel 3\n";
             run.settingsPath = run.writeSettings(history);
         }},
};

} // namespace

TEST_P(SettingsFileFaults, TheConnectorStartsPollsAndClosesAndTheNextStartReadsWhatWasKept) {
    const SettingsFileFault& fault = GetParam();
    fault.prepare(*this);
    // A skip in prepare only leaves that lambda, so the body has to return by itself.
    if (IsSkipped())
        return;
    QFile settings(settingsPath);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // Read before the window opens, so that the last comparison is with the bytes the first start
    // found.
    const QByteArray original = settings.readAll();
    settings.close();

    QElapsedTimer clock;
    clock.start();
    openWindow(settingsPath);
    const qint64 startMs = clock.elapsed();
    connectAsOperator();
    serveMoment(1);
    tickTimers();
    const BoardModel firstPoll = shownBoard();
    EXPECT_EQ(firstPoll.size(), 2u * 14u + 2u);
    EXPECT_EQ(firstPoll, boardAfterRefresh());

    clock.restart();
    window->close();
    const qint64 closeMs = clock.elapsed();
    window.reset();
    // Released only now: the close has to meet the folder while it is still locked.
    readOnly.reset();
    // Reported, not asserted: how long a start takes depends on the machine's load. The start
    // reads the file once (tests/settings), and the benchmark target measures the reading.
    RecordProperty("start_ms", static_cast<int>(startMs));
    RecordProperty("close_ms", static_cast<int>(closeMs));

    openWindow(settingsPath);
    if (fault.writeFails) {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.front().contains(QStringLiteral("Lisquor.ini")))
            << errors.front().toStdString();
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_EQ(settings.readAll(), original) << "a failed write must leave the file alone";
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(window->Edit_Server->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(window->Edit_Port->text(), QString::number(server->port()));
    }
}

INSTANTIATE_TEST_SUITE_P(, SettingsFileFaults, ::testing::ValuesIn(settingsFaults),
                         [](const auto& info) { return info.param.name; });
