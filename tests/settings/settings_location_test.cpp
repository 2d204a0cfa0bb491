/*
 * Checks how the path of Lisquor.ini is settled in two steps: inspectSettingsFolders reads the
 * facts from the disk into a SettingsFolders, and chooseSettingsPath turns such facts into one
 * path. The first test hands the facts in directly, while the later ones inspect temporary and
 * system folders. The last test, one per platform, pins down the user's folder that
 * userSettingsFolder returns.
 */
#include "settings/settings_location.h"

#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/read_only_folder.h"

namespace {

const QString program = QStringLiteral("/opt/mondrel");
const QString user = QStringLiteral("/home/anna/.config/mondrel-connector");
const QString besideProgram = QStringLiteral("/opt/mondrel/Lisquor.ini");
const QString inUserFolder = QStringLiteral("/home/anna/.config/mondrel-connector/Lisquor.ini");

} // namespace

TEST(SettingsLocation, StaysBesideAPortableProgramAndOtherwiseGoesToTheUsersFolder) {
    struct Case {
        bool installed;
        bool fileThere;
        bool writable;
        QString expected;
    };
    // While the program is not installed, a file beside it or a writable folder is enough to stay
    // there; with neither, the path moves to the user's folder. An installed program goes to the
    // user's folder in each of its rows, even with a writable folder and a file in it.
    const Case cases[] = {
        {false, true, true, besideProgram},
        {false, true, false, besideProgram}, // a portable copy on a read-only medium, as ever
        {false, false, true, besideProgram},
        {false, false, false, inUserFolder},
        {true, true, true, inUserFolder}, // a file left in /usr/bin belongs to nobody
        {true, false, true, inUserFolder},
        {true, false, false, inUserFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "installed " << c.installed << ", file there "
                                          << c.fileThere << ", writable " << c.writable);
        // Designated initializers have to follow the order in which SettingsFolders declares its
        // members.
        EXPECT_EQ(chooseSettingsPath({.programFolder = program,
                                      .fileBesideProgram = c.fileThere,
                                      .programFolderWritable = c.writable,
                                      .installedProgram = c.installed,
                                      .userConfigFolder = user}),
                  c.expected);
    }
}

TEST(SettingsLocation, SeesTheFileTheFolderAndTheSystemsProgramFolders) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkdir(folder));

    SettingsFolders seen = inspectSettingsFolders(folder, user);
    EXPECT_FALSE(seen.fileBesideProgram);
    EXPECT_TRUE(seen.programFolderWritable);
    EXPECT_FALSE(seen.installedProgram);
    EXPECT_EQ(seen.userConfigFolder, user);

    // The file has to exist before the folder is made read-only, since it could not be created
    // afterwards.
    QFile file(folder + QStringLiteral("/Lisquor.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    {
        const ReadOnlyFolder readOnly(folder);
        // The skip leaves the whole test, so the system folder checks below do not run then
        // either.
        if (!readOnly.refusesNewFiles())
            GTEST_SKIP() << ReadOnlyFolder::whyItMayNot();
        seen = inspectSettingsFolders(folder, user);
        EXPECT_TRUE(seen.fileBesideProgram);
        EXPECT_FALSE(seen.programFolderWritable);
    }

#ifdef Q_OS_WIN
    // Windows programs live wherever they were unpacked or installed: the rights decide.
    EXPECT_FALSE(inspectSettingsFolders(QStringLiteral("C:/Program Files/Mondrel Connector"), user)
                     .installedProgram);
#else
    // A trailing slash must not change the answer.
    for (const char* system : {"/usr/bin", "/usr/bin/", "/usr/local/bin"}) {
        SCOPED_TRACE(system);
        EXPECT_TRUE(inspectSettingsFolders(QString::fromLatin1(system), user).installedProgram);
    }
    // The whole folder has to match: a subfolder of /usr/bin does not count as installed.
    EXPECT_FALSE(inspectSettingsFolders(QStringLiteral("/usr/bin/mondrel"), user).installedProgram);
#endif
}

// A folder that does not exist cannot take the file either.
TEST(SettingsLocation, AProgramFolderThatIsGoneIsNotWritable) {
    QTemporaryDir root;
    EXPECT_FALSE(
        inspectSettingsFolders(root.filePath(QStringLiteral("gone")), user).programFolderWritable);
}

#ifdef Q_OS_WIN

TEST(SettingsLocation, TheUsersFolderIsMondrelConnectorInTheRoamingApplicationData) {
    const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    ASSERT_FALSE(appData.isEmpty());
    // Windows paths ignore case, so both sides are compared in lower case.
    EXPECT_EQ(QDir::cleanPath(userSettingsFolder()).toLower(),
              QDir::cleanPath(appData + QStringLiteral("/Mondrel Connector")).toLower());
}

#else

TEST(SettingsLocation, TheUsersFolderFollowsTheConfigurationLocation) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/elsewhere");
    // EXPECT rather than ASSERT: after a failure the test must still go on to restore the
    // variable.
    EXPECT_EQ(userSettingsFolder(), QStringLiteral("/tmp/elsewhere/mondrel-connector"));
    if (saved.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

#endif
