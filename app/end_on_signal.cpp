#include "app/end_on_signal.h"

#include <QApplication>

#ifdef Q_OS_WIN

// Windows sends a windowed program no such signals; the end of a session reaches Qt as a
// message of its own.
EndOnSignal::EndOnSignal(QObject* parent) : QObject(parent) {}
EndOnSignal::~EndOnSignal() = default;
void EndOnSignal::drain() {}

#else

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include <QSocketNotifier>

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The one process-wide channel a signal handler may write to.
int signalChannel[2] = {-1, -1};

void onSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalChannel[1], &byte, 1);
}

} // namespace

EndOnSignal::EndOnSignal(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalChannel) != 0)
        throw std::runtime_error("Kein Kanal für Signale");
    // A full channel must never block the handler; one byte per ending is plenty.
    ::fcntl(signalChannel[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalChannel[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndOnSignal::drain);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : endingSignals)
        ::sigaction(number, &action, nullptr);
}

EndOnSignal::~EndOnSignal() {
    for (const int number : endingSignals)
        ::signal(number, SIG_DFL);
    delete notifier_;
    ::close(signalChannel[0]);
    ::close(signalChannel[1]);
    signalChannel[0] = signalChannel[1] = -1;
}

void EndOnSignal::drain() {
    char byte = 0;
    if (::read(signalChannel[0], &byte, 1) == 1)
        received_ = static_cast<unsigned char>(byte);
    // Every window, so that an open error box cannot keep a stopping service alive.
    QApplication::closeAllWindows();
}

#endif
