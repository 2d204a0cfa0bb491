#include "network_board_run.h"

#include "ui/choice_box.h"

NetworkBoardRun::NetworkBoardRun() {
    boardPath = listener.url();
}

void NetworkBoardRun::useSerialBoard() {
    serialBoard_ = true;
    boardPath = serialBoardPath();
}

QByteArray NetworkBoardRun::takeBoardBytes() {
    // The connector writes synchronously: what it sent is in the network's buffers by now.
    lastBytes = serialBoard_ ? ConnectorRun::takeBoardBytes() : listener.readUntilQuiet(50, 5000);
    return lastBytes;
}

QString NetworkBoardRun::boardHealthText() const {
    return window->ComboBox_COM->toolTip();
}
