/*
 * Starts the simulator in one of three modes: a simulated game, the replay of a recording, or a
 * proxy that records a real server. Each mode function builds its objects on its own stack, starts
 * listening and then stays in the event loop, so the objects live exactly as long as the loop
 * needs them. Errors thrown while setting up reach main(), which turns them into a message and an
 * exit code.
 */
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDateTime>

#include "common/program_options.h"
#include "common/end_on_signal.h"
#include "tools/statsim/game_clock.h"
#include "tools/statsim/record_proxy.h"
#include "tools/statsim/statsim_options.h"

namespace {

// Goes to stderr, which leaves stdout to the help and version texts. The flush makes each line
// appear at once even when stderr is redirected to a buffered target.
void printLine(const QString& text) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    std::fprintf(stderr, "%s %s\n", qPrintable(stamp), text.toUtf8().constData());
    std::fflush(stderr);
}

int serveGame(const StatsimOptions& options, const QHostAddress& address) {
    std::unique_ptr<RecordingWriter> saving;
    // Without a folder the pointer stays null, which GameClock takes as "do not record".
    if (!options.saveFolder.isEmpty())
        saving = std::make_unique<RecordingWriter>(options.saveFolder);
    GameClock game({options.seed, options.stepsPerQuarter}, options.stepMs, std::move(saving),
                   printLine);
    // The server asks for the document through a reference to the game, so the game must be
    // declared first: locals are destroyed in reverse order, and the server goes before the game
    // does.
    StatsServer server([&game] { return game.document(); }, options.faults, printLine);
    server.listen(address, options.listenPort);
    printLine(
        QStringLiteral("Simulator lauscht auf %1:%2").arg(address.toString()).arg(server.port()));
    return QCoreApplication::exec();
}

int serveReplay(const StatsimOptions& options, const QHostAddress& address) {
    // Loading comes before listening, so an unreadable recording ends the program before a
    // connector can reach it. loadReplay returns at least one reply, which recordingLengthMs()
    // relies on.
    ReplayClock replay(loadReplay(options.replayPath, options.replayIntervalMs), options.speed);
    StatsServer server([&replay] { return replay.document(); }, options.faults, printLine);
    server.listen(address, options.listenPort);
    printLine(QStringLiteral("Wiedergabe von %1 (%2 s, Tempo %3) auf %4:%5")
                  .arg(options.replayPath)
                  .arg(replay.recordingLengthMs() / 1000.0)
                  .arg(options.speed)
                  .arg(address.toString())
                  .arg(server.port()));
    return QCoreApplication::exec();
}

int record(const StatsimOptions& options, const QHostAddress& address) {
    RecordingWriter recording(options.recordFolder);
    // The proxy keeps a reference to the recording, which therefore has to be declared before it
    // and outlive it.
    RecordProxy proxy(options.upstreamHost, options.upstreamPort, recording, printLine);
    proxy.listen(address, options.listenPort);
    printLine(QStringLiteral("Aufzeichnung nach %1; Connector auf %2:%3 richten")
                  .arg(options.recordFolder, address.toString())
                  .arg(proxy.port()));
    const int result = QCoreApplication::exec();
    // Runs only after the event loop has ended, when the count is final.
    printLine(QStringLiteral("%1 Antworten aufgezeichnet").arg(recording.count()));
    return result;
}

} // namespace

// Exit codes: 2 for wrong options, 1 for a failure while setting up or running, 0 after help or
// version, otherwise the result of the event loop.
int main(int argc, char* argv[]) {
    StatsimOptions options;
    try {
        options = parseStatsimOptions(programArguments(argc, argv));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "mondrel-statsim: %s\n\"--help\" zeigt alle Optionen.\n",
                     error.what());
        return 2;
    }
    if (options.help || options.version) {
        const QString answer =
            options.help ? statsimUsage() : versionLine(QStringLiteral("mondrel-statsim")) + u'\n';
        std::fputs(answer.toUtf8().constData(), stdout);
        return 0;
    }
    // Only the program name: the options are read above, none of them is Qt's.
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    try {
        // Created after the application and kept until the loop is over. Quitting the loop instead
        // of ending the process lets the mode function return normally, so record() still prints
        // its count.
        const EndOnSignal endOnSignal(&QCoreApplication::quit,
                                      EndOnSignal::Requests::InterruptOrTerminate);
        const QHostAddress address(options.listenHost);
        const int result = options.mode == StatsimMode::Game     ? serveGame(options, address)
                           : options.mode == StatsimMode::Replay ? serveReplay(options, address)
                                                                 : record(options, address);
        printLine(QStringLiteral("Simulator beendet"));
        return result;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mondrel-statsim: %s\n", error.what());
        return 1;
    }
}
