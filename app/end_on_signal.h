#pragma once

#include <QObject>

class QSocketNotifier;

/// Ends the connector on SIGTERM, SIGINT and SIGHUP as closing its window does (goodbye to
/// the server, settings written): the signal handler only writes a byte to a socket pair,
/// and the event loop closes every window. One instance at a time; it restores the default
/// handling when it goes.
class EndOnSignal : public QObject {
    Q_OBJECT
public:
    explicit EndOnSignal(QObject* parent = nullptr);
    ~EndOnSignal() override;
    EndOnSignal(const EndOnSignal&) = delete;
    EndOnSignal& operator=(const EndOnSignal&) = delete;

    /// The last signal that arrived, 0 while none came.
    int received() const { return received_; }

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};
