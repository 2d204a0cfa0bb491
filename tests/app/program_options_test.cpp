#include "common/program_options.h"

#include <gtest/gtest.h>

#include "support/qt_printing.h"

// The one reader of options, as the tools read (leniently) and the connector (strictly).

namespace {

const std::vector<KnownOption> known = {
    {QStringLiteral("text")},
    {QStringLiteral("device"), true},
    {QStringLiteral("settings"), true, QStringLiteral("den Pfad der Einstellungsdatei")},
};

// What the words give, as "name=value;" in order of the names, or the error's message.
std::string read(const QStringList& words, OptionReading reading) {
    try {
        std::string given;
        for (const auto& [name, value] : readOptions(words, known, reading))
            given += (name + u'=' + value + u';').toStdString();
        return given;
    } catch (const UsageError& error) {
        return error.what();
    }
}

} // namespace

TEST(ProgramOptions, ReadsTheSameWordsLenientlyForTheToolsAndStrictlyForTheConnector) {
    const struct {
        QStringList words;
        std::string lenient;
        std::string strict;
    } cases[] = {
        {{QStringLiteral("--text"), QStringLiteral("--device"), QStringLiteral("/dev/pts/3")},
         "device=/dev/pts/3;text=;",
         "device=/dev/pts/3;text=;"},
        {{QStringLiteral("--device=a=b")}, "device=a=b;", "device=a=b;"},
        {{QStringLiteral("--device"), QStringLiteral("--text")},
         "device=--text;",
         "Option \"--device\" braucht einen Wert"},
        {{QStringLiteral("--device=")}, "device=;", "Option \"--device\" braucht einen Wert"},
        {{QStringLiteral("--device"), QString()},
         "device=;",
         "Option \"--device\" braucht einen Wert"},
        {{QStringLiteral("--settings")},
         "Option \"--settings\" braucht einen Wert: den Pfad der Einstellungsdatei",
         "Option \"--settings\" braucht einen Wert: den Pfad der Einstellungsdatei"},
        {{QStringLiteral("--")}, "Unbekannte Option \"--\"", "Unerwartetes Argument \"--\""},
        {{QStringLiteral("-t")}, "Unerwartetes Argument \"-t\"", "Unerwartetes Argument \"-t\""},
        {{QStringLiteral("--Text")},
         "Unbekannte Option \"--Text\"",
         "Unbekannte Option \"--Text\""},
        {{QStringLiteral("--text=ja")},
         "Option \"--text\" nimmt keinen Wert",
         "Option \"--text\" nimmt keinen Wert"},
        {{QStringLiteral("--text"), QStringLiteral("--text")},
         "Option \"--text\" ist doppelt angegeben",
         "Option \"--text\" ist doppelt angegeben"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        EXPECT_EQ(read(c.words, OptionReading::Lenient), c.lenient);
        EXPECT_EQ(read(c.words, OptionReading::Strict), c.strict);
    }
}

// The three programs answer "--version" alike: their name, then the version with the build
// number, as the Windows version resource has it.
TEST(ProgramOptions, NamesTheProgramAndItsVersionWithTheBuildNumber) {
    EXPECT_EQ(versionLine(QStringLiteral("mondrel-statsim")).toStdString(),
              "mondrel-statsim 1.1.0.34");
}

#ifndef Q_OS_WIN
// Linux hands the words over as UTF-8 bytes; a path with letters of any script arrives whole.
// (Windows reads the system's UTF-16 command line instead; the test under wine shows it.)
TEST(ProgramOptions, ReadsTheWordsAfterTheProgramNameWithTheirLetters) {
    char program[] = "mondrel-boardview";
    char replay[] = "--replay";
    char path[] = "/home/trainer/\xC5\x81\xC3\xB3\x64\xC5\xBA \xE6\x9D\xB1\xE4\xBA\xAC/a.capture";
    char* argv[] = {program, replay, path, nullptr};
    EXPECT_EQ(programArguments(3, argv),
              (QStringList{QStringLiteral("--replay"),
                           QStringLiteral("/home/trainer/Łódź 東京/a.capture")}));
}
#endif
