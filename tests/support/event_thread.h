#pragma once

#include <functional>

#include <QThread>

class QObject;

/// A thread with an event loop of its own, for servers that must go on answering while the
/// test's thread blocks in the connector's client.
class EventThread {
public:
    EventThread();
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    /// Runs the work in the thread and waits until it is done.
    void run(const std::function<void()>& work);

private:
    QThread thread_;
    QObject* anchor_;
};
