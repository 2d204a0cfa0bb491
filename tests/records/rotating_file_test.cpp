#include "records/rotating_file.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/held_file.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Also while a reader (a log viewer) holds the file so that it cannot be renamed: its lines
// are copied on and it starts again from empty, so no line is lost and the cap holds.
TEST(RotatingFile, KeepsThreeOlderFilesUnderTheCapWithTheNewestLinesInOrder) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held by a reader" : "nobody reads");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Mondrel.log"));
        const QByteArray header = "# head\n";
        RotatingFile file(path, 100, header, RotatingFile::Flushing::EachAppend,
                          HeldFile::replace());
        ASSERT_TRUE(file.append("000000000\n"));
        const std::unique_ptr<HeldFile> reader = held ? std::make_unique<HeldFile>(path) : nullptr;
        ASSERT_TRUE(!reader || reader->isHeld());
        for (int line = 1; line < 60; ++line)
            ASSERT_TRUE(file.append(QByteArray::number(line).rightJustified(9, '0') + '\n'))
                << line;

        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".4")));
        QByteArray kept;
        for (const QString& name : {path + QStringLiteral(".3"), path + QStringLiteral(".2"),
                                    path + QStringLiteral(".1"), path}) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray content = readAll(name);
            ASSERT_TRUE(QFile::exists(name));
            EXPECT_LE(content.size(), 100);
            EXPECT_TRUE(content.startsWith(header)) << "every file starts with the header";
            kept += content.mid(header.size());
        }
        // The files joined oldest first are one unbroken run of lines ending with the last one.
        const QList<QByteArray> lines = kept.split('\n');
        ASSERT_GE(lines.size(), 2);
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].toInt(), lines[i - 1].toInt() + 1);
        EXPECT_EQ(lines[lines.size() - 2].toInt(), 59);
        if (reader) {
            EXPECT_EQ(reader->read(), readAll(path)) << "the reader follows the file";
        }
    }
}

TEST(RotatingFile, AppendsToWhatAnEarlierRunLeftAndRotatesItWhenFull) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mondrel.capture"));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(95, 'x'));
    }
    RotatingFile file(path, 100);
    ASSERT_TRUE(file.append("12345\n"));
    EXPECT_EQ(readAll(path), "12345\n");
    EXPECT_EQ(readAll(path + QStringLiteral(".1")), QByteArray(95, 'x'));
}

TEST(RotatingFile, ReportsFailureWithoutThrowingWhereItCannotWriteAndRecoversLater) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mondrel.log"));
    // A folder by the file's name: nothing can be written there, not even by root.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Mondrel.log")));
    RotatingFile file(path, 100);
    EXPECT_FALSE(file.append("lost\n"));
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("Mondrel.log")));
    EXPECT_TRUE(file.append("kept\n"));
    EXPECT_EQ(readAll(path), "kept\n");
}
