/*
 * Fills the port list, turns the operator's choice into a port and sends a poll's result to the
 * board. The names go into the combo box in the order of boardPort_'s list, so a row's index also
 * finds its device path. SelectComPort is the callback handed to the board writer.
 */
#include "app/tfr_main.h"

#include <exception>
#include <optional>
#include <vector>

#include <QStringList>

#include "board/port_list.h"
#include "settings/ini_file.h"
#include "settings/port_settings.h"
#include "ui/choice_box.h"

void Tfr_main::fillComPortList(const IniFile& settings) {
    const std::optional<QStringList> configured = readPortSettings(settings);
    for (const RejectedPort& rejected : rejectedNetworkPorts(configured))
        monitor_.portRejected(rejected.name, rejected.value, rejected.problem);
    boardPort_.setPresentPorts(environment_.listPorts ? environment_.listPorts(configured)
                                                      : listPresentPorts(configured));
    const std::vector<PortEntry>& ports = boardPort_.presentPorts();
    QStringList names;
    for (const PortEntry& port : ports)
        names.append(port.name);
    ComboBox_COM->setItemsFromText(names.join(QLatin1Char('\n')));
    // Shown to the operator only; the program takes the device from the list.
    for (int i = 0; i < ComboBox_COM->count(); ++i)
        ComboBox_COM->setItemData(i, ports[static_cast<std::size_t>(i)].devicePath,
                                  Qt::ToolTipRole);
    // A lone port is preselected. readSettings runs afterwards and takes this index as the default
    // of its key.
    if (ComboBox_COM->count() == 1)
        ComboBox_COM->setItemIndex(0);
}

void Tfr_main::SelectComPort() {
    // Throws when no entry is selected; any name but COM1..COM16 keeps the device as it is.
    QString selected;
    try {
        selected = ComboBox_COM->selectedText();
    } catch (const std::exception&) {
        monitor_.noPortChosen();
        throw;
    }
    boardPort_.choosePort(selected);
}

void Tfr_main::writeBoard(const ReplyOutcome& outcome) {
    monitor_.boardStageStarted();
    boardWriter_.writePoll(XML, outcome.TeamFoulsChanged || teamFoulsUnsent_, CFG_Names);
    // Cleared only once writePoll has returned: if it throws, the next complete poll still forces
    // both counters. After ClearData an unchanged count gives false || true, so it is written all
    // the same.
    teamFoulsUnsent_ = false;
    monitor_.boardStageEnded();
}
