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

    bool enabled() const { return timer_.isActive(); }
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    void setInterval(int interval) { interval_ = interval; }

    /// The tick handler, run on the user-interface thread.
    std::function<void()> onTimer;

private:
    QTimer timer_;
    int interval_;
};
