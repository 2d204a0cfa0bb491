#include "board/give_up_write.h"

#include <algorithm>
#include <chrono>

#ifdef Q_OS_WIN
#include <winsock2.h> // before windows.h, for the units built together with this one

#include <windows.h>
#else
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
    clock.wait = [](const std::function<bool(int)>& waitFor, int ms) { return waitFor(ms); };
    return clock;
}

// A line that gives up loses its unwritten rest instead of reaching the board late, ahead of
// the lines after it; waiting half a second for every line of a stalled device would freeze
// the window for seconds.
SendOutcome writeWithGiveUp(QByteArrayView bytes, bool tryAtOnce, int giveUpMs,
                            const TakeBytes& take, const GiveUpClock& clock) {
    SendOutcome outcome;
    qint64 giveUpAt = clock.nowMs() + (tryAtOnce ? 0 : giveUpMs);
    while (outcome.written < bytes.size()) {
        const qint64 remaining = std::max<qint64>(giveUpAt - clock.nowMs(), 0);
        const qint64 taken = take(bytes.sliced(outcome.written), static_cast<int>(remaining));
        if (taken < 0) {
            outcome.result = SendResult::DeviceGone;
            return outcome;
        }
        if (taken > 0) {
            outcome.written += taken;
            giveUpAt = clock.nowMs() + giveUpMs; // progress restarts the give-up time
            continue;
        }
        if (clock.nowMs() >= giveUpAt) {
            outcome.result = SendResult::GaveUp;
            return outcome;
        }
    }
    return outcome;
}

#ifndef Q_OS_WIN

TakeBytes descriptorTaker(int descriptor, WriteSome writeSome, const GiveUpClock& clock) {
    return [descriptor, writeSome, &clock](QByteArrayView bytes, int waitMs) -> qint64 {
        // At once only where the system says it has room: a connection takes a few bytes
        // whenever its peer acknowledges some, long before it has room for a line.
        pollfd room{descriptor, POLLOUT, 0};
        if (waitMs == 0 && !(::poll(&room, 1, 0) > 0 && (room.revents & POLLOUT)))
            return 0;
        const ssize_t written =
            writeSome(descriptor, bytes.data(), static_cast<size_t>(bytes.size()));
        if (written > 0)
            return written;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        short events = 0;
        clock.wait(
            [descriptor, &events](int ms) {
                pollfd room{descriptor, POLLOUT, 0};
                events = ::poll(&room, 1, ms) > 0 ? room.revents : short{0};
                return events != 0;
            },
            waitMs);
        return (events & (POLLERR | POLLHUP | POLLNVAL)) && !(events & POLLOUT) ? -1 : 0;
    };
}

#else

TakeBytes socketTaker(qintptr socket, const GiveUpClock& clock) {
    return [socket, &clock](QByteArrayView bytes, int waitMs) -> qint64 {
        WSAPOLLFD room{static_cast<SOCKET>(socket), POLLWRNORM, 0};
        if (waitMs == 0 && !(WSAPoll(&room, 1, 0) > 0 && (room.revents & POLLWRNORM)))
            return 0; // at once only where the system says it has room, as on Linux
        const int count = static_cast<int>(std::min<qsizetype>(bytes.size(), 1 << 30));
        const int sent = ::send(static_cast<SOCKET>(socket), bytes.data(), count, 0);
        if (sent > 0)
            return sent;
        if (sent == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)
            return -1;
        short events = 0;
        clock.wait(
            [socket, &events](int ms) {
                WSAPOLLFD room{static_cast<SOCKET>(socket), POLLWRNORM, 0};
                events = WSAPoll(&room, 1, ms) > 0 ? room.revents : short{0};
                return events != 0;
            },
            waitMs);
        return (events & (POLLERR | POLLHUP | POLLNVAL)) && !(events & POLLWRNORM) ? -1 : 0;
    };
}

OverlappedTaker::OverlappedTaker() : written_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

OverlappedTaker::~OverlappedTaker() {
    if (written_)
        CloseHandle(written_);
}

// Qt waits for its own writes on the port's completion port; a write of ours that ended there
// would reach Qt as one of its own. An event whose lowest bit is set keeps it off that port.
TakeBytes OverlappedTaker::taker(Qt::HANDLE device, const GiveUpClock& clock) {
    return [this, device, &clock](QByteArrayView bytes, int waitMs) -> qint64 {
        if (!written_)
            return -1;
        OVERLAPPED write{};
        write.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(written_) | 1);
        ResetEvent(written_);
        if (!WriteFile(device, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &write) &&
            GetLastError() != ERROR_IO_PENDING)
            return -1;
        const bool ended = clock.wait(
            [this](int ms) {
                return WaitForSingleObject(written_, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
            },
            waitMs);
        if (!ended)
            CancelIoEx(device, &write); // what the device has not taken is never sent
        DWORD taken = 0;
        if (GetOverlappedResult(device, &write, &taken, TRUE))
            return taken;
        return GetLastError() == ERROR_OPERATION_ABORTED ? qint64{taken} : qint64{-1};
    };
}

#endif
