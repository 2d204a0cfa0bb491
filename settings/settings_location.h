#pragma once

#include <QString>

/// What decides where "Lisquor.ini" lives when no path is given.
struct SettingsFolders {
    /// The folder that holds the program file.
    QString programFolder;
    /// Whether "Lisquor.ini" is already there.
    bool fileBesideProgram = false;
    /// Whether a file can be created there.
    bool programFolderWritable = false;
    /// Whether the program is installed in a system folder, where only the package belongs.
    bool installedProgram = false;
    /// This program's folder in the user's configuration folder; it may not exist yet.
    QString userConfigFolder;
};

/// The settings file's path: beside the program when it is there already or could be
/// created there (a portable copy), otherwise in the user's configuration folder. An
/// installed program always uses the user's folder.
QString chooseSettingsPath(const SettingsFolders& folders);

/// Looks at the program folder and at which program folders belong to the system.
SettingsFolders inspectSettingsFolders(const QString& programFolder,
                                       const QString& userConfigFolder);

/// This program's folder in the platform's per-user configuration location: on Windows
/// "%APPDATA%\Mondrel Connector", elsewhere "mondrel-connector" in the XDG configuration
/// folder.
QString userSettingsFolder();

/// Where the connector keeps "Lisquor.ini" when it is not told: decided from the program's
/// own folder and the user's configuration folder.
QString defaultSettingsPath();
