/*
 * Checks a capture on disk: records stamped in UTC go in, none of their bytes may reach the file
 * before a flush, and afterwards each stands as hex behind its local time and offset. The time
 * zone is state of the whole process, so a guard object sets it for the test's scope and then puts
 * it back.
 */
#include "records/board_capture.h"

#include <ctime>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The process's time zone, set for one test (a POSIX rule, so no zone database is needed).
class LocalZone {
public:
    explicit LocalZone(const char* rule)
        : before_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", rule);
        tzset();
    }
    ~LocalZone() {
        if (had_)
            qputenv("TZ", before_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray before_;
    // Tells an unset TZ from an empty one, which before_ alone cannot: the destructor removes the
    // first and writes back the second.
    bool had_;
};

QDateTime utc(int month, int day, int hour, int minute, int second, int ms = 0) {
    return {QDate(2024, month, day), QTime(hour, minute, second, ms), Qt::UTC};
}

} // namespace

TEST(BoardCapture, WritesEachWriteInLocalTimeAcrossAChangeOfTheClockAndOnlyWhenFlushed) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows takes the time zone from the system, not from TZ";
#endif
    // POSIX offsets count westwards, so CET-1 is UTC+1; M10.5.0/3 ends summer time at 03:00 on
    // October's last Sunday, the 27th in 2024.
    const LocalZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    QTemporaryDir folder;
    const QString path = BoardCapture::pathBeside(folder.filePath(QStringLiteral("Lisquor.ini")));
    EXPECT_EQ(path, folder.filePath(QStringLiteral("Mondrel.capture")));
    BoardCapture capture(path);
    capture.record(utc(5, 4, 18, 41, 7, 123), "\x1b` 0 4\r");
    capture.record(utc(10, 27, 0, 59, 59, 999), "A"); // the last summer-time millisecond
    capture.record(utc(10, 27, 1, 0, 0), "B");        // clocks go back from 03:00 to 02:00
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("1B60")) << "written out once a poll, not line by line";

    capture.flush();
    // The first readAll moved the read position past what was there.
    file.seek(0);
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith('#')) << "a header first";
    EXPECT_TRUE(text.endsWith("2024-05-04 20:41:07.123+02:00 1B60203020340D\n"
                              "2024-10-27 02:59:59.999+02:00 41\n"
                              "2024-10-27 02:00:00.000+01:00 42\n"))
        << text.toStdString();
}
