#pragma once

#include <optional>

#include <QPoint>
#include <QTime>
#include <QString>
#include <QStringList>

/// The virtual scoreboard's command line, read and checked.
struct BoardviewOptions {
    bool help = false;
    bool version = false;
    QString device;         ///< a serial device to read; empty: make a pseudo-terminal
    QString linkPath;       ///< with a pseudo-terminal: also a symbolic link to it here
    QString listenHost;     ///< not empty: act as a serial device server listening here
    quint16 listenPort = 0; ///< with listenHost: the port, 0 for a free one
    bool allowRemote = false;
    bool text = false;
    std::optional<QPoint> position; ///< where the window's top left corner goes
    QString replayPath;             ///< a board capture to play instead of a device
    double speed = 1;               ///< with a capture: how much faster than recorded
    std::optional<QTime> at;        ///< with a capture: show the board as it stood then
};

/// Reads the words after the program name; throws UsageError with a German message.
BoardviewOptions parseBoardviewOptions(const QStringList& arguments);

/// The help text.
QString boardviewUsage();
