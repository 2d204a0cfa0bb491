#pragma once

#include <stdexcept>

#include <termios.h>

#include <QByteArray>
#include <QString>

/// The pseudo-terminal could not be made, linked or read.
class PseudoTerminalError : public std::runtime_error {
public:
    explicit PseudoTerminalError(const QString& message);
};

/// A pseudo-terminal that stands in for the board's serial port: a program opens the
/// device path and writes to it as to a serial port; the bytes come out of the master side
/// here. The device side is held open as well, so the master does not report a hang-up
/// while the writer has it closed, and it is put into raw mode so bytes pass unchanged.
class BoardPseudoTerminal {
public:
    BoardPseudoTerminal();
    ~BoardPseudoTerminal();
    BoardPseudoTerminal(const BoardPseudoTerminal&) = delete;
    BoardPseudoTerminal& operator=(const BoardPseudoTerminal&) = delete;

    /// The device path a writer opens (/dev/pts/N).
    QString devicePath() const { return devicePath_; }
    /// The master side, for a socket notifier.
    int masterDescriptor() const { return master_; }
    /// The line settings in force on the device, as whoever opened it set them.
    termios lineSettings() const;

    /// Everything that has arrived, without waiting. Bytes nobody reads stay in the
    /// terminal's buffer; once it is full, the writer stalls as on a board that stopped.
    QByteArray readAvailable();
    /// Reads until nothing more arrives for quietMs (but at most limitMs in all).
    QByteArray readUntilQuiet(int quietMs, int limitMs);
    /// Reads until count bytes have arrived (but at most limitMs in all).
    QByteArray readBytes(qsizetype count, int limitMs);

private:
    /// Waits until something arrives or the far side hangs up; false when the time is up.
    bool waitForInput(int timeoutMs) const;

    int master_ = -1;
    int device_ = -1;
    QString devicePath_;
};

/// A symbolic link at a fixed path that points to a device, for settings that need a path
/// that stays the same from run to run. An old link there is replaced; any other file is
/// left alone and refused. The link is removed again when it still points to the device.
class StableDeviceLink {
public:
    StableDeviceLink(const QString& linkPath, const QString& target);
    ~StableDeviceLink();
    StableDeviceLink(const StableDeviceLink&) = delete;
    StableDeviceLink& operator=(const StableDeviceLink&) = delete;

private:
    QString linkPath_;
    QString target_;
};
