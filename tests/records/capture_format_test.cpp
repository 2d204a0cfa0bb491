/*
 * Pins down the text form of a capture from both sides: exact lines from the writer, a round trip
 * through the reader, and the reader's handling of damaged and cut input. A bad line must cost
 * only itself, reported under its 1-based line number, while the lines around it still give
 * records.
 */
#include "records/capture_format.h"

#include <gtest/gtest.h>

namespace {

// Wall-clock time on a fixed day with its offset in seconds east of UTC: -12600 is -03:30.
QDateTime at(int hour, int minute, int second, int ms, int offsetSeconds) {
    return {QDate(2024, 5, 4), QTime(hour, minute, second, ms), Qt::OffsetFromUTC, offsetSeconds};
}

QByteArray allByteValues() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

} // namespace

TEST(CaptureFormat, WritesOneLineARecordWithTimeZoneAndHexBytes) {
    EXPECT_EQ(captureLine(at(20, 41, 7, 123, 7200), "\x1b` 0 4\r"),
              "2024-05-04 20:41:07.123+02:00 1B60203020340D\n");
    EXPECT_EQ(captureLine(at(3, 0, 0, 5, -12600), "\xff"), "2024-05-04 03:00:00.005-03:30 FF\n");
    EXPECT_EQ(captureLine(at(0, 0, 0, 0, 0), "A"), "2024-05-04 00:00:00.000+00:00 41\n");
}

TEST(CaptureFormat, ReadsBackWhatItWroteWithEveryByteValue) {
    // The third field is the expected line number; it starts at 3 because the header fills two
    // lines. The second record's literal is split since "\x1bb" would read as one hex escape.
    const std::vector<CaptureRecord> written = {
        {at(20, 41, 7, 123, 7200), allByteValues(), 3},
        {at(20, 41, 7, 124, 7200),
         QByteArray("\x1b"
                    "b 3\r"),
         4},
        {at(23, 59, 59, 999, -12600), QByteArray(1, '\0'), 5},
    };
    QByteArray text = captureHeader();
    for (const CaptureRecord& record : written)
        text += captureLine(record.at, record.bytes);
    const CaptureContents read = readCapture(text);
    EXPECT_TRUE(read.problems.empty());
    ASSERT_EQ(read.records.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.records[i].bytes, written[i].bytes);
        EXPECT_EQ(read.records[i].at, written[i].at);
        // QDateTime's == compares instants, so 20:41+02:00 equals 18:41 UTC; the clock time and
        // offset need checks of their own.
        EXPECT_EQ(read.records[i].at.time(), written[i].at.time()) << "the wall-clock time stays";
        EXPECT_EQ(read.records[i].at.offsetFromUtc(), written[i].at.offsetFromUtc());
        EXPECT_EQ(read.records[i].lineNumber, written[i].lineNumber);
    }
}

TEST(CaptureFormat, NamesEveryDamagedLineAndReadsTheRest) {
    const QByteArray good = "2024-05-04 20:41:07.123+02:00 1B0D";
    const struct {
        const char* what;
        // The noise case passes its length, 10, because its leading zero byte would otherwise end
        // the string.
        QByteArray damaged;
    } cases[] = {
        {"odd number of hex digits", "2024-05-04 20:41:07.123+02:00 1B0"},
        {"not hex", "2024-05-04 20:41:07.123+02:00 1BXY"},
        {"no bytes", "2024-05-04 20:41:07.123+02:00 "},
        {"no time zone", "2024-05-04 20:41:07.123 1B0D"},
        {"impossible date", "2024-13-04 20:41:07.123+02:00 1B0D"},
        {"impossible time", "2024-05-04 25:41:07.123+02:00 1B0D"},
        {"cut at the front", "4 20:41:07.123+02:00 1B0D"},
        {"binary noise", QByteArray("\x00\xff\x13garbage", 10)},
        {"two records run together", good + good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CaptureContents read =
            readCapture(captureHeader() + good + "\n" + c.damaged + "\n" + good + "\r\n");
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_EQ(read.problems[0].lineNumber, 4);
        EXPECT_FALSE(read.problems[0].what.isEmpty());
        ASSERT_EQ(read.records.size(), 2u);
        EXPECT_EQ(read.records[0].lineNumber, 3);
        EXPECT_EQ(read.records[1].lineNumber, 5);
        EXPECT_EQ(read.records[1].bytes, QByteArray("\x1b\r"));
    }
}

TEST(CaptureFormat, AFileCutShortLosesOnlyItsLastLine) {
    const QByteArray whole = captureLine(at(20, 41, 7, 123, 7200), "\x1b` 0 4\r");
    // Starts at 1, as a cut of 0 leaves no second line to report. The longest cut, 44 of 45 bytes,
    // lacks just the newline; a cut at 32 ends in a whole byte, "1B", so only the missing newline
    // shows that the record is incomplete.
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const CaptureContents read =
            readCapture(captureLine(at(20, 41, 6, 0, 7200), "A") + whole.left(cut));
        ASSERT_EQ(read.records.size(), 1u);
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_EQ(read.problems[0].lineNumber, 2);
        EXPECT_TRUE(read.problems[0].what.contains(QStringLiteral("unvollständig")));
    }
}
