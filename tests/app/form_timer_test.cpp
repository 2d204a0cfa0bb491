#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTimer>

#include "app/form_timer.h"
#include "support/event_waits.h"

namespace {

// Told by the order of two ticks, not by a clock: on a loaded machine both may come late, but
// the event loop still delivers overdue timers in the order they fell due.
TEST(FormTimer, EnablingAnEnabledTimerKeepsItsRunningWait) {
    FormTimer timer(300);
    std::vector<std::string> ticks;
    timer.onTimer = [&] {
        ticks.push_back("form timer");
        timer.setEnabled(false);
    };
    timer.setEnabled(true);
    processEventsUntil([] { return false; }, 200);
    timer.setEnabled(true); // QTimer::start would restart the wait here
    // Falls due at least 450 ms after the first enabling; a restarted wait would end later
    // still, the running one ends at 300 ms.
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setSingleShot(true);
    QObject::connect(&reference, &QTimer::timeout, &reference,
                     [&] { ticks.push_back("reference"); });
    reference.start(250);
    ASSERT_TRUE(processEventsUntil([&] { return ticks.size() == 2; }, 10000));
    EXPECT_EQ(ticks, (std::vector<std::string>{"form timer", "reference"}));
}

TEST(FormTimer, ANewIntervalCountsFromTheNextEnabling) {
    FormTimer timer(200);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.setEnabled(true);
    timer.setInterval(5000);
    EXPECT_TRUE(processEventsUntil([&] { return ticks > 0; }, 4000))
        << "the running wait keeps 200 ms, not the new 5000 ms";
    timer.setEnabled(false);
    EXPECT_FALSE(timer.enabled());
    timer.setEnabled(true);
    EXPECT_EQ(timer.interval(), 5000);
    const int before = ticks;
    processEventsUntil([] { return false; }, 400);
    EXPECT_EQ(ticks, before);
}

} // namespace
