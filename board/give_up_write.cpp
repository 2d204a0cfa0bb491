#include "board/give_up_write.h"

#include <chrono>

#ifndef Q_OS_WIN
#include <cerrno>

#include <poll.h>
#endif

GiveUpClock systemGiveUpClock() {
    GiveUpClock clock;
    clock.nowMs = [] {
        return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    };
#ifdef Q_OS_WIN
    clock.waitForRoom = [](int, int) -> short { return 0; }; // no descriptor to wait on
#else
    clock.waitForRoom = [](int descriptor, int ms) -> short {
        pollfd room{descriptor, POLLOUT, 0};
        return ::poll(&room, 1, ms) > 0 ? room.revents : short{0};
    };
#endif
    return clock;
}

#ifndef Q_OS_WIN

bool hasRoom(int descriptor) {
    pollfd room{descriptor, POLLOUT, 0};
    return ::poll(&room, 1, 0) > 0 && (room.revents & POLLOUT);
}

// A line that gives up loses its unwritten rest instead of reaching the board late, ahead of
// the lines after it; waiting half a second for every line of a stalled device would freeze
// the window for seconds.
SendOutcome writeWithGiveUp(int descriptor, QByteArrayView bytes, bool stalled, int giveUpMs,
                            WriteSome writeSome, const GiveUpClock& clock) {
    SendOutcome outcome;
    if (stalled && !hasRoom(descriptor)) {
        outcome.result = SendResult::GaveUp;
        return outcome;
    }
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    qint64 giveUpAt = clock.nowMs() + giveUpMs;
    while (left > 0) {
        const ssize_t written = writeSome(descriptor, next, static_cast<size_t>(left));
        if (written > 0) {
            next += written;
            left -= written;
            outcome.written += written;
            giveUpAt = clock.nowMs() + giveUpMs;
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            outcome.result = SendResult::DeviceGone;
            return outcome;
        }
        const qint64 remaining = giveUpAt - clock.nowMs();
        if (remaining <= 0) {
            outcome.result = SendResult::GaveUp;
            return outcome;
        }
        const short events = clock.waitForRoom(descriptor, static_cast<int>(remaining));
        if ((events & (POLLERR | POLLHUP | POLLNVAL)) && !(events & POLLOUT)) {
            outcome.result = SendResult::DeviceGone;
            return outcome;
        }
    }
    return outcome;
}

#endif
