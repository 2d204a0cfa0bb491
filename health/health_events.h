#pragma once

#include <variant>

#include <QString>

/// The scoreboard's port as the operator knows it.
struct BoardPortName {
    QString name;   ///< "COM1"
    QString device; ///< "/dev/ttyUSB0"; empty when the name stands for no device

    bool operator==(const BoardPortName&) const = default;
};

/// Why lines due for the board did not reach it.
enum class BoardFault { NoPortChosen, DeviceMissing, PortBusy, OpenFailed, WritesGaveUp };

/// A connect attempt that ended with the link up; server is "host:port".
struct ConnectSucceeded {
    QString server;
};
/// A connect attempt that failed, and why.
struct ConnectFailed {
    QString server;
    QString why;
};
/// A poll's connection test found the link down.
struct LinkFoundDown {
    QString why;
};
/// The operator closed the link.
struct OperatorDisconnected {};
/// A poll brought a reply that reached the board stage.
struct ReplyUsable {};
/// A poll brought nothing usable: no reply, a link error, not XML, another root, a bad value.
struct ReplyUnusable {
    QString why;
};
/// The lines due in one poll were all written.
struct BoardLinesSent {
    BoardPortName port;
    int lines = 0;
};
/// Lines due could not be written.
struct BoardFailed {
    BoardFault fault = BoardFault::DeviceMissing;
    BoardPortName port;
    QString detail; ///< the system's words, where there are any
};
/// The snapshot was emptied: every row is due again.
struct BoardReset {};
/// The poll's copy of the reply ("Mondrel.xml", for other programs) could not be written.
struct ReplyCopyFailed {
    QString why;
};
/// The poll's copy of the reply was written, or none was asked for.
struct ReplyCopyFine {};

/// Everything that moves the health of the link or the board.
using HealthEvent = std::variant<ConnectSucceeded, ConnectFailed, LinkFoundDown,
                                 OperatorDisconnected, ReplyUsable, ReplyUnusable, BoardLinesSent,
                                 BoardFailed, BoardReset, ReplyCopyFailed, ReplyCopyFine>;
