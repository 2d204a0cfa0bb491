#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/form_timer.h"

namespace {

// Runs the event loop until the condition holds or the time is up.
bool processUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(FormTimer, EnablingAnEnabledTimerKeepsItsRunningWait) {
    FormTimer timer(300);
    QElapsedTimer clock;
    qint64 tickedAt = -1;
    timer.OnTimer = [&] {
        tickedAt = clock.elapsed();
        timer.SetEnabled(false);
    };
    clock.start();
    timer.SetEnabled(true);
    processUntil([] { return false; }, 200);
    timer.SetEnabled(true); // QTimer::start would restart the wait here
    ASSERT_TRUE(processUntil([&] { return tickedAt >= 0; }, 1000));
    EXPECT_LT(tickedAt, 450);
}

TEST(FormTimer, ANewIntervalCountsFromTheNextEnabling) {
    FormTimer timer(200);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    timer.SetInterval(5000);
    EXPECT_TRUE(processUntil([&] { return ticks > 0; }, 1000)) << "the running wait keeps 200 ms";
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_EQ(timer.Interval(), 5000);
    const int before = ticks;
    processUntil([] { return false; }, 400);
    EXPECT_EQ(ticks, before);
}

} // namespace
