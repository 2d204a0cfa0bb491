#include "network_board_run.h"

#include "ui/choice_box.h"

NetworkBoardRun::NetworkBoardRun() {
    boardPath = listener.url();
}

QByteArray NetworkBoardRun::takeBoardBytes() {
    // The connector writes synchronously: what it sent is in the network's buffers by now.
    lastBytes = listener.readUntilQuiet(50, 5000);
    return lastBytes;
}

QString NetworkBoardRun::boardHealthText() const {
    return window->ComboBox_COM->toolTip();
}
