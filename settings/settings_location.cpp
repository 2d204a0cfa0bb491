#include "settings/settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString fileName = QStringLiteral("Lisquor.ini");

// Where packages and installs put programs: a settings file there belongs to no package,
// and one left by root would make every other user's close fail.
const QStringList systemProgramFolders = {QStringLiteral("/usr/bin"),
                                          QStringLiteral("/usr/local/bin")};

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
        .programFolderWritable = QFileInfo(programFolder).isWritable(),
        .installedProgram = systemProgramFolders.contains(QDir::cleanPath(programFolder)),
        .userConfigFolder = userConfigFolder,
    };
}

QString userSettingsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("mondrel-connector"));
}

QString defaultSettingsPath() {
    return chooseSettingsPath(
        inspectSettingsFolders(QCoreApplication::applicationDirPath(), userSettingsFolder()));
}
