#include "app/tfr_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "settings/ini_file.h"
#include "settings/support_settings.h"
#include "ui/choice_box.h"
#include "ui/health_badge.h"
#include "ui/image_list.h"
#include "ui/tooltip_refresh.h"

// The log starts before the create handler, so that everything it does is on record.
void Tfr_main::StartWatch() {
    monitor_.OpenLog(settingsPath());
    monitor_.OnHealthChanged = [this] { ShowHealth(); };
    ComPort1.SetWatcher([this](const PortEvent& event) { monitor_.PortEventHappened(event); });
    auto* refresh = new TooltipRefresh([this] { ShowHealth(); }, this);
    refresh->Watch(Button_Connect);
    refresh->Watch(ComboBox_COM);
    ShowHealth();
}

void Tfr_main::ReportStart(const IniFile& settings) {
    monitor_.Started(GetAppVersion(), settingsPath(), PortListText());
    if (ReadSupportSettings(settings).capture)
        monitor_.StartCapture(settingsPath());
}

// Paints the health only; nothing here moves or resizes a control or changes a text on it.
void Tfr_main::ShowHealth() {
    const HealthColour colour = monitor_.Colour();
    if (!iconShown_ || colour != shownColour_) {
        setWindowIcon(BadgedIcon(programIcon(), colour));
        shownColour_ = colour;
        iconShown_ = true;
    }
    Button_Connect->setToolTip(monitor_.LinkText());
    ComboBox_COM->setToolTip(monitor_.BoardText());
}

QString Tfr_main::ServerText() const {
    return Edit_Server->text() + u':' + Edit_Port->text();
}

QString Tfr_main::PortListText() const {
    QStringList ports;
    for (int i = 0; i < ComboBox_COM->count(); ++i)
        ports << ComboBox_COM->itemText(i) + u'=' +
                     ComboBox_COM->itemData(i, Qt::ToolTipRole).toString();
    return ports.join(QStringLiteral(", "));
}
