/*
 * Sends Qt log messages through the logging categories while an EventLog is alive, then reads the
 * log file back and compares it line by line. The clock passed to each log returns one fixed time,
 * so whole lines can be compared as text. Most tests close the log by ending its scope before they
 * read the file. Qt's filter rules are shared by the whole process, so the fixture clears them
 * after each test.
 */
#include "records/event_log.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "records/log_categories.h"

namespace {

Q_LOGGING_CATEGORY(logOther, "other.area")

const QDateTime noon(QDate(2024, 5, 4), QTime(12, 0, 0, 45));

// A file that cannot be opened gives an empty list, just as an empty file does, so tests that need
// lines must check the size before they index.
QStringList logLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Each log line ends in a line feed, so splitting "a\nb\n" gives "a", "b" and an empty string.
    // Dropping that last one makes size() the number of lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

class EventLogTest : public ::testing::Test {
protected:
    void TearDown() override { QLoggingCategory::setFilterRules({}); }

    QTemporaryDir folder;
    // Needs folder to be constructed already, so the two members must stay in this order.
    QString path = folder.filePath(QStringLiteral("Mondrel.log"));
};

} // namespace

TEST(EventLogLine, HasTheTimeToTheMillisecondTheLevelAndTheAreaOnOneLine) {
    // The level is padded to five characters and the area to eight, so that messages start in the
    // same column: "link" is followed by four padding blanks and one separator.
    EXPECT_EQ(EventLog::formatLine(noon, QtInfoMsg, "link", QStringLiteral("Verbunden mit a:1")),
              "2024-05-04 12:00:00.045 INFO  link     Verbunden mit a:1\n");
    EXPECT_EQ(EventLog::formatLine(noon, QtWarningMsg, "settings", QStringLiteral("Ä")),
              "2024-05-04 12:00:00.045 WARN  settings Ä\n");
    // A line break inside a message is written as the visible characters \r and \n, which keeps
    // one message on one line.
    EXPECT_EQ(EventLog::formatLine(noon, QtCriticalMsg, "ui", QStringLiteral("a\r\nb")),
              "2024-05-04 12:00:00.045 ERROR ui       a\\r\\nb\n");
    EXPECT_EQ(EventLog::formatLine(noon, QtDebugMsg, "board", QStringLiteral("x")),
              "2024-05-04 12:00:00.045 DEBUG board    x\n");
}

TEST_F(EventLogTest, KeepsTheFourAreasAtInfoAndAboveAndNothingElse) {
    {
        EventLog log(path, [] { return noon; });
        qCInfo(logLink) << "eins";
        qCWarning(logBoard) << "zwei";
        qCCritical(logSettings) << "drei";
        qCInfo(logUi) << "vier";
        qCDebug(logBoard) << "debug is off by default";
        qCWarning(logOther) << "another program part";
    }
    // The log was destroyed at the end of the scope above, so this message must not reach the
    // file.
    qCInfo(logLink) << "after the log closed";
    EXPECT_EQ(logLines(path),
              (QStringList{QStringLiteral("2024-05-04 12:00:00.045 INFO  link     eins"),
                           QStringLiteral("2024-05-04 12:00:00.045 WARN  board    zwei"),
                           QStringLiteral("2024-05-04 12:00:00.045 ERROR settings drei"),
                           QStringLiteral("2024-05-04 12:00:00.045 INFO  ui       vier")}));
}

TEST_F(EventLogTest, LogsTheDebugLevelWhenTheLoggingRulesAskForIt) {
    // The rule names the board area alone, so debug messages of the link area stay off.
    QLoggingCategory::setFilterRules(QStringLiteral("mondrel.board.debug=true"));
    {
        EventLog log(path, [] { return noon; });
        qCDebug(logBoard) << "Zeile";
        qCDebug(logLink) << "still off";
    }
    EXPECT_EQ(logLines(path),
              QStringList{QStringLiteral("2024-05-04 12:00:00.045 DEBUG board    Zeile")});
}

TEST_F(EventLogTest, TheNewestOfTwoLogsReceivesAndTheOlderTakesOverWhenItCloses) {
    const QString otherPath = folder.filePath(QStringLiteral("other.log"));
    EventLog older(path, [] { return noon; });
    {
        EventLog newer(otherPath, [] { return noon; });
        qCInfo(logUi) << "to the newer";
    }
    qCInfo(logUi) << "to the older";
    EXPECT_EQ(logLines(otherPath).size(), 1);
    // The older log is still open here, so its line must already be on disk. A count of one also
    // shows that the newer log's message did not go to both files.
    ASSERT_EQ(logLines(path).size(), 1);
    EXPECT_TRUE(logLines(path)[0].endsWith(QStringLiteral("to the older")));
}

TEST_F(EventLogTest, RotatesAtItsCap) {
    {
        // The lines take 46 or 47 bytes each, 4690 in all. That is more than four files of 1000
        // bytes can hold, so the oldest lines must be dropped and no ".4" may appear.
        EventLog log(
            path, [] { return noon; }, 1000);
        for (int i = 0; i < 100; ++i)
            qCInfo(logLink) << "line" << i;
    }
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".3")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".4")));
    EXPECT_LE(QFile(path).size(), 1000);
    EXPECT_TRUE(logLines(path).back().endsWith(QStringLiteral("line 99")));
}

TEST(EventLogPlace, IsBesideTheSettingsFile) {
    // Absolute on every system: "/opt/..." here, "C:/opt/..." on Windows.
    const QString folder = QDir::rootPath() + QStringLiteral("opt/mondrel/");
    EXPECT_EQ(EventLog::pathBeside(folder + QStringLiteral("Lisquor.ini")),
              folder + QStringLiteral("Mondrel.log"));
}
