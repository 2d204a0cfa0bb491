#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "tools/statsim/fault_plan.h"

/// What the simulator serves.
enum class StatsimMode { Game, Replay, Record };

/// The simulator's command line, read and checked.
struct StatsimOptions {
    bool help = false;
    bool version = false;
    QString listenHost = QStringLiteral("127.0.0.1");
    quint16 listenPort = 1234;
    bool allowRemote = false;

    StatsimMode mode = StatsimMode::Game;
    std::uint32_t seed = 1;
    int stepMs = 1000;
    int stepsPerQuarter = 30;
    QString saveFolder; ///< game mode: keep every document as a recording

    QString replayPath;
    double speed = 1.0;
    int replayIntervalMs = 1000;

    QString upstreamHost;
    quint16 upstreamPort = 0;
    QString recordFolder;

    FaultPlan faults;
};

/// Reads the words after the program name; throws UsageError with a German message.
StatsimOptions parseStatsimOptions(const QStringList& arguments);

/// The help text.
QString statsimUsage();
