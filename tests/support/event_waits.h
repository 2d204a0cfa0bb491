#pragma once

#include <functional>

/// The suite's one margin: added to a time-out wherever a test checks that a call or handler
/// kept it, or waits for what the time-out brings. Wide enough for a busy two-core machine and
/// the sanitizers, so what a check catches is a hang, not slowness; a fault a test must catch
/// is made to last longer than this.
constexpr long long timeOutMarginMs = 10000;

/// Runs the event loop until the condition holds or the time is up; returns the condition.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs);

/// Waits, without an event loop, until the condition holds or the time is up; returns the
/// condition. For conditions that other threads or the kernel make true.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
