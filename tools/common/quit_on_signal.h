#pragma once

#include <QObject>

class QSocketNotifier;

/// Ends the event loop cleanly on SIGINT and SIGTERM: the signal handler only writes a byte
/// to a pipe, and the event loop turns it into QCoreApplication::quit.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    /// The signal that ended the run, 0 while none came.
    int received() const { return received_; }

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};
