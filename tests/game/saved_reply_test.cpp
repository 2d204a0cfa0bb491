#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "game/reply_extraction.h"
#include "game_replies.h"

namespace {

class SavedReply : public testing::Test {
protected:
    QByteArray savedBytes() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Mondrel.xml"));
    TXMLData data;
};

TEST_F(SavedReply, IsTheUntrimmedReplyInUtf8WithoutAByteOrderMark) {
    const QString reply =
        QString::fromUtf8("\r\n<dsTV><PARTIALS><TEAMNM>Bären</TEAMNM></PARTIALS></dsTV>\r\n ");
    const ReplyOutcome outcome = ApplyReply(data, reply, {true, path});

    EXPECT_TRUE(outcome.proceed);
    EXPECT_EQ(savedBytes(), QByteArray("\r\n<dsTV><PARTIALS><TEAMNM>B\xC3\xA4ren</TEAMNM>"
                                       "</PARTIALS></dsTV>\r\n "));
}

TEST_F(SavedReply, IsWrittenEvenWhenTheReplyIsNoXml) {
    const ReplyOutcome outcome = ApplyReply(data, QStringLiteral("kein XML"), {true, path});

    EXPECT_FALSE(outcome.proceed);
    EXPECT_EQ(savedBytes(), QByteArray("kein XML"));
}

TEST_F(SavedReply, ReplacesThePreviousReplyAndLeavesNoTemporaryFileBehind) {
    ApplyReply(data, QStringLiteral("<dsTV>erste Antwort, etwas l\u00e4nger</dsTV>"), {true, path});
    ApplyReply(data, QStringLiteral("<dsTV/>"), {true, path});

    EXPECT_EQ(savedBytes(), QByteArray("<dsTV/>"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Mondrel.xml")});
}

TEST_F(SavedReply, IsNotWrittenWhenSavingIsOff) {
    const ReplyOutcome outcome = ApplyReply(data, FixtureReply("game.xml"), {false, path});

    EXPECT_TRUE(outcome.proceed);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SavedReply, ThatCannotBeWrittenEndsThePollWithTheSnapshotUnchanged) {
    // Tests run as root: only a path that cannot exist stops the write.
    QFile blocker(folder.filePath(QStringLiteral("kein-ordner")));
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
        TXMLData data;
        ApplyReply(data, FixtureReply("game.xml"), {});
        const TXMLData before = data;

        const ReplyOutcome outcome =
            ApplyReply(data, FixtureReply("game_one_partials.xml"), {true, target});

        EXPECT_FALSE(outcome.proceed);
        EXPECT_FALSE(outcome.ScoreChanged);
        EXPECT_EQ(data, before);
    }
}

} // namespace
