#pragma once

#include <functional>

#include <QtGlobal>

class TcpClient;

/// Runs the event loop until the condition holds or the time is up; returns the condition.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs);

/// A port on 127.0.0.1 that nobody listens on (it was free a moment ago).
quint16 ClosedLoopbackPort();

/// Waits, without an event loop, until the client has taken in unread bytes; false when none
/// came in time. For tests that need a late reply to have arrived before they go on.
bool WaitForArrivedBytes(TcpClient& client, int timeoutMs);

/// Waits, without an event loop, until the client finds that the server closed the link.
bool WaitUntilLinkClosed(TcpClient& client, int timeoutMs);
