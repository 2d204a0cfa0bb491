#include "app/tfr_main.h"

#include <exception>
#include <vector>

#include <QStringList>

#include "board/port_list.h"
#include "ui/choice_box.h"

void Tfr_main::FillComPortList(const IniFile& settings) {
    const std::vector<PortEntry> ports = ListPresentPorts(settings);
    ComPort1.SetPresentPorts(ports);
    QStringList names;
    for (const PortEntry& port : ports)
        names.append(port.name);
    ComboBox_COM->SetItemsFromText(names.join(QLatin1Char('\n')));
    for (int i = 0; i < ComboBox_COM->count(); ++i)
        ComboBox_COM->setItemData(i, ports[static_cast<std::size_t>(i)].devicePath,
                                  Qt::ToolTipRole);
    if (ComboBox_COM->count() == 1)
        ComboBox_COM->SetItemIndex(0);
}

void Tfr_main::SelectComPort() {
    // Throws when no entry is selected; any name but COM1..COM16 keeps the device as it is.
    QString selected;
    try {
        selected = ComboBox_COM->SelectedText();
    } catch (const std::exception&) {
        monitor_.NoPortChosen();
        throw;
    }
    if (const std::optional<int> number = ComPortNumber(selected))
        ComPort1.SelectPortNumber(*number);
}

void Tfr_main::WriteBoard(const ReplyOutcome& outcome) {
    monitor_.BoardStageStarted();
    boardWriter_.WritePoll(XML, outcome.TeamFoulsChanged || teamFoulsUnsent_, CFG_Names);
    teamFoulsUnsent_ = false;
    monitor_.BoardStageEnded();
}
