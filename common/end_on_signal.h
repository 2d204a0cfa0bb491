#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

/// Ends a program from its event loop when the system asks it to end: SIGINT (Ctrl+C),
/// SIGTERM and, where the program wants it, SIGHUP; on Windows the console's Ctrl+C and
/// Ctrl+Break, its closing, logoff and shutdown. The handler only passes the request on; the
/// program's ending runs in the event loop, once per request. One instance at a time; the
/// system's default handling comes back when it goes.
class EndOnSignal : public QObject {
    Q_OBJECT
public:
    /// Which requests end the program.
    enum class Requests {
        /// SIGINT and SIGTERM; on Windows Ctrl+C, Ctrl+Break and shutdown.
        InterruptOrTerminate,
        /// Those and SIGHUP (the session or the terminal went); on Windows also the console's
        /// closing and logoff.
        AlsoHangUp,
    };

    /// ending is what ends the program: QCoreApplication::quit, or closing every window.
    EndOnSignal(std::function<void()> ending, Requests requests, QObject* parent = nullptr);
    ~EndOnSignal() override;
    EndOnSignal(const EndOnSignal&) = delete;
    EndOnSignal& operator=(const EndOnSignal&) = delete;

    /// The last signal that arrived, 0 while none came; on Windows SIGINT for Ctrl+C and
    /// Ctrl+Break, SIGTERM for the rest.
    int received() const { return received_; }

private:
    /// Hands the requests to this instance, as the platform delivers them.
    void listen();
    /// Runs the ending for the request that arrived, in the event loop.
    void take(int number);
#ifndef Q_OS_WIN
    void drain();

    QSocketNotifier* notifier_ = nullptr;
#endif
    std::function<void()> ending_;
    Requests requests_;
    int received_ = 0;
};
