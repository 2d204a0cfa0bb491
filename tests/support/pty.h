#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <termios.h>

#include <QByteArray>
#include <QString>

/// A pseudo-terminal standing in for a serial device: the program opens its device path,
/// the test reads what arrived at the other end. Raw mode, so every byte passes unchanged.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    /// The device path a serial port opens, such as /dev/pts/3.
    QString DevicePath() const { return devicePath_; }

    /// The line settings in force on the device, as whoever opened it set them.
    termios LineSettings() const;

    /// Waits until count bytes have arrived (or timeoutMs passed), then returns and forgets
    /// everything received so far.
    QByteArray TakeBytes(qsizetype count, int timeoutMs = 2000);
    /// Waits until nothing has arrived for quietMs, then returns and forgets everything
    /// received so far.
    QByteArray TakeAll(int quietMs = 100);

    /// The other end stops taking bytes, as a stalled device does; ResumeReading undoes it.
    void StopReading();
    void ResumeReading();

    /// Closes both ends: the device is gone.
    void Close();

private:
    void ReadLoop();
    bool HasUnreadBytes() const;

    int master_ = -1;
    int slave_ = -1; // kept open so that the other end never sees a hang-up of its own
    QString devicePath_;
    std::atomic<bool> reading_{true};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    QByteArray received_;
    std::thread reader_;
};
