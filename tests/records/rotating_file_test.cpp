#include "records/rotating_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(RotatingFile, KeepsThreeOlderFilesUnderTheCapWithTheNewestLinesInOrder) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mondrel.log"));
    const QByteArray header = "# head\n";
    RotatingFile file(path, 100, header);
    for (int line = 0; line < 60; ++line)
        ASSERT_TRUE(file.append(QByteArray::number(line).rightJustified(9, '0') + '\n')) << line;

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
