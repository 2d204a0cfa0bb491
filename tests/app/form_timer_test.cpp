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
    timer.OnTimer = [&] {
        ticks.push_back("form timer");
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    ProcessEventsUntil([] { return false; }, 200);
    timer.SetEnabled(true); // QTimer::start would restart the wait here
    // Falls due at least 450 ms after the first enabling; a restarted wait would end later
    // still, the running one ends at 300 ms.
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setSingleShot(true);
    QObject::connect(&reference, &QTimer::timeout, &reference,
                     [&] { ticks.push_back("reference"); });
    reference.start(250);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks.size() == 2; }, 10000));
    EXPECT_EQ(ticks, (std::vector<std::string>{"form timer", "reference"}));
}

TEST(FormTimer, ANewIntervalCountsFromTheNextEnabling) {
    FormTimer timer(200);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    timer.SetInterval(5000);
    EXPECT_TRUE(ProcessEventsUntil([&] { return ticks > 0; }, 4000))
        << "the running wait keeps 200 ms, not the new 5000 ms";
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_EQ(timer.Interval(), 5000);
    const int before = ticks;
    ProcessEventsUntil([] { return false; }, 400);
    EXPECT_EQ(ticks, before);
}

} // namespace
