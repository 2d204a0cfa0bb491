#include "app/tfr_main.h"

#include <exception>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "settings/connector_settings.h"
#include "settings/ini_file.h"
#include "ui/choice_box.h"

void Tfr_main::ReadSettings(const IniFile& file) {
    // The lists are filled by now: what they hold is the default of their keys.
    ConnectorSettings defaults;
    defaults.com = ComboBox_COM->ItemIndex();
    defaults.interval = ComboBox_Interval->ItemIndex();
    const ConnectorSettings settings = ReadConnectorSettings(file, defaults);

    Edit_Server->setText(settings.hub);
    Edit_Port->setText(settings.port);
    ComboBox_COM->SetItemIndex(settings.com);
    ComboBox_Interval->SetItemIndex(settings.interval);
    CheckBox_XML->setChecked(settings.xml);
    CheckBox_AutoConnect->setChecked(settings.autoConnect);
    CFG_Names = settings.names;
    move(settings.x, settings.y);
}

void Tfr_main::WriteSettings() {
    const ConnectorSettings settings{
        .hub = Edit_Server->text(),
        .port = Edit_Port->text(),
        .com = ComboBox_COM->ItemIndex(),
        .interval = ComboBox_Interval->ItemIndex(),
        .xml = CheckBox_XML->isChecked(),
        .autoConnect = CheckBox_AutoConnect->isChecked(),
        .names = CFG_Names,
        .x = pos().x(),
        .y = pos().y(),
    };
    // The user's configuration folder may not exist before the first save.
    QDir().mkpath(QFileInfo(SettingsPath()).absolutePath());
    IniFile file(SettingsPath());
    try {
        WriteConnectorSettings(file, settings);
    } catch (const std::exception& error) {
        monitor_.SettingsFailed(QString::fromUtf8(error.what()));
        throw;
    }
    monitor_.SettingsWritten(file.Path());
}
