/*
 * Checks the three outcomes of answerCommandLine, which gets the arguments without the program's
 * name. A start request has no exit code and both output texts empty, help and version end with
 * code 0 and text for standard output, and a refusal ends with code 2 and text for standard error.
 * The tables hold one argument list per case, and SCOPED_TRACE names that list in a failure.
 */
#include "app/command_line.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CommandLine, StartsTheWindowWithTheSettingsFileGivenOrTheDefaultPlace) {
    struct Case {
        QStringList arguments;
        QString settingsPath;
    };
    // Absolute on every system: "/srv/..." here, "C:/srv/..." on Windows.
    const QString halle = QDir::rootPath() + QStringLiteral("srv/halle/Lisquor.ini");
    // The blank in the folder name must come through the "--settings=" form intact.
    const QString halle2 = QDir::rootPath() + QStringLiteral("srv/Halle 2/Tafel.ini");
    // No arguments leave the path empty, and a relative path comes back absolute, resolved against
    // the current folder.
    const Case cases[] = {
        {{}, QString()},
        {{QStringLiteral("--settings"), halle}, halle},
        {{QStringLiteral("--settings=") + halle2}, halle2},
        {{QStringLiteral("--settings"), QStringLiteral("neu.ini")},
         QDir::current().absoluteFilePath(QStringLiteral("neu.ini"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartRequest start = answerCommandLine(c.arguments);
        EXPECT_FALSE(start.exitCode.has_value());
        EXPECT_EQ(start.settingsPath, c.settingsPath);
        EXPECT_TRUE(start.output.isEmpty());
        EXPECT_TRUE(start.errorOutput.isEmpty());
    }
}

TEST(CommandLine, AnswersHelpAndVersionOnStandardOutputAndEnds) {
    const StartRequest version = answerCommandLine({QStringLiteral("--version")});
    // An exitCode without a value would not equal 0, so this also proves that the program is to
    // end.
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, QStringLiteral("Mondrel Connector 1.1.0.34\n"));
    EXPECT_TRUE(version.errorOutput.isEmpty());

    // Help wins over the other options whether it stands before or after them.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--help")},
          QStringList{QStringLiteral("--version"), QStringLiteral("--help")},
          QStringList{QStringLiteral("--help"), QStringLiteral("--settings"),
                      QStringLiteral("x.ini")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const StartRequest help = answerCommandLine(arguments);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.output.startsWith(QStringLiteral("Aufruf: mondrel-connector")));
        EXPECT_TRUE(help.output.contains(QStringLiteral("--settings PFAD")));
        EXPECT_TRUE(help.errorOutput.isEmpty());
    }
}

TEST(CommandLine, RefusesWhatItDoesNotKnowWithAGermanMessageAndExitCodeTwo) {
    // An existing folder, for the last case: a path that is there but cannot be a settings file.
    QTemporaryDir folder;
    struct Case {
        QStringList arguments;
        QString message;
    };
    // Option names match by letter case and are reported without their "=" part. A single dash
    // makes no option, so "-h" is an unexpected argument, and an option's name is not taken for a
    // missing value: "--settings" followed by "--version" still lacks one.
    const Case cases[] = {
        {{QStringLiteral("--verbose")}, QStringLiteral("Unbekannte Option \"--verbose\"")},
        {{QStringLiteral("--Settings=a.ini")}, QStringLiteral("Unbekannte Option \"--Settings\"")},
        {{QStringLiteral("-h")}, QStringLiteral("Unerwartetes Argument \"-h\"")},
        {{QStringLiteral("Lisquor.ini")}, QStringLiteral("Unerwartetes Argument \"Lisquor.ini\"")},
        {{QStringLiteral("--")}, QStringLiteral("Unerwartetes Argument \"--\"")},
        {{QStringLiteral("--settings")},
         QStringLiteral("Option \"--settings\" braucht einen Wert")},
        {{QStringLiteral("--settings=")},
         QStringLiteral("Option \"--settings\" braucht einen Wert")},
        {{QStringLiteral("--settings"), QStringLiteral("--version")},
         QStringLiteral("Option \"--settings\" braucht einen Wert")},
        {{QStringLiteral("--version=2")}, QStringLiteral("Option \"--version\" nimmt keinen Wert")},
        {{QStringLiteral("--settings=a.ini"), QStringLiteral("--settings=b.ini")},
         QStringLiteral("Option \"--settings\" ist doppelt angegeben")},
        {{QStringLiteral("--settings"), folder.path()},
         QStringLiteral("\"--settings %1\": das ist ein Ordner").arg(folder.path())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartRequest start = answerCommandLine(c.arguments);
        EXPECT_EQ(start.exitCode, 2);
        EXPECT_TRUE(start.output.isEmpty());
        // Only the start and the end of the message are fixed; the text between them stays free.
        EXPECT_TRUE(start.errorOutput.startsWith(QStringLiteral("mondrel-connector: ") + c.message))
            << start.errorOutput.toStdString();
        EXPECT_TRUE(
            start.errorOutput.endsWith(QStringLiteral("\"--help\" zeigt alle Optionen.\n")));
    }
}
