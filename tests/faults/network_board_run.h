#pragma once

#include <QByteArray>
#include <QString>

#include "connector_run.h"
#include "tools/boardview/board_listener.h"

/// The connector as it runs in a live game with the scoreboard behind a serial device server:
/// COM1 is "tcp://127.0.0.1:PORT" of the virtual board's listener, read by the test.
class NetworkBoardRun : public ConnectorRun {
public:
    NetworkBoardRun();

    /// The pseudo-terminal behind COM1 instead, for a suite over both kinds of board.
    void useSerialBoard();
    /// What the device server (or the serial board) has received and nobody has read yet,
    /// from every connection.
    QByteArray takeBoardBytes() override;
    /// The board tooltip of the window, which names the board's health.
    QString boardHealthText() const;

    BoardListener listener{QStringLiteral("127.0.0.1"), 0};
    /// What the last takeBoardBytes returned.
    QByteArray lastBytes;

private:
    bool serialBoard_ = false;
};

/// Player rows of both teams and the two team-foul counters: the whole board.
constexpr std::size_t wholeBoardLines = 2u * 14u + 2u;
