#pragma once

#include <functional>

#include <QtGlobal>

/// Runs the event loop until the condition holds or the time is up; returns the condition.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs);

/// A port on 127.0.0.1 that nobody listens on (it was free a moment ago).
quint16 ClosedLoopbackPort();
