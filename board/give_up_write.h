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

/// The time a write on a descriptor goes by, and its wait for room: the steady clock and
/// poll(2), or a clock a test moves itself. Writes through Qt's own device queue (Windows) wait
/// with Qt's clock.
struct GiveUpClock {
    /// Milliseconds on a steady clock.
    std::function<qint64()> nowMs;
    /// Waits at most ms for room on the descriptor; the poll events seen, 0 when none came.
    std::function<short(int descriptor, int ms)> waitForRoom;
};

/// The steady clock and poll(2).
GiveUpClock systemGiveUpClock();

#ifndef Q_OS_WIN

/// One non-blocking write as ::write does it: bytes taken, or -1 with errno.
using WriteSome = ssize_t (*)(int descriptor, const void* bytes, size_t count);

/// Whether the descriptor takes bytes now.
bool hasRoom(int descriptor);

/// Writes a line straight to a non-blocking descriptor, waiting at most giveUpMs on the clock
/// for each bit of progress. After a give-up (stalled) a descriptor still without room gives
/// up at once.
SendOutcome writeWithGiveUp(int descriptor, QByteArrayView bytes, bool stalled, int giveUpMs,
                            WriteSome writeSome, const GiveUpClock& clock);

#endif
