/*
 * Writes replies to a folder with a timeline and reads them back as a list ordered by time.
 * RecordingWriter appends one reply at a time, loadReplay turns a recording, a plain folder or a
 * single file into the same kind of list, and replyAt searches it. The loaders guarantee what the
 * search needs: at least one reply, and times that never decrease.
 */
#include "tools/statsim/recording.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString timelineName = QStringLiteral("timeline.tsv");

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordingError(
            QStringLiteral("%1 ist nicht lesbar: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The mode decides between replacing the file and appending to it. A short write counts as a
// failure too.
void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode) || file.write(bytes) != bytes.size())
        throw RecordingError(QStringLiteral("In %1 kann nicht geschrieben werden: %2")
                                 .arg(path, file.errorString()));
}

std::vector<RecordedReply> loadTimeline(const QDir& folder) {
    std::vector<RecordedReply> replies;
    const QString timelinePath = folder.filePath(timelineName);
    const QList<QByteArray> lines = readFile(timelinePath).split('\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        // Trimming also removes the carriage return of a file edited on Windows. Blank lines, such
        // as the one after the final line break, are skipped but still counted, so the line number
        // in the message fits the file.
        const QString line = QString::fromUtf8(lines[number]).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        bool ok = false;
        // With a wrong number of fields ok stays false, so the test below covers that case as
        // well.
        const qint64 atMs = fields.size() == 2 ? fields[0].toLongLong(&ok) : 0;
        // Equal times are accepted, smaller ones are not: 0, 2000, 2000 loads, while 0, 2000, 1999
        // throws.
        if (!ok || atMs < 0 || (!replies.empty() && atMs < replies.back().atMs))
            throw RecordingError(
                QStringLiteral("%1, Zeile %2: erwartet \"Millisekunden<Tab>Datei\" "
                               "in steigender Zeit")
                    .arg(timelinePath)
                    .arg(number + 1));
        replies.push_back({atMs, QString::fromUtf8(readFile(folder.filePath(fields[1])))});
    }
    return replies;
}

std::vector<RecordedReply> loadDocuments(const QDir& folder, int intervalMs) {
    std::vector<RecordedReply> replies;
    const QStringList names = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // With an interval of 2000 the third file is placed at 4000 ms. Names sort as text, so
    // "10.xml" comes before "9.xml" unless the numbers are padded.
    for (const QString& name : names)
        replies.push_back({static_cast<qint64>(replies.size()) * intervalMs,
                           QString::fromUtf8(readFile(folder.filePath(name)))});
    return replies;
}

} // namespace

// The message is stored as UTF-8, which is why handlers read what() with fromUtf8.
RecordingError::RecordingError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

RecordingWriter::RecordingWriter(const QString& folder) : folder_(folder) {
    if (!QDir().mkpath(folder_))
        throw RecordingError(QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(folder_));
    if (QFileInfo::exists(QDir(folder_).filePath(timelineName)))
        throw RecordingError(
            QStringLiteral("%1 enthält schon eine Aufzeichnung; bitte einen neuen Ordner wählen")
                .arg(folder_));
    // The empty timeline claims the folder from the start, so a second writer is refused even
    // before the first reply. It also shows at once whether the folder can be written to.
    writeFile(QDir(folder_).filePath(timelineName), {}, QIODevice::Truncate);
}

void RecordingWriter::add(qint64 atMs, const QString& text) {
    // The number goes up before anything is written, so a failed reply uses up its number and the
    // next one gets a new file.
    const QString name = QStringLiteral("reply-%1.xml").arg(++count_, 5, 10, QLatin1Char('0'));
    const QDir folder(folder_);
    // The document is written before its timeline line. If this fails, the timeline does not name
    // a file that is missing or incomplete.
    writeFile(folder.filePath(name), text.toUtf8(), QIODevice::Truncate);
    writeFile(folder.filePath(timelineName),
              QStringLiteral("%1\t%2\n").arg(atMs).arg(name).toUtf8(), QIODevice::Append);
}

std::vector<RecordedReply> loadReplay(const QString& path, int intervalMs) {
    const QFileInfo info(path);
    std::vector<RecordedReply> replies;
    if (info.isDir()) {
        const QDir folder(path);
        // A timeline takes precedence; the interval matters only for folders without one.
        replies = QFileInfo::exists(folder.filePath(timelineName))
                      ? loadTimeline(folder)
                      : loadDocuments(folder, intervalMs);
    } else if (info.isFile()) {
        replies.push_back({0, QString::fromUtf8(readFile(path))});
    } else {
        throw RecordingError(QStringLiteral("%1 gibt es nicht").arg(path));
    }
    // Catches folders without documents and timelines without entries, so callers may use front()
    // and back() unchecked.
    if (replies.empty())
        throw RecordingError(QStringLiteral("%1 enthält keine Antworten (*.xml)").arg(path));
    return replies;
}

// Finds the first reply later than atMs and steps back by one. With replies at 0, 2000 and 5000,
// time 1999 gives the first, 2000 the second and 9000 the last; of several at the same time the
// last wins. The result refers into the list and is valid only as long as the list is unchanged.
const RecordedReply& replyAt(const std::vector<RecordedReply>& replies, qint64 atMs) {
    const auto after =
        std::upper_bound(replies.begin(), replies.end(), atMs,
                         [](qint64 time, const RecordedReply& reply) { return time < reply.atMs; });
    return after == replies.begin() ? replies.front() : *(after - 1);
}
