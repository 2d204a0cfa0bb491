/*
 * Writes replies with saveReply into a temporary folder and reads the bytes back, checking
 * encoding, replacement and failure. The folder listings show that neither a success nor a failure
 * leaves an extra file.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "game/saved_reply.h"

namespace {

class SavedReply : public testing::Test {
protected:
    QByteArray savedBytes() const {
        QFile file(path);
        // A file that cannot be opened reads as empty, so the comparison fails instead of the test
        // stopping.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    // Must stay declared after folder, which has to exist when this initialiser runs.
    QString path = folder.filePath(QStringLiteral("Mondrel.xml"));
};

TEST_F(SavedReply, IsTheUntrimmedReplyInUtf8WithoutAByteOrderMark) {
    const QString reply =
        QString::fromUtf8("\r\n<dsTV><PARTIALS><TEAMNM>Bären</TEAMNM></PARTIALS></dsTV>\r\n ");
    EXPECT_EQ(saveReply(reply, path), FileWrite::Replaced);
    EXPECT_EQ(savedBytes(), QByteArray("\r\n<dsTV><PARTIALS><TEAMNM>B\xC3\xA4ren</TEAMNM>"
                                       "</PARTIALS></dsTV>\r\n "));
}

TEST_F(SavedReply, ReplacesThePreviousReplyAndLeavesNoTemporaryFileBehind) {
    // Longer than the second reply, so a leftover tail would show.
    saveReply(QStringLiteral("<dsTV>erste Antwort, etwas l\u00e4nger</dsTV>"), path);
    saveReply(QStringLiteral("<dsTV/>"), path);

    EXPECT_EQ(savedBytes(), QByteArray("<dsTV/>"));
    // Hidden files are listed too, or a temporary file with a leading dot would go unnoticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Mondrel.xml")});
}

TEST_F(SavedReply, FailsWherePathCannotBeWritten) {
    // Tests run as root: only a path that cannot exist stops the write.
    QFile blocker(folder.filePath(QStringLiteral("kein-ordner")));
    // An ordinary file where the first target needs a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable[] = {
        folder.filePath(QStringLiteral("kein-ordner/Mondrel.xml")),
        QStringLiteral("/proc/Mondrel.xml"),
        folder.path(),
        QString(),
    };
    for (const QString& target : unwritable) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_THROW(saveReply(QStringLiteral("<dsTV/>"), target), FileWriteError);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kein-ordner")});
}

} // namespace
