#pragma once

#include <QtGlobal>

/// How long a connected server may leave us without a sign of life before the operating
/// system gives the connection up: probes after 2 s of silence, one a second, and at most 4 s
/// for a request that stays unacknowledged. A slow server is not affected: its machine
/// acknowledges at the TCP level whether or not its program answers.
struct LivenessTimes {
    int idleSeconds = 2;
    int probeIntervalSeconds = 1;
    int probeCount = 2;
    unsigned unacknowledgedMs = 4000;
};

/// Turns on dead-link detection for a connected TCP socket (keepalive, and TCP_USER_TIMEOUT on
/// Linux or TCP_MAXRT on Windows), so that a link whose peer vanished fails like a broken one. Best
/// effort: false when the system refused an option; the connection works as before then.
bool watchForDeadLink(qintptr socketDescriptor, const LivenessTimes& times = {});
