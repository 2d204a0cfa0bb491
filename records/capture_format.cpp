/*
 * Writes and reads the text form of the board capture. captureLine turns one write into one line;
 * readCapture splits a whole text into lines, hands each candidate to readRecord and sorts the
 * outcome into records or problems, both with their line number. A bad line costs only itself, and
 * a last record without its LF ends the reading as a problem.
 */
#include "records/capture_format.h"

#include <cstdio>
#include <cstdlib>
#include <variant>

#include <QRegularExpression>

namespace {

// Compiled once, on first use. The last group accepts any run without blanks, even an empty one,
// so that bad hex digits get their own message in readRecord instead of failing the whole form.
const QRegularExpression& recordPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2}) (\d{2}:\d{2}:\d{2}\.\d{3})([+-])(\d{2}):(\d{2}) (\S*)$)"));
    return pattern;
}

// QByteArray::fromHex skips characters that are not hex digits, so they have to be ruled out
// before it is called. An empty view passes; the caller tests for that itself.
bool isHex(QByteArrayView digits) {
    for (const char digit : digits) {
        const bool hexDigit = (digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F') ||
                              (digit >= 'a' && digit <= 'f');
        if (!hexDigit)
            return false;
    }
    return true;
}

// A record, or the reason it is none.
std::variant<CaptureRecord, QString> readRecord(QByteArrayView line) {
    const QString text = QString::fromUtf8(line);
    const QRegularExpressionMatch match = recordPattern().match(text);
    if (!match.hasMatch())
        return QStringLiteral("kein Eintrag der Form \"Datum Uhrzeit+Zone Bytes\"");
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss.zzz"));
    const int offsetMinutes = match.captured(4).toInt() * 60 + match.captured(5).toInt();
    // The pattern checks only the number of digits: 2024-02-30 or 25:00:00.000 gets this far and
    // is refused here.
    if (!date.isValid() || !time.isValid() || offsetMinutes > 18 * 60)
        return QStringLiteral("Datum oder Uhrzeit ungültig");
    const QString digits = match.captured(6);
    if (digits.isEmpty() || digits.size() % 2 != 0 || !isHex(digits.toLatin1()))
        return QStringLiteral("die Bytes sind keine Folge zweistelliger Hexadezimalzahlen");
    // The sign covers hours and minutes together: -03:30 is 210 minutes and becomes -12600
    // seconds.
    const int offsetSeconds = (match.captured(3) == u'-' ? -60 : 60) * offsetMinutes;
    return CaptureRecord{QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds),
                         QByteArray::fromHex(digits.toLatin1()), 0};
}

} // namespace

QByteArray captureHeader() {
    return QByteArrayLiteral(
        "# Mondrel Connector: Mitschnitt der Bytes an die Anzeigetafel, Format 1\n"
        "# Je Zeile ein Schreibvorgang: Datum, Uhrzeit+Zone, die Bytes hexadezimal\n");
}

// Written for every line sent to the board, so formatted by hand: no format string to parse.
QByteArray captureLine(const QDateTime& at, QByteArrayView bytes) {
    const QDate date = at.date();
    const QTime time = at.time();
    const int offsetMinutes = at.offsetFromUtc() / 60;
    char stamp[48];
    // The sign is printed apart from the absolute values: an offset of -30 minutes has 0 whole
    // hours, so only this way does it come out as -00:30.
    const int length = std::snprintf(
        stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d%c%02d:%02d ", date.year(),
        date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec(),
        offsetMinutes < 0 ? '-' : '+', std::abs(offsetMinutes) / 60, std::abs(offsetMinutes) % 60);
    QByteArray line(stamp, length);
    line += bytes.toByteArray().toHex().toUpper();
    line += '\n';
    return line;
}

CaptureContents readCapture(QByteArrayView text) {
    CaptureContents contents;
    int lineNumber = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        ++lineNumber;
        const qsizetype end = text.indexOf('\n', at);
        QByteArrayView line = text.sliced(at, (end < 0 ? text.size() : end) - at);
        at = end < 0 ? text.size() : end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        // Tested after comments and blank lines, so a cut-off comment is no problem. A record cut
        // between two bytes would still look whole, so it is not even parsed.
        if (end < 0) {
            contents.problems.push_back(
                {lineNumber, QStringLiteral("unvollständig: die Datei endet mitten in der Zeile")});
            break;
        }
        auto record = readRecord(line);
        if (const QString* why = std::get_if<QString>(&record)) {
            contents.problems.push_back({lineNumber, *why});
            continue;
        }
        CaptureRecord& read = std::get<CaptureRecord>(record);
        // readRecord sees a single line and leaves the number at 0; it is filled in here.
        read.lineNumber = lineNumber;
        contents.records.push_back(std::move(read));
    }
    return contents;
}
