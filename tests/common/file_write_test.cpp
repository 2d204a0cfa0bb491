/*
 * Checks writing a whole file and moving one file over another, both when the target can be
 * replaced and when a reader's open handle prevents it. Each test works in its own temporary
 * folder and looks at the returned result, the bytes and the names left behind. HeldFile plays the
 * reader and supplies the replace functions that go with it; one test passes functions that refuse
 * outright.
 */
#include "common/file_write.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/held_file.h"

namespace {

class FileWriting : public ::testing::Test {
protected:
    QByteArray content(const QString& name) const {
        QFile file(folder.filePath(name));
        // The marker tells a file that is absent from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    // A failed assertion here ends only this helper, not the test that called it. The file is
    // closed on return, so later steps see all the bytes.
    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Hidden files count too, so a leftover temporary copy with a dot name would be noticed.
    QStringList names() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of declaration.
    QString path = folder.filePath(QStringLiteral("Mondrel.xml"));
};

TEST_F(FileWriting, ReplacesAFileNobodyHoldsInOneStep) {
    // The old content is longer than the new, so a tail left uncut would show.
    put(QStringLiteral("Mondrel.xml"), "<dsTV>alt und lang</dsTV>");
    EXPECT_EQ(writeWholeFile(path, "<dsTV/>"), FileWrite::Replaced);
    EXPECT_EQ(content(QStringLiteral("Mondrel.xml")), "<dsTV/>");
    EXPECT_EQ(names(), QStringList{QStringLiteral("Mondrel.xml")});
}

// The reader keeps its handle and reads the new content through it, longer and shorter than
// before; no temporary copy stays behind.
TEST_F(FileWriting, FollowsTheContentInPlaceWhileAReaderHoldsTheFile) {
    put(QStringLiteral("Mondrel.xml"), "<dsTV>erste Antwort</dsTV>");
    const HeldFile reader(path);
    ASSERT_TRUE(reader.isHeld());
    const FileReplace replace = HeldFile::replace();
    // From 26 bytes the file grows to 39, shrinks to 7 and ends empty, so both extending and
    // truncating are covered.
    for (const QByteArray& next : {QByteArray("<dsTV>eine viel l\xC3\xA4ngere Antwort</dsTV>"),
                                   QByteArray("<dsTV/>"), QByteArray()}) {
        SCOPED_TRACE(next.toStdString());
        EXPECT_EQ(writeWholeFile(path, next, replace), FileWrite::InPlace);
        EXPECT_EQ(reader.read(), next);
        EXPECT_EQ(names(), QStringList{QStringLiteral("Mondrel.xml")});
    }
}

TEST_F(FileWriting, FailsWithTheFileNamedWhereARefusedReplaceHasNoFileToWriteInPlace) {
    // Both ways of replacing say no, and cancelWriting makes the QSaveFile drop its temporary
    // file. As the target does not exist either, the write has to throw.
    const FileReplace refusing{[](QSaveFile& file) {
                                   file.cancelWriting();
                                   return false;
                               },
                               [](const QString&, const QString&) { return false; }};
    try {
        writeWholeFile(path, "<dsTV/>", refusing);
        FAIL() << "written";
    } catch (const FileWriteError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QDir::toNativeSeparators(path) +
                                    QStringLiteral(" lässt sich nicht schreiben")))
            << error.what();
    }
    // A failed write leaves neither a target nor a temporary file.
    EXPECT_TRUE(names().isEmpty());
}

// Whichever of the two a reader holds, the bytes end up under the new name and the old name
// is gone or empty: nothing lost, no space taken twice.
TEST_F(FileWriting, MovesAFileOverAnotherAlsoWhereAReaderHoldsEitherOfThem) {
    const QString from = folder.filePath(QStringLiteral("Mondrel.log"));
    const QString to = folder.filePath(QStringLiteral("Mondrel.log.1"));
    // The empty string stands for the round in which nobody holds a file.
    for (const QString& held : {QString(), from, to}) {
        SCOPED_TRACE(held.toStdString());
        put(QStringLiteral("Mondrel.log"), "neue Zeilen\n");
        put(QStringLiteral("Mondrel.log.1"), "alte Zeilen, die gehen\n");
        // The handle closes at the end of each round, before the next one writes both files
        // afresh.
        const std::unique_ptr<HeldFile> reader =
            held.isEmpty() ? nullptr : std::make_unique<HeldFile>(held);
        ASSERT_TRUE(!reader || reader->isHeld());
        EXPECT_TRUE(moveFileOver(from, to, HeldFile::replace()));
        EXPECT_EQ(content(QStringLiteral("Mondrel.log.1")), "neue Zeilen\n");
        // A real move removes the old name, while copying the bytes across leaves it empty.
        EXPECT_TRUE(content(QStringLiteral("Mondrel.log")) == "(none)" ||
                    content(QStringLiteral("Mondrel.log")).isEmpty());
        if (reader) {
            // A handle on the source must find it emptied; one on the target must see the new
            // lines.
            EXPECT_EQ(reader->read(), held == from ? QByteArray() : "neue Zeilen\n");
        }
    }
}

} // namespace
