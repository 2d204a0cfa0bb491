#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

/// What happened at the scoreboard's port, for whoever keeps watch over it.
struct PortEvent {
    enum class Kind {
        Opened,     ///< opened
        Reopened,   ///< opened again after its device had been lost
        Busy,       ///< held by another program
        Missing,    ///< no such device
        OpenFailed, ///< could not be opened for another reason (detail)
        Written,    ///< bytes went out (bytes)
        GaveUp,     ///< a write made no progress for 500 ms and was given up
        Lost,       ///< the device vanished while open; the port was closed
    };

    Kind kind = Kind::Opened;
    QString name;     ///< "COM1"
    QString device;   ///< the device path opened or to be opened
    QByteArray bytes; ///< Written: the bytes, as far as they went out
    QString detail;   ///< the system's words, where it gave any
};

/// Receives the port's events, on the thread that uses the port.
using PortWatcher = std::function<void(const PortEvent&)>;
