/*
 * Carries the settings between the window's controls and the ini file. Reading follows the filling
 * of the port list; writing happens at close and takes what the controls and CFG_Names hold then.
 */
#include "app/tfr_main.h"

#include <exception>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "settings/connector_settings.h"
#include "settings/ini_file.h"
#include "ui/choice_box.h"

void Tfr_main::readSettings(const IniFile& file) {
    // The lists are filled by now: what they hold is the default of their keys.
    ConnectorSettings defaults;
    defaults.com = ComboBox_COM->itemIndex();
    defaults.interval = ComboBox_Interval->itemIndex();
    const ConnectorSettings settings = readConnectorSettings(file, defaults);

    Edit_Server->setText(settings.hub);
    Edit_Port->setText(settings.port);
    ComboBox_COM->setItemIndex(settings.com);
    ComboBox_Interval->setItemIndex(settings.interval);
    CheckBox_XML->setChecked(settings.xml);
    CheckBox_AutoConnect->setChecked(settings.autoConnect);
    // Set directly, not through setNameStyle, so a loaded style is not logged as a choice; the
    // feed starts later and picks it up.
    CFG_Names = settings.names;
    // Both move() and the pos() saved at close count the window frame, so the window does not
    // drift from one start to the next.
    move(settings.x, settings.y);
}

void Tfr_main::writeSettings() {
    const ConnectorSettings settings{
        .hub = Edit_Server->text(),
        .port = Edit_Port->text(),
        .com = ComboBox_COM->itemIndex(),
        .interval = ComboBox_Interval->itemIndex(),
        .xml = CheckBox_XML->isChecked(),
        .autoConnect = CheckBox_AutoConnect->isChecked(),
        .names = CFG_Names,
        .x = pos().x(),
        .y = pos().y(),
    };
    // The user's configuration folder may not exist before the first save.
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    IniFile file(settingsPath(), environment_.fileReplace);
    try {
        writeConnectorSettings(file, settings);
    } catch (const std::exception& error) {
        // Logged here and rethrown, since closeEvent decides whether the operator sees a box.
        monitor_.settingsFailed(QString::fromUtf8(error.what()));
        throw;
    }
    monitor_.settingsWritten(file.path());
}
