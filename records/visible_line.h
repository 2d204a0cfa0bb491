#pragma once

#include <QByteArrayView>
#include <QString>

/// A line for the board as the log shows it: ESC and CR as <ESC> and <CR>, other control
/// bytes and every byte above 0x7E as <hex>, the rest as it is.
QString visibleBoardBytes(QByteArrayView bytes);
