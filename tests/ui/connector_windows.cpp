#include "connector_windows.h"
#include "support/test_ports.h"

ConnectorWindows::ConnectorWindows() {
    ConnectorEnvironment environment;
    environment.settingsPath = folder.filePath(QStringLiteral("Lisquor.ini"));
    environment.showError = [this](const QString& message) { errors << message; };
    environment.listPorts = testPortLister();
    auto serverLink = std::make_unique<LoopbackStatsLink>();
    link = serverLink.get();
    environment.statsLink = std::move(serverLink);
    fr_main = std::make_unique<Tfr_main>(std::move(environment));
    fr_names = new Tfr_names(*fr_main);
    fr_main->attachNamesDialog(fr_names);
}

ConnectorWindows::~ConnectorWindows() {
    // Closing says goodbye to a connected server and writes the settings into the folder.
    fr_main->close();
}
