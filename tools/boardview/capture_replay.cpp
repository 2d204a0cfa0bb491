/*
 * Loads a board capture and works out how the board stood at one time of day. A caller loads the
 * records, turns the time into a count with recordsUntil, then hands that count to feedRecords for
 * the board and to momentHeading for its caption. Both must get the records the count was taken
 * from.
 */
#include "tools/boardview/capture_replay.h"

#include <QFile>

CaptureFileError::CaptureFileError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

CaptureContents loadCapture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CaptureFileError(
            QStringLiteral("%1 lässt sich nicht lesen: %2").arg(path, file.errorString()));
    return readCapture(file.readAll());
}

std::size_t recordsUntil(const std::vector<CaptureRecord>& records, QTime at) {
    if (records.empty())
        return 0;
    const QDateTime first = records.front().at;
    QDate day = first.date();
    // The first time is cut to whole seconds: with a first record at 20:41:00.500, 20:41:00 stays
    // on that day, while 20:40:59 means the next day.
    if (at < QTime(first.time().hour(), first.time().minute(), first.time().second()))
        day = day.addDays(1);
    // Wall-clock times compared as written, whatever offset each record carries.
    const QDateTime moment(day, at.addMSecs(999 - at.msec()), Qt::UTC);
    std::size_t count = 0;
    for (const CaptureRecord& record : records) {
        if (QDateTime(record.at.date(), record.at.time(), Qt::UTC) > moment)
            break;
        ++count;
    }
    return count;
}

QString momentHeading(const QString& path, const std::vector<CaptureRecord>& records,
                      std::size_t count, QTime at) {
    const QString moment = at.toString(QStringLiteral("HH:mm:ss"));
    if (count == 0)
        return QStringLiteral("Mitschnitt %1, Stand %2: noch nichts geschrieben").arg(path, moment);
    const QString writes = count == 1 ? QStringLiteral("1 Schreibvorgang")
                                      : QStringLiteral("%1 Schreibvorgänge").arg(count);
    // The count is at least 1 here, so count - 1 does not wrap around.
    return QStringLiteral("Mitschnitt %1, Stand %2: %3, der letzte am %4")
        .arg(path, moment, writes,
             records[count - 1].at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")));
}

BoardFeed feedRecords(const std::vector<CaptureRecord>& records, std::size_t count) {
    BoardFeed feed;
    // A count beyond the end feeds all records.
    for (std::size_t i = 0; i < count && i < records.size(); ++i)
        feed.feed(records[i].bytes);
    return feed;
}
