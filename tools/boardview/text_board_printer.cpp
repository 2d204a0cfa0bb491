/*
 * Prints the board to stdout once a burst of lines has gone quiet. Each showBoard remembers the
 * board and restarts a single-shot timer, whose end calls print; flush takes the same way without
 * the wait. Only the board's address is kept, so the board must outlive the last print.
 */
#include "tools/boardview/text_board_printer.h"

#include <cstdio>

#include "tools/boardview/board_text.h"
#include "records/visible_bytes.h"

namespace {

// Lines of one poll arrive within a few milliseconds of each other.
constexpr int burstQuietMs = 80;

void write(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

TextBoardPrinter::TextBoardPrinter(const QString& source, bool redraw, QObject* parent)
    : QObject(parent), source_(source), redraw_(redraw) {
    burstEnd_.setSingleShot(true);
    connect(&burstEnd_, &QTimer::timeout, this, &TextBoardPrinter::print);
    write(QStringLiteral("Anzeigetafel liest von %1\n").arg(source_));
}

void TextBoardPrinter::showBoard(const BoardState& board, const std::vector<BoardLine>& newLines) {
    board_ = &board;
    if (!redraw_) {
        for (const BoardLine& line : newLines)
            if (const auto* bad = std::get_if<UndecodableLine>(&line))
                write(QStringLiteral("Unlesbar (%1): %2\n")
                          .arg(bad->reason, visibleBytes(bad->bytes)));
    }
    // Restarting puts the print off again: arrivals at 0, 30 and 60 ms give one print at about 140
    // ms.
    burstEnd_.start(burstQuietMs);
}

void TextBoardPrinter::flush() {
    // Without the stop, the pending timer could print the same board again.
    burstEnd_.stop();
    print();
}

void TextBoardPrinter::print() {
    // Nothing was shown yet, as when an empty capture is flushed.
    if (!board_)
        return;
    if (redraw_)
        write(QStringLiteral("\x1B[H\x1B[2J") +
              QStringLiteral("Anzeigetafel an %1\n\n").arg(source_) + renderBoardText(*board_));
    else
        write(renderBoardText(*board_, 0) + u'\n');
}
