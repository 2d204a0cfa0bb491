#pragma once

#include <QByteArray>

/// The serial port as the output stage uses it; the program drives a real device, tests a
/// fake or a pseudo-terminal.
class ScoreboardPort {
public:
    virtual ~ScoreboardPort() = default;

    /// True while the port is open.
    virtual bool Connected() const = 0;
    /// Opens the selected device; a failure leaves the port closed. True when open afterwards.
    virtual bool Connect() = 0;
    /// Writes the bytes as they are, synchronously; gives up after 500 ms without progress.
    /// True when every byte was written.
    virtual bool SendString(const QByteArray& bytes) = 0;
};
