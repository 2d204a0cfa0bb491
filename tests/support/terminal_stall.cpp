#include "support/terminal_stall.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

void stallTerminal(const QString& devicePath) {
    const int device =
        ::open(QFile::encodeName(devicePath).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(device, 0);
    // Big pieces first, then single bytes: the device refuses a piece it has no room for
    // while it still has room for a few bytes. The kernel moves bytes on to the reading side
    // a moment later, making room again: fill until no room comes within a short wait.
    pollfd room{device, POLLOUT, 0};
    while (::poll(&room, 1, 50) > 0 && (room.revents & POLLOUT)) {
        for (const std::size_t piece : {std::size_t{4096}, std::size_t{1}}) {
            const QByteArray filler(static_cast<qsizetype>(piece), 'x');
            while (::write(device, filler.constData(), piece) > 0) {
            }
        }
    }
    ::close(device);
}
