#pragma once

#include <functional>

#include <QByteArrayView>
#include <QtGlobal>

#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

/// How the write of one line ended.
enum class SendResult { Done, GaveUp, DeviceGone };

/// What the write of one line did: how it ended and how many of its bytes went out.
struct SendOutcome {
    SendResult result = SendResult::Done;
    qsizetype written = 0;
};

/// The time a write goes by, and how it waits for the device: the steady clock and the wait
/// itself, or a clock a test moves itself.
struct GiveUpClock {
    /// Milliseconds on a steady clock.
    std::function<qint64()> nowMs;
    /// Runs a wait for the device (true when the device answered within the milliseconds it
    /// is given) for at most ms, and passes its answer on.
    std::function<bool(const std::function<bool(int ms)>& waitFor, int ms)> wait;
};

/// The steady clock; waits take as long as they take.
GiveUpClock systemGiveUpClock();

/// One attempt to hand the bytes to the device, waiting at most waitMs for it to take any
/// (0: only what it takes at once): the bytes it took, or -1 when the device failed.
using TakeBytes = std::function<qint64(QByteArrayView bytes, int waitMs)>;

/// Writes a line through take, waiting at most giveUpMs on the clock for each bit of progress.
/// With tryAtOnce (after a give-up) a device that takes nothing at once gives up at once.
SendOutcome writeWithGiveUp(QByteArrayView bytes, bool tryAtOnce, int giveUpMs,
                            const TakeBytes& take, const GiveUpClock& clock);

#ifndef Q_OS_WIN

/// One non-blocking write as ::write does it: bytes taken, or -1 with errno.
using WriteSome = ssize_t (*)(int descriptor, const void* bytes, size_t count);

/// Hands bytes to a non-blocking descriptor with writeSome, and waits for room with poll(2).
TakeBytes descriptorTaker(int descriptor, WriteSome writeSome, const GiveUpClock& clock);

#else

/// Hands bytes to a non-blocking socket with send, and waits for room with WSAPoll.
TakeBytes socketTaker(qintptr socket, const GiveUpClock& clock);

/// Hands bytes to a device opened for overlapped I/O (a serial port) with WriteFile, waits for
/// the write to end, and cancels what is still pending then, so that it never reaches the
/// device late.
class OverlappedTaker {
public:
    OverlappedTaker();
    ~OverlappedTaker();
    OverlappedTaker(const OverlappedTaker&) = delete;
    OverlappedTaker& operator=(const OverlappedTaker&) = delete;

    TakeBytes taker(Qt::HANDLE device, const GiveUpClock& clock);

private:
    Qt::HANDLE written_; // the event of the write in progress
};

#endif
