/*
 * Makes a pseudo-terminal pair, sets its device side raw and its master side non-blocking, and
 * collects what a writer puts into the device. Draining the master is one step and waiting on it
 * another; the timed reads combine the two through the helpers of timed_read.h. A second class
 * keeps a symbolic link on disk for as long as its object lives. Failures while setting up or
 * reading are thrown with the system's error text.
 */
#include "tools/boardview/board_pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "tools/boardview/timed_read.h"

namespace {

QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PseudoTerminalError::PseudoTerminalError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

BoardPseudoTerminal::BoardPseudoTerminal() {
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal; O_CLOEXEC
    // closes the descriptor in a program started by exec.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        throw PseudoTerminalError(systemError("Pseudoterminal nicht verfügbar"));
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        throw PseudoTerminalError(systemError("Pseudoterminal nicht freigegeben"));
    }
    devicePath_ = QString::fromLocal8Bit(::ptsname(master_));
    device_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (device_ < 0 || ::tcgetattr(device_, &settings) != 0) {
        // The message is built before the descriptors are closed, since close may change errno.
        const QString message = systemError("Pseudoterminal nicht zu öffnen");
        if (device_ >= 0)
            ::close(device_);
        ::close(master_);
        throw PseudoTerminalError(message);
    }
    ::cfmakeraw(&settings);
    ::tcsetattr(device_, TCSANOW, &settings);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

BoardPseudoTerminal::~BoardPseudoTerminal() {
    ::close(device_);
    ::close(master_);
}

// Line settings belong to the terminal and not to one descriptor, so asking through device_ shows
// what a writer set through its own.
termios BoardPseudoTerminal::lineSettings() const {
    termios settings{};
    ::tcgetattr(device_, &settings);
    return settings;
}

QByteArray BoardPseudoTerminal::readAvailable() {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN means the non-blocking master is empty for now and EIO that no device side is
        // open; both end the read with the bytes gathered so far.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EIO)
            throw PseudoTerminalError(systemError("Pseudoterminal nicht lesbar"));
        return bytes;
    }
}

// A wake-up without bytes is the far side hung up: the read ends there.
QByteArray BoardPseudoTerminal::readUntilQuiet(int quietMs, int limitMs) {
    return readUntilQuietWithin(
        quietMs, limitMs, [this] { return readAvailable(); },
        [this](int ms) { return waitForInput(ms); }, [] { return true; });
}

QByteArray BoardPseudoTerminal::readBytes(qsizetype count, int limitMs) {
    return readCountWithin(
        count, limitMs, [this] { return readAvailable(); },
        [this](int ms) { return waitForInput(ms); });
}

bool BoardPseudoTerminal::waitForInput(int timeoutMs) const {
    // poll reports a hang-up or an error without being asked, so true does not promise bytes. An
    // interrupted wait returns -1 and counts as no input.
    pollfd watch{master_, POLLIN, 0};
    return ::poll(&watch, 1, timeoutMs) > 0;
}

StableDeviceLink::StableDeviceLink(const QString& linkPath, const QString& target)
    : linkPath_(linkPath), target_(target) {
    const QFileInfo existing(linkPath_);
    // The link is tested first because exists() follows it: a link to a device that is gone would
    // count as absent, and symlink would then fail on the old entry.
    if (existing.isSymLink())
        QFile::remove(linkPath_);
    else if (existing.exists())
        throw PseudoTerminalError(
            QStringLiteral("%1 existiert und ist kein symbolischer Link").arg(linkPath_));
    if (::symlink(QFile::encodeName(target_).constData(),
                  QFile::encodeName(linkPath_).constData()) != 0)
        throw PseudoTerminalError(linkPath_ + QStringLiteral(": ") +
                                  systemError("Link nicht anzulegen"));
}

StableDeviceLink::~StableDeviceLink() {
    if (QFileInfo(linkPath_).symLinkTarget() == target_)
        QFile::remove(linkPath_);
}
