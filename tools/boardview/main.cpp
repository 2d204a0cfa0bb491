/*
 * Runs the board viewer: reads the options, picks one source of bytes and shows the resulting
 * board in a window or as text. For live sources and replays, bytes go from a BoardInput through a
 * BoardFeed to a view, driven by Qt's event loop. A request for one moment of a capture needs no
 * input and feeds the records directly. Failures travel as exceptions up to main, which turns them
 * into a message on stderr and an exit status.
 */
#include <unistd.h>

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCoreApplication>

#include "tools/boardview/board_feed.h"
#include "tools/boardview/board_input.h"
#include "tools/boardview/board_text.h"
#include "tools/boardview/board_window.h"
#include "tools/boardview/boardview_options.h"
#include "tools/boardview/capture_replay.h"
#include "tools/boardview/replay_input.h"
#include "tools/boardview/text_board_printer.h"
#include "common/program_options.h"
#include "common/end_on_signal.h"

namespace {

// The readable records of a capture; every line that is not readable is named, and left out.
std::vector<CaptureRecord> loadRecords(const QString& path) {
    CaptureContents contents = loadCapture(path);
    for (const CaptureProblem& problem : contents.problems)
        std::fprintf(stderr, "mondrel-boardview: %s, Zeile %d nicht lesbar: %s\n",
                     path.toUtf8().constData(), problem.lineNumber,
                     problem.what.toUtf8().constData());
    // The records are a member of a local variable, not a local themselves, so without std::move
    // the return would copy them.
    return std::move(contents.records);
}

// The first option set wins, in this order: capture, serial device, listening address,
// pseudo-terminal. The caller owns the input.
std::unique_ptr<BoardInput> openInput(const BoardviewOptions& options) {
    if (!options.replayPath.isEmpty())
        return std::make_unique<ReplayInput>(options.replayPath, loadRecords(options.replayPath),
                                             options.speed);
    if (!options.device.isEmpty())
        return std::make_unique<SerialPortInput>(options.device);
    if (!options.listenHost.isEmpty()) {
        auto input = std::make_unique<NetworkInput>(options.listenHost, options.listenPort);
        // On stderr, also in text mode: a script that asked for a free port reads it there.
        std::fprintf(stderr, "mondrel-boardview: lauscht auf %s\n",
                     input->description().toUtf8().constData());
        std::fflush(stderr);
        return input;
    }
#ifdef Q_OS_WIN
    // The options have asked for one of the above: Windows has no pseudo-terminal.
    throw BoardInputError(QStringLiteral("Kein Eingang gewählt"));
#else
    return std::make_unique<PseudoTerminalInput>(options.linkPath);
#endif
}

// Feeds every arrival into the board and hands the result to the view.
template <typename View> void wire(BoardInput& input, BoardFeed& feed, View& view) {
    // The view is the connection's context object, so the connection ends with the view. The
    // lambda refers to the feed without owning it, so callers declare the feed before the view: it
    // is then destroyed after it.
    QObject::connect(&input, &BoardInput::bytesArrived, &view,
                     [&feed, &view](const QByteArray& bytes) {
                         const std::vector<BoardLine> lines = feed.feed(bytes);
                         view.showBoard(feed.board(), lines);
                     });
}

int runText(const BoardviewOptions& options, int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const EndOnSignal endOnSignal(&QCoreApplication::quit,
                                  EndOnSignal::Requests::InterruptOrTerminate);
    const std::unique_ptr<BoardInput> input = openInput(options);
    BoardFeed feed;
    // The second argument turns on redrawing when stdout is a terminal; a file or pipe gets the
    // boards one after another.
    TextBoardPrinter printer(input->description(), ::isatty(STDOUT_FILENO) == 1);
    wire(*input, feed, printer);
    // The cast gives null for any other kind of input, which has no end of its own to wait for
    // here.
    if (auto* replay = qobject_cast<ReplayInput*>(input.get())) {
        // The signal comes straight after the last record's bytes, while the printer is still
        // waiting for the burst to end. Quitting without the flush would lose the last board.
        QObject::connect(replay, &ReplayInput::finished, &printer, [&printer] {
            printer.flush();
            QCoreApplication::quit();
        });
        // Starting only arms a timer, so no record plays, and no quit is requested, before exec
        // runs the loop.
        replay->start();
    }
    return QCoreApplication::exec();
}

int runWindow(const BoardviewOptions& options, int argc, char* argv[]) {
    QApplication application(argc, argv);
    const EndOnSignal endOnSignal(&QCoreApplication::quit,
                                  EndOnSignal::Requests::InterruptOrTerminate);
    const std::unique_ptr<BoardInput> input = openInput(options);
    std::printf("Anzeigetafel liest von %s\n", input->description().toUtf8().constData());
    // Into a pipe stdout is buffered in blocks and exec returns only at the end, so without the
    // flush the line would come late.
    std::fflush(stdout);
    BoardFeed feed;
    BoardWindow window(input->description());
    wire(*input, feed, window);
    // Nothing here listens for the end of the replay, so the last board stays in the window until
    // the user closes it.
    if (auto* replay = qobject_cast<ReplayInput*>(input.get()))
        replay->start();
    if (options.position)
        window.move(*options.position);
    window.show();
    return QApplication::exec();
}

// The board as it stood at one moment of a capture: printed once, or shown in the window.
int runAt(const BoardviewOptions& options, int argc, char* argv[]) {
    const std::vector<CaptureRecord> records = loadRecords(options.replayPath);
    const std::size_t count = recordsUntil(records, *options.at);
    const BoardFeed feed = feedRecords(records, count);
    const QString heading = momentHeading(options.replayPath, records, count, *options.at);
    // Text needs neither an application object nor an event loop, so this branch returns before Qt
    // is set up.
    if (options.text) {
        std::fputs(
            (heading + QStringLiteral("\n\n") + renderBoardText(feed.board())).toUtf8().constData(),
            stdout);
        return 0;
    }
    QApplication application(argc, argv);
    BoardWindow window(heading);
    window.showBoard(feed.board(), {});
    if (options.position)
        window.move(*options.position);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    BoardviewOptions options;
    try {
        options = parseBoardviewOptions(programArguments(argc, argv));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "mondrel-boardview: %s\n\"--help\" zeigt alle Optionen.\n",
                     error.what());
        // Status 2 means a bad command line, 1 a failure while running.
        return 2;
    }
    if (options.help || options.version) {
        const QString answer = options.help
                                   ? boardviewUsage()
                                   : versionLine(QStringLiteral("mondrel-boardview")) + u'\n';
        std::fputs(answer.toUtf8().constData(), stdout);
        return 0;
    }
    // Qt gets only the program name: the options are read above, none of them is Qt's.
    const int qtArgc = 1;
    try {
        // This comes first because runAt chooses between text and window itself.
        if (options.at)
            return runAt(options, qtArgc, argv);
        return options.text ? runText(options, qtArgc, argv) : runWindow(options, qtArgc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mondrel-boardview: %s\n", error.what());
        return 1;
    }
}
