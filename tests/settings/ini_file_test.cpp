/*
 * Exercises IniFile against real files in a temporary folder. The object reads its file once, when
 * constructed, and answers lookups from that copy. A write starts from the file as it is on disk
 * at that moment, and later lookups see the result. Reading never fails but falls back to the
 * caller's default, while a failed write throws IniWriteError and leaves the old file whole.
 */
#include "settings/ini_file.h"

#include <csignal>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/temp_ini.h"

namespace {

#ifndef Q_OS_WIN

/// Lets no file of this process grow past the given size while it lives, as a full disk would
/// (permission bits do not stop root).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Must come before the limit is lowered: by default SIGXFSZ ends the process when a write
        // passes the limit. With the signal ignored, the write just fails with an error the code
        // under test can report.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without special rights.
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so that no write can meet it once the old signal handling is
        // restored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

#endif

// Returns the message of the IniWriteError, or an empty string when the write succeeded. Other
// exceptions pass through and fail the test.
QString writeErrorOf(IniFile& file, const QString& value) {
    try {
        file.WriteString(QStringLiteral("s"), QStringLiteral("k"), value);
    } catch (const IniWriteError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

const QString s = QStringLiteral("s");
const QString k = QStringLiteral("k");

} // namespace

TEST(IniFile, TouchesNothingUntilWrittenAndReadsAMissingFileAsDefaults) {
    TempIni ini;
    const IniFile file(ini.path());
    EXPECT_EQ(file.path(), ini.path());
    EXPECT_EQ(file.ReadString(s, k, QStringLiteral("fallback")), QStringLiteral("fallback"));
    EXPECT_EQ(file.ReadInteger(s, k, -7), -7);
    EXPECT_TRUE(file.ReadBool(s, k, true));
    EXPECT_FALSE(file.sectionExists(s));
    EXPECT_FALSE(file.keyExists(s, k));
    // The lookups above must not have created the file as a side effect.
    EXPECT_FALSE(QFile::exists(ini.path()));
}

TEST(IniFile, ReadsIntegersAndFlagsOrTheirDefault) {
    struct Case {
        QByteArray value;
        std::optional<std::int32_t> number; // nullopt: not a number, the default applies
    };
    // Blanks and one pair of quotes are dropped, and 0x, $ or X introduces hexadecimal. The rest
    // must be a number as a whole: "12abc" gives the default and not 12, and 2147483648, one past
    // the largest 32-bit value, is not clipped.
    const Case cases[] = {
        {"42", 42},
        {" -5 ", -5},
        {"0x20", 32},
        {"$ff", 255},
        {"X10", 16},
        {"\"7\"", 7},
        {"0", 0},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"2147483648", std::nullopt},
        {"1.5", std::nullopt},
        {"+ 1", std::nullopt},
    };
    TempIni ini;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        ini.write("[s]\nk=" + c.value + "\n");
        // Constructed anew for each value, because an existing object would still answer from the
        // text it read before.
        const IniFile file(ini.path());
        EXPECT_EQ(file.ReadInteger(s, k, 100), c.number.value_or(100));
        // Asking with both defaults tells a parsed value from a fallback: "42" gives true both
        // times and "0" false both times, while "abc" returns whichever default was passed.
        EXPECT_EQ(file.ReadBool(s, k, false), c.number.value_or(0) != 0);
        EXPECT_EQ(file.ReadBool(s, k, true), c.number.value_or(1) != 0);
    }
}

TEST(IniFile, WritesEachValueSoThatItReadsBack) {
    TempIni ini;
    IniFile file(ini.path());
    file.WriteString(s, k, QStringLiteral("Grüße"));
    // Written as a subtraction because 2147483648 does not fit in an int, so negating that literal
    // would not give an int.
    file.WriteInteger(s, QStringLiteral("n"), -2147483647 - 1);
    file.WriteBool(QStringLiteral("t"), QStringLiteral("on"), true);
    file.WriteBool(QStringLiteral("t"), QStringLiteral("off"), false);
    EXPECT_EQ(ini.read(),
              QStringLiteral("[s]\nk=Grüße\nn=-2147483648\n\n[t]\non=1\noff=0\n").toUtf8());
    EXPECT_EQ(file.ReadString(s, k, {}), QStringLiteral("Grüße"));
    EXPECT_EQ(file.ReadInteger(s, QStringLiteral("n"), 0), -2147483647 - 1);
    EXPECT_TRUE(file.sectionExists(QStringLiteral("T")));
}

