/*
 * Ends Qt's event loop when the process is asked to stop. The request arrives outside the loop, so
 * it is only passed on there: as a queued call on Windows, as a byte through a socket pair
 * elsewhere. The loop then stores the signal number before it quits. The channel is process-wide,
 * so only one QuitOnSignal may exist at a time.
 */
#include "tools/common/quit_on_signal.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN

#include <csignal>
#include <functional>
#include <mutex>

#include <windows.h>

namespace {

// The console's Ctrl+C, Ctrl+Break and close arrive on a thread of the system's own; they
// reach the event loop as a queued call.
std::mutex deliveryMutex;
// Empty while no QuitOnSignal exists; touched only under deliveryMutex.
std::function<void(int)> deliver;

BOOL WINAPI onConsoleEvent(DWORD event) {
    const std::lock_guard lock(deliveryMutex);
    if (deliver)
        deliver(event == CTRL_C_EVENT ? SIGINT : SIGTERM);
    // TRUE marks the event as handled, so the system's default handler does not run.
    return TRUE;
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    {
        const std::lock_guard lock(deliveryMutex);
        deliver = [this](int number) {
            QMetaObject::invokeMethod(
                this,
                [this, number] {
                    received_ = number;
                    drain();
                },
                Qt::QueuedConnection);
        };
    }
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

QuitOnSignal::~QuitOnSignal() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    // Waits for a handler that is just delivering, so none can use this object afterwards.
    const std::lock_guard lock(deliveryMutex);
    deliver = nullptr;
}

void QuitOnSignal::drain() {
    QCoreApplication::quit();
}

#else

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include <QSocketNotifier>

namespace {

// The one process-wide pipe a signal handler may write to.
int signalPipe[2] = {-1, -1};

// Restricted to write, which is allowed in a signal handler; the write end is non-blocking, so a
// full channel cannot hang it.
void onSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        throw std::runtime_error("Kein Kanal für Signale");
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignal::drain);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// The default handlers come back first, so no signal writes to a closed descriptor.
QuitOnSignal::~QuitOnSignal() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

// Takes one byte per activation; the notifier fires again while more are waiting.
void QuitOnSignal::drain() {
    char byte = 0;
    if (::read(signalPipe[0], &byte, 1) == 1)
        received_ = static_cast<unsigned char>(byte);
    QCoreApplication::quit();
}

#endif
