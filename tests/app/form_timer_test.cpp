#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "app/form_timer.h"
#include "support/event_waits.h"

namespace {

TEST(FormTimer, EnablingAnEnabledTimerKeepsItsRunningWait) {
    FormTimer timer(300);
    QElapsedTimer clock;
    qint64 tickedAt = -1;
    timer.onTimer = [&] {
        tickedAt = clock.elapsed();
        timer.setEnabled(false);
    };
    clock.start();
    timer.setEnabled(true);
    processEventsUntil([] { return false; }, 200);
    timer.setEnabled(true); // QTimer::start would restart the wait here
    ASSERT_TRUE(processEventsUntil([&] { return tickedAt >= 0; }, 1000));
    EXPECT_LT(tickedAt, 450);
}

TEST(FormTimer, ANewIntervalCountsFromTheNextEnabling) {
    FormTimer timer(200);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.setEnabled(true);
    timer.setInterval(5000);
    EXPECT_TRUE(processEventsUntil([&] { return ticks > 0; }, 1000))
        << "the running wait keeps 200 ms";
    timer.setEnabled(false);
    EXPECT_FALSE(timer.enabled());
    timer.setEnabled(true);
    EXPECT_EQ(timer.interval(), 5000);
    const int before = ticks;
    processEventsUntil([] { return false; }, 400);
    EXPECT_EQ(ticks, before);
}

} // namespace
