#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "app/connector_monitor.h"

// What keeping watch costs a poll: the health model, the tooltip texts, the minute summary
// in the event log and, when switched on, the board capture, for a poll that writes the
// 30 lines of a whole board.
namespace {

const QByteArray boardLine = QByteArrayLiteral("\x1B` 0 40 21 0J\xF6rg B\xE4"
                                               "cker  \r");

void watchPolls(benchmark::State& state, bool capture) {
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("Lisquor.ini"));
    QDateTime now(QDate(2024, 5, 4), QTime(20, 0), Qt::UTC); // as the program's own clock gives it
    ConnectorMonitor monitor([&now] { return now; });
    monitor.openLog(settings);
    if (capture)
        monitor.startCapture(settings);
    monitor.connected(QStringLiteral("127.0.0.1:1234"));
    const PortEvent written{PortEvent::Kind::Written,
                            QStringLiteral("COM1"),
                            QStringLiteral("/dev/ttyUSB0"),
                            boardLine,
                            {}};
    for (auto _ : state) {
        now = now.addSecs(1);
        monitor.replyUsable();
        monitor.boardStageStarted();
        for (int line = 0; line < 30; ++line)
            monitor.portEventHappened(written);
        monitor.boardStageEnded();
        benchmark::DoNotOptimize(monitor.linkText());
        benchmark::DoNotOptimize(monitor.boardText());
    }
}

void Watch_PollOfThirtyLines(benchmark::State& state) {
    watchPolls(state, false);
}
BENCHMARK(Watch_PollOfThirtyLines);

void Watch_PollOfThirtyLinesWithCapture(benchmark::State& state) {
    watchPolls(state, true);
}
BENCHMARK(Watch_PollOfThirtyLinesWithCapture);

} // namespace
