#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "app/form_timer.h"
#include "support/event_waits.h"

namespace {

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
    processEventsUntil([] { return false; }, 200);
    timer.SetEnabled(true); // QTimer::start would restart the wait here
    ASSERT_TRUE(processEventsUntil([&] { return tickedAt >= 0; }, 1000));
    EXPECT_LT(tickedAt, 450);
}

TEST(FormTimer, ANewIntervalCountsFromTheNextEnabling) {
    FormTimer timer(200);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    timer.SetInterval(5000);
    EXPECT_TRUE(processEventsUntil([&] { return ticks > 0; }, 1000))
        << "the running wait keeps 200 ms";
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_EQ(timer.Interval(), 5000);
    const int before = ticks;
    processEventsUntil([] { return false; }, 400);
    EXPECT_EQ(ticks, before);
}

} // namespace
