#include "settings/settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace {

const QString fileName = QStringLiteral("Lisquor.ini");

#ifdef Q_OS_WIN

// Windows programs live wherever they were unpacked or installed; the folder's rights decide.
const QStringList systemProgramFolders;

// Qt does not consult Windows' access rights for a folder (a folder under "Program Files"
// looks writable to it), so the folder is asked by creating a file there.
bool canCreateFileIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("Lisquor-XXXXXX.tmp")));
    return probe.open();
}

QString roamingAppDataFolder() {
    wchar_t* path = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder;
}

#else

// Where packages and installs put programs: a settings file there belongs to no package,
// and one left by root would make every other user's close fail.
const QStringList systemProgramFolders = {QStringLiteral("/usr/bin"),
                                          QStringLiteral("/usr/local/bin")};

bool canCreateFileIn(const QString& folder) {
    return QFileInfo(folder).isWritable();
}

#endif

} // namespace

QString chooseSettingsPath(const SettingsFolders& folders) {
    const bool besideProgram =
        !folders.installedProgram && (folders.fileBesideProgram || folders.programFolderWritable);
    return QDir(besideProgram ? folders.programFolder : folders.userConfigFolder)
        .filePath(fileName);
}

SettingsFolders inspectSettingsFolders(const QString& programFolder,
                                       const QString& userConfigFolder) {
    return {
        .programFolder = programFolder,
        .fileBesideProgram = QFileInfo::exists(QDir(programFolder).filePath(fileName)),
        .programFolderWritable = canCreateFileIn(programFolder),
        .installedProgram = systemProgramFolders.contains(QDir::cleanPath(programFolder)),
        .userConfigFolder = userConfigFolder,
    };
}

QString userSettingsFolder() {
#ifdef Q_OS_WIN
    return QDir(roamingAppDataFolder()).filePath(QStringLiteral("Mondrel Connector"));
#else
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("mondrel-connector"));
#endif
}

QString defaultSettingsPath() {
    return chooseSettingsPath(
        inspectSettingsFolders(QCoreApplication::applicationDirPath(), userSettingsFolder()));
}
