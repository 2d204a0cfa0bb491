/*
 * Measures extraction and board output together: a reply is applied to a snapshot, which then goes
 * to a BoardWriter on a DiscardingPort. Both benchmarks use the same fixed reply and differ in the
 * snapshot a round starts from: empty in one, already filled from that reply in the other. Beside
 * the time, they report the average number of lines written per poll, taken from the port's
 * running count.
 */
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "board/board_output.h"
#include "game/reply_extraction.h"
#include "game/snapshot.h"
#include "support/discarding_port.h"

namespace {

constexpr int playersPerTeam = 12;

QString element(const char* name, const QString& value) {
    return QStringLiteral("      <%1>%2</%1>\r\n").arg(QString::fromLatin1(name), value);
}

QString stats(const QString& team, int number) {
    const QString code = team + QString::number(number);
    QString text = QStringLiteral("    <STATS>\r\n");
    text += element("PLYRCD", code);
    // The umlauts give the conversion to 8-bit text characters outside ASCII to deal with.
    text += element("PLYRNM", QString::fromUtf8("Müller-%1, Jörg (*)").arg(code));
    text += element("PLYEQP", team);
    text += element("PLYDRSL", QString::number(number + 3));
    text += element("PNTS", QString::number(number * 2));
    text += element("CM", QString::number(number % 5));
    for (const char* unread : {"FGM", "FGA", "TPM", "TPA", "FTM", "FTA", "REBO", "REBD", "AST",
                               "STL", "TO", "BLK", "MIN"})
        text += element(unread, QString::number(number));
    return text + QStringLiteral("    </STATS>\r\n");
}

QString partials(const QString& team) {
    QStringList onCourt;
    for (int number = 1; number <= 5; ++number)
        onCourt << team + QString::number(number);
    return QStringLiteral("    <PARTIALS>\r\n") +
           element("TEAMNM", QStringLiteral("Team ") + team) + element("TEAMCD", team) +
           element("PLAYING", onCourt.join(u',')) + element("Q1", QStringLiteral("21")) +
           element("Q2", QStringLiteral("17")) + QStringLiteral("    </PARTIALS>\r\n");
}

// Takes no parameters and yields the same text at every call, so applying it twice brings no new
// values the second time.
QString fullGameReply() {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<dsTV>\r\n");
    text += partials(QStringLiteral("ALB")) + partials(QStringLiteral("BAE"));
    text += QStringLiteral("    <FOULS>\r\n") + element("TEAMAPERIOD", QStringLiteral("3")) +
            element("TEAMBPERIOD", QStringLiteral("4")) + QStringLiteral("    </FOULS>\r\n");
    for (const QString& team : {QStringLiteral("ALB"), QStringLiteral("BAE")}) {
        for (int number = 1; number <= playersPerTeam; ++number)
            text += stats(team, number);
    }
    return text + QStringLiteral("</dsTV>\r\n");
}

// One poll's work after the reply arrived: extraction, padding, lines in 8-bit text.
void poll(TXMLData& data, const QString& reply, BoardWriter& writer) {
    // Extraction has to come first: the writer reads the updated snapshot and needs the outcome to
    // know whether the team fouls moved.
    const ReplyOutcome outcome = ApplyReply(data, reply);
    writer.writePoll(data, outcome.TeamFoulsChanged, 0);
}

// After a connect or refresh: every row is rebuilt and written.
void BM_BoardPoll_FullGameEveryRowChanged(benchmark::State& state) {
    const QString reply = fullGameReply();
    // Declared before the writer, which keeps writing to it, so that it is destroyed after the
    // writer.
    DiscardingPort port;
    BoardWriter writer(port, [] {});
    for (auto _ : state) {
        // The writer lives on across rounds, but the snapshot starts empty each time, so all 24
        // players arrive as new.
        TXMLData data;
        poll(data, reply, writer);
        benchmark::DoNotOptimize(data);
    }
    // The cast keeps the fraction: 5 lines over 2 polls count as 2.5, not 2.
    state.counters["lines_per_poll"] = static_cast<double>(port.lines) / state.iterations();
}

// The same reply again: only the rows no player fills are written again.
void BM_BoardPoll_FullGameNothingChanged(benchmark::State& state) {
    const QString reply = fullGameReply();
    DiscardingPort port;
    BoardWriter writer(port, [] {});
    TXMLData previous;
    poll(previous, reply, writer);
    // Drops the lines of the filling poll above, which is not timed and would otherwise raise the
    // average.
    port.lines = 0;
    for (auto _ : state) {
        // Each round starts from the same filled snapshot, whatever the previous round did to its
        // copy; the copying is timed too.
        TXMLData data = previous;
        poll(data, reply, writer);
        benchmark::DoNotOptimize(data);
    }
    state.counters["lines_per_poll"] = static_cast<double>(port.lines) / state.iterations();
}

} // namespace

BENCHMARK(BM_BoardPoll_FullGameEveryRowChanged);
BENCHMARK(BM_BoardPoll_FullGameNothingChanged);
