#include "board/give_up_write.h"

#ifndef Q_OS_WIN

#include <cerrno>

#include <QDeadlineTimer>
#include <poll.h>

bool hasRoom(int descriptor) {
    pollfd room{descriptor, POLLOUT, 0};
    return ::poll(&room, 1, 0) > 0 && (room.revents & POLLOUT);
}

// A line that gives up loses its unwritten rest instead of reaching the board late, ahead of
// the lines after it; waiting half a second for every line of a stalled device would freeze
// the window for seconds.
SendOutcome writeWithGiveUp(int descriptor, QByteArrayView bytes, bool stalled, int giveUpMs,
                            WriteSome writeSome) {
    SendOutcome outcome;
    if (stalled && !hasRoom(descriptor)) {
        outcome.result = SendResult::GaveUp;
        return outcome;
    }
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    QDeadlineTimer giveUp(giveUpMs);
    while (left > 0) {
        const ssize_t written = writeSome(descriptor, next, static_cast<size_t>(left));
        if (written > 0) {
            next += written;
            left -= written;
            outcome.written += written;
            giveUp.setRemainingTime(giveUpMs);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            outcome.result = SendResult::DeviceGone;
            return outcome;
        }
        if (giveUp.hasExpired()) {
            outcome.result = SendResult::GaveUp;
            return outcome;
        }
        pollfd room{descriptor, POLLOUT, 0};
        if (::poll(&room, 1, static_cast<int>(giveUp.remainingTime())) > 0 &&
            (room.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(room.revents & POLLOUT)) {
            outcome.result = SendResult::DeviceGone;
            return outcome;
        }
    }
    return outcome;
}

#endif
