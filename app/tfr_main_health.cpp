/*
 * Ties the monitor to the window: port events go in, and health comes back out as the window icon
 * and two tooltips. startWatch comes first and installs the callbacks; reportStart follows once
 * the port list is filled, because it logs that list. showHealth repaints from the monitor's
 * current state, whether a health change or the tooltip refresh calls it.
 */
#include "app/tfr_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "board/port_list.h"
#include "settings/ini_file.h"
#include "settings/support_settings.h"
#include "ui/choice_box.h"
#include "ui/health_badge.h"
#include "ui/image_list.h"
#include "ui/tooltip_refresh.h"

// The log starts before the create handler, so that everything it does is on record.
void Tfr_main::startWatch() {
    monitor_.openLog(settingsPath());
    monitor_.onHealthChanged = [this] { showHealth(); };
    const PortWatcher watcher = [this](const PortEvent& event) {
        monitor_.portEventHappened(event);
    };
    ComPort1.setWatcher(watcher);
    networkPort.setWatcher(watcher);
    auto* refresh = new TooltipRefresh([this] { showHealth(); }, this);
    refresh->watch(Button_Connect);
    refresh->watch(ComboBox_COM);
    showHealth();
}

void Tfr_main::reportStart(const IniFile& settings) {
    monitor_.started(GetAppVersion(), settingsPath(), portListText());
    if (readSupportSettings(settings).capture)
        monitor_.startCapture(settingsPath());
}

// Paints the health only; nothing here moves or resizes a control or changes a text on it.
void Tfr_main::showHealth() {
    const HealthColour colour = monitor_.colour();
    // The icon is rebuilt only when the colour changes. iconShown_ forces the first paint:
    // shownColour_ starts as Grey, so a Grey start would otherwise count as painted already and
    // get no badge.
    if (!iconShown_ || colour != shownColour_) {
        setWindowIcon(badgedIcon(programIcon(), colour));
        shownColour_ = colour;
        iconShown_ = true;
    }
    Button_Connect->setToolTip(monitor_.linkText());
    ComboBox_COM->setToolTip(monitor_.boardText());
}

QString Tfr_main::serverText() const {
    return Edit_Server->text() + u':' + Edit_Port->text();
}

QString Tfr_main::portListText() const {
    QStringList ports;
    for (const PortEntry& port : boardPort_.presentPorts())
        ports << port.name + u'=' + port.devicePath;
    return ports.join(QStringLiteral(", "));
}
