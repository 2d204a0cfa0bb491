#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

/// A timer with the semantics the controller relies on: enabling an enabled timer changes
/// nothing (its running wait goes on), and a new interval counts from the next enabling.
/// QTimer would restart in both cases.
class FormTimer : public QObject {
    Q_OBJECT
public:
    explicit FormTimer(int interval = 1000, QObject* parent = nullptr);

    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int interval) { interval_ = interval; }

    /// The tick handler, run on the user-interface thread.
    std::function<void()> OnTimer;

private:
    QTimer timer_;
    int interval_;
};