// A huge file must not be read again for every key; a change made on disk meanwhile must
// not be lost by the next write.
TEST(IniFile, ReadsTheFileOnceAndWritesOnTheFileAsItIsOnDisk) {
    TempIni ini;
    ini.write("[s]\nk=first\n");
    IniFile file(ini.path());
    // Changes the file behind the object's back, so the two lookups that follow must still see the
    // first text.
    ini.write("[s]\nk=changed on disk\nother=kept\n");
    EXPECT_EQ(file.ReadString(s, k, {}), QStringLiteral("first"));
    EXPECT_FALSE(file.keyExists(s, QStringLiteral("other")));

    // Writing must not put the copy in memory back on disk: that would turn k into "first" again
    // and lose the "other" key.
    file.WriteString(s, QStringLiteral("new"), QStringLiteral("1"));
    EXPECT_EQ(ini.read(), "[s]\nk=changed on disk\nother=kept\nnew=1\n");
    EXPECT_EQ(file.ReadString(s, k, {}), QStringLiteral("changed on disk"))
        << "reads follow what was written";
    EXPECT_EQ(file.ReadString(s, QStringLiteral("new"), {}), QStringLiteral("1"));
}

TEST(IniFile, ReadsAPathThatIsAFolderAsDefaultsAndRefusesToWriteIt) {
    TempIni ini;
    // A folder by the settings file's name cannot be opened as a file, whatever rights the user
    // running the tests has.
    ASSERT_TRUE(QDir(ini.folder()).mkdir(QStringLiteral("Lisquor.ini")));
    IniFile file(ini.path());
    EXPECT_EQ(file.ReadString(s, k, QStringLiteral("fallback")), QStringLiteral("fallback"));
    EXPECT_EQ(writeErrorOf(file, QStringLiteral("v")),
              QStringLiteral("In %1 kann nicht geschrieben werden")
                  .arg(QDir::toNativeSeparators(ini.path())));
}

TEST(IniFile, ReportsTheFilesPathWhenItsFolderCannotTakeFiles) {
    TempIni ini;
    ini.write("not a folder\n"); // the settings "folder" below is this regular file
    const QString path = ini.path() + QStringLiteral("/Lisquor.ini");
    IniFile file(path);
    EXPECT_EQ(
        writeErrorOf(file, QStringLiteral("v")),
        QStringLiteral("In %1 kann nicht geschrieben werden").arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(ini.read(), "not a folder\n");
}

#ifndef Q_OS_WIN // a full disk stands in as Linux's limit on a file's size

TEST(IniFile, KeepsEveryEarlierWriteAndTheWholeOldFileWhenAWriteFails) {
    TempIni ini;
    ini.write("; by hand\n[s]\nk=old\n");
    IniFile file(ini.path());
    file.WriteString(s, k, QStringLiteral("new"));
    file.WriteString(s, QStringLiteral("second"), QStringLiteral("2"));
    const QByteArray written = ini.read();
    ASSERT_EQ(written, "; by hand\n[s]\nk=new\nsecond=2\n");

    {
        // The limit equals the present size of 29 bytes. The longer value would make the file 52
        // bytes, so the write must fail part of the way.
        const FileSizeLimit diskFull(written.size());
        EXPECT_EQ(writeErrorOf(file, QStringLiteral("a longer value than before")),
                  QStringLiteral("In %1 kann nicht geschrieben werden")
                      .arg(QDir::toNativeSeparators(ini.path())));
    }
    EXPECT_EQ(ini.read(), written);
    // Hidden files are listed too, since a leftover temporary file could have a name that starts
    // with a dot.
    EXPECT_EQ(QDir(ini.folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Lisquor.ini")})
        << "no temporary file is left behind";
}

#endif
