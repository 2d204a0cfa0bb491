#include "app/tfr_main.h"

#include <QCheckBox>
#include <QLineEdit>

#include "ui/choice_box.h"

// Until the settings file is read, the window starts from the settings' defaults.
void Tfr_main::ReadSettings() {
    Edit_Server->setText(QStringLiteral("localhost"));
    Edit_Port->setText(QStringLiteral("1234"));
    ComboBox_Interval->SetItemIndex(0);
    CheckBox_XML->setChecked(false);
    CheckBox_AutoConnect->setChecked(false);
    CFG_Names = 0;
    move(100, 100);
}

void Tfr_main::WriteSettings() {}
