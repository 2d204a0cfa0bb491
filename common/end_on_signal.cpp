#include "common/end_on_signal.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QSocketNotifier>

EndOnSignal::EndOnSignal(std::function<void()> ending, Requests requests, QObject* parent)
    : QObject(parent), ending_(std::move(ending)), requests_(requests) {
    listen();
}

void EndOnSignal::take(int number) {
    received_ = number;
    ending_();
}

#ifdef Q_OS_WIN

// A console program gets Ctrl+C, Ctrl+Break and the end of its console, logoff and shutdown
// through a handler the system runs on a thread of its own; the handler posts the request to
// the event loop, as the signals do. A program without a console learns of the end of a
// session through window messages (WM_QUERYENDSESSION, WM_CLOSE) instead, not here.

namespace {

std::atomic<bool> hangUpEnds = false;
// What the instance does with a request; set, run and cleared on the event loop's thread.
std::function<void(int)> deliver;
// Set once the event loop ran the ending, so that a closing console can wait for it.
const HANDLE endingRan = CreateEventW(nullptr, TRUE, FALSE, nullptr);

BOOL WINAPI onConsoleEvent(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    const bool hangUp = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || (!interrupt && !(hangUp && hangUpEnds) && event != CTRL_SHUTDOWN_EVENT))
        return FALSE; // the system's own handling
    const int number = interrupt ? SIGINT : SIGTERM;
    ResetEvent(endingRan);
    QMetaObject::invokeMethod(
        application,
        [number] {
            if (deliver)
                deliver(number);
            SetEvent(endingRan);
        },
        Qt::QueuedConnection);
    // After close, logoff and shutdown the system ends the process as soon as this returns
    // (5 s after close at the latest): the ending gets that time to run.
    if (!interrupt)
        WaitForSingleObject(endingRan, 5000);
    return TRUE;
}

} // namespace

void EndOnSignal::listen() {
    hangUpEnds = requests_ == Requests::AlsoHangUp;
    deliver = [this](int number) { take(number); };
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

EndOnSignal::~EndOnSignal() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    deliver = nullptr;
}

#else

namespace {

// The one process-wide channel a signal handler may write to.
int signalChannel[2] = {-1, -1};

void onSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalChannel[1], &byte, 1);
}

std::vector<int> signalsFor(EndOnSignal::Requests requests) {
    if (requests == EndOnSignal::Requests::AlsoHangUp)
        return {SIGTERM, SIGINT, SIGHUP};
    return {SIGTERM, SIGINT};
}

} // namespace

void EndOnSignal::listen() {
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
    for (const int number : signalsFor(requests_))
        ::sigaction(number, &action, nullptr);
}

EndOnSignal::~EndOnSignal() {
    for (const int number : signalsFor(requests_))
        ::signal(number, SIG_DFL);
    delete notifier_;
    ::close(signalChannel[0]);
    ::close(signalChannel[1]);
    signalChannel[0] = signalChannel[1] = -1;
}

void EndOnSignal::drain() {
    char byte = 0;
    if (::read(signalChannel[0], &byte, 1) == 1)
        take(static_cast<unsigned char>(byte));
}

#endif
