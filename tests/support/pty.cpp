/*
 * Opens a pseudo-terminal pair and drains the master end on a background thread into received_,
 * which the test empties in one go. The mutex guards received_, and arrived_ wakes the waiting
 * takers when it grows. Pausing and stopping go through atomic flags that the thread checks on
 * each round.
 */
#include "support/pty.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios settings{};
    ::tcgetattr(slave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
    devicePath_ = QString::fromLocal8Bit(name);
    // Started last, because the thread uses master_ at once.
    reader_ = std::thread([this] { ReadLoop(); });
}

PseudoTerminal::~PseudoTerminal() {
    Close();
}

termios PseudoTerminal::LineSettings() const {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
}

void PseudoTerminal::ReadLoop() {
    char buffer[4096];
    while (!stop_) {
        if (!reading_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd input{master_, POLLIN, 0};
        // The 10 ms limit lets the loop look at stop_ again, so Close does not hang in join when
        // no bytes come.
        if (::poll(&input, 1, 10) <= 0 || !(input.revents & POLLIN))
            continue;
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        std::lock_guard lock(mutex_);
        received_.append(buffer, count);
        arrived_.notify_all();
    }
}

QByteArray PseudoTerminal::TakeBytes(qsizetype count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // A time-out is no error here: the caller gets whatever has arrived, perhaps fewer than count
    // bytes.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return received_.size() >= count; });
    return std::exchange(received_, {});
}

QByteArray PseudoTerminal::TakeAll(int quietMs) {
    std::unique_lock lock(mutex_);
    // No size equals -1, so even an empty buffer gets one full quiet wait.
    qsizetype seen = -1;
    // Quiet is not enough on a loaded machine: bytes still waiting at this end have not been
    // taken by the reading thread yet.
    while (seen != received_.size() || (reading_ && HasUnreadBytes())) {
        seen = received_.size();
        arrived_.wait_for(lock, std::chrono::milliseconds(quietMs),
                          [&] { return received_.size() != seen; });
    }
    return std::exchange(received_, {});
}

bool PseudoTerminal::HasUnreadBytes() const {
    pollfd input{master_, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0 && (input.revents & POLLIN);
}

void PseudoTerminal::StopReading() {
    reading_ = false;
}

void PseudoTerminal::ResumeReading() {
    reading_ = true;
}

void PseudoTerminal::Close() {
    stop_ = true;
    // The thread must end before the descriptors it polls are closed; on a second call nothing is
    // joinable.
    if (reader_.joinable())
        reader_.join();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}
