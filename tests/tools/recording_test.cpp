/*
 * Checks how recordings are written, loaded and looked up by time. Replies come either from a
 * folder that RecordingWriter filled, with its times, or from loose XML files that loadReplay
 * spaces by its second argument. Sources that cannot be replayed must raise RecordingError.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tools/statsim/recording.h"

namespace {

// ASSERT_TRUE leaves this helper only, not the calling test. The file is closed when it goes out
// of scope, so the bytes are there for the loader on return.
void writeText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Pairs have an equality operator, so a whole replay can be compared in one EXPECT_EQ.
std::vector<std::pair<qint64, QString>> flatten(const std::vector<RecordedReply>& replies) {
    std::vector<std::pair<qint64, QString>> flat;
    for (const RecordedReply& reply : replies)
        flat.emplace_back(reply.atMs, reply.text);
    return flat;
}

TEST(Recording, ReplaysWhatWasRecordedWithItsTimes) {
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("game"));
    {
        // The inner scope destroys the writer before the folder is loaded.
        RecordingWriter writer(folder);
        writer.add(0, QStringLiteral("<dsTV>Zähler 1</dsTV>"));
        writer.add(1500, QStringLiteral("<dsTV>2</dsTV>"));
        // Two replies with the same time are both kept, in the order they were added.
        writer.add(1500, QStringLiteral("<dsTV>3</dsTV>"));
        EXPECT_EQ(writer.count(), 3);
    }
    // The pace of 999 shows up in no expected time: recorded times take precedence over it.
    const std::vector<RecordedReply> replies = loadReplay(folder, 999);
    EXPECT_EQ(flatten(replies),
              (std::vector<std::pair<qint64, QString>>{{0, QStringLiteral("<dsTV>Zähler 1</dsTV>")},
                                                       {1500, QStringLiteral("<dsTV>2</dsTV>")},
                                                       {1500, QStringLiteral("<dsTV>3</dsTV>")}}));
    EXPECT_THROW(RecordingWriter{folder}, RecordingError) << "a recording is never overwritten";
}

TEST(Recording, ReplaysAFolderOfSavedRepliesOrOneFileAtAFixedPace) {
    QTemporaryDir temp;
    // Written in reverse, so the expected order a, b comes from the file names and not from the
    // order of creation.
    writeText(temp.filePath(QStringLiteral("Mondrel-2.xml")), "<dsTV>b</dsTV>");
    writeText(temp.filePath(QStringLiteral("Mondrel-1.xml")), "<dsTV>a</dsTV>");
    writeText(temp.filePath(QStringLiteral("notes.txt")), "not a reply");
    // Replies are one pace apart, starting at zero: 0, then 700. The text file is skipped.
    EXPECT_EQ(flatten(loadReplay(temp.path(), 700)),
              (std::vector<std::pair<qint64, QString>>{{0, QStringLiteral("<dsTV>a</dsTV>")},
                                                       {700, QStringLiteral("<dsTV>b</dsTV>")}}));
    EXPECT_EQ(flatten(loadReplay(temp.filePath(QStringLiteral("Mondrel-2.xml")), 700)),
              (std::vector<std::pair<qint64, QString>>{{0, QStringLiteral("<dsTV>b</dsTV>")}}));
}

TEST(Recording, RefusesWhatItCannotReplayNamingTheFile) {
    QTemporaryDir temp;
    const QString empty = temp.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString broken = temp.filePath(QStringLiteral("broken"));
    QDir().mkpath(broken);
    writeText(broken + QStringLiteral("/timeline.tsv"), "0\tr1.xml\nlater\tr2.xml\n");
    writeText(broken + QStringLiteral("/r1.xml"), "<dsTV/>");
    const QString backwards = temp.filePath(QStringLiteral("backwards"));
    QDir().mkpath(backwards);
    // Both lines name an existing file, which leaves the step back from 500 to 100 as the reason
    // to refuse.
    writeText(backwards + QStringLiteral("/timeline.tsv"), "500\tr1.xml\n100\tr1.xml\n");
    writeText(backwards + QStringLiteral("/r1.xml"), "<dsTV/>");
    const QString missingFile = temp.filePath(QStringLiteral("missing"));
    QDir().mkpath(missingFile);
    writeText(missingFile + QStringLiteral("/timeline.tsv"), "0\tgone.xml\n");

    for (const QString& path :
         {temp.filePath(QStringLiteral("nothing")), empty, broken, backwards, missingFile}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(loadReplay(path, 1000), RecordingError);
    }
    try {
        loadReplay(broken, 1000);
    } catch (const RecordingError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("Zeile 2")))
            << error.what();
    }
}

TEST(Recording, ServesTheReplyInForceAtEachMoment) {
    const std::vector<RecordedReply> replies = {
        {0, QStringLiteral("a")}, {1000, QStringLiteral("b")}, {2500, QStringLiteral("c")}};
    // A reply holds from its own time until the next one's: 999 still gives a, 1000 gives b. Times
    // before the first reply give the first, times after the last give the last.
    const std::pair<qint64, const char*> moments[] = {
        {-5, "a"}, {0, "a"}, {999, "a"}, {1000, "b"}, {2499, "b"}, {2500, "c"}, {99999, "c"}};
    for (const auto& [at, expected] : moments) {
        SCOPED_TRACE(at);
        EXPECT_EQ(replyAt(replies, at).text, QString::fromUtf8(expected));
    }
}

} // namespace
