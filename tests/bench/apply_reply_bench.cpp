/*
 * Measures how long ApplyReply takes to bring a snapshot up to date from an XML reply held in
 * memory, with no network or board involved. The helpers build that reply from the inside out:
 * single elements, then player and team blocks, then the whole sheet. The steady benchmarks apply
 * a second sheet to a copy of a snapshot filled from the first, while the reset benchmark starts
 * each round with an empty one. Sheets are built before the timed loops, so building them stays
 * out of the figures.
 */
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "game/reply_extraction.h"
#include "game/snapshot.h"

namespace {

constexpr int playersPerTeam = 12;

// Both %1 places take the name. The value goes in unescaped, so it must not contain markup
// characters such as < or &.
QString element(const char* name, const QString& value) {
    return QStringLiteral("      <%1>%2</%1>\r\n").arg(QString::fromLatin1(name), value);
}

// One player as the server lists it: the fields read plus the statistics nobody reads.
QString stats(const QString& team, int number, int points) {
    const QString code = team + QString::number(number);
    QString text = QStringLiteral("    <STATS>\r\n");
    text += element("PLYRCD", code);
    text += element("PLYRNM", QStringLiteral("Mustermann-%1, Maximilian (*)").arg(code));
    text += element("PLYEQP", team);
    text += element("PLYDRSL", QString::number(number + 3));
    text += element("PNTS", QString::number(points));
    text += element("CM", QString::number(number % 5));
    for (const char* unread : {"FGM", "FGA", "TPM", "TPA", "FTM", "FTA", "REBO", "REBD", "AST",
                               "STL", "TO", "BLK", "MIN"})
        text += element(unread, QString::number(number * 2));
    return text + QStringLiteral("    </STATS>\r\n");
}

QString partials(const QString& name, const QString& team, int quarter) {
    QString text = QStringLiteral("    <PARTIALS>\r\n");
    text += element("TEAMNM", name);
    text += element("TEAMCD", team);
    QStringList onCourt;
    // Five consecutive numbers, shifted by the remainder: progress 2 puts ALB 3 to 7 on court and,
    // since BAE gets progress + 1, BAE 1 to 5.
    for (int number = 1 + quarter % 3; number <= 5 + quarter % 3; ++number)
        onCourt << team + QString::number(number);
    text += element("PLAYING", onCourt.join(u','));
    for (const char* q : {"Q1", "Q2", "Q3", "Q4"})
        text += element(q, QString::number(quarter * 7));
    return text + QStringLiteral("    </PARTIALS>\r\n");
}

// A whole game sheet; `progress` moves points, fouls and the players on court along.
QString gameReply(int statsPerTeam, int progress) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<dsTV>\r\n");
    text += partials(QStringLiteral("Alba Nord"), QStringLiteral("ALB"), progress);
    text += partials(QString::fromUtf8("Bären Süd"), QStringLiteral("BAE"), progress + 1);
    text += QStringLiteral("    <FOULS>\r\n");
    text += element("TEAMAPERIOD", QString::number(progress % 5));
    text += element("TEAMBPERIOD", QString::number((progress + 2) % 5));
    text += QStringLiteral("    </FOULS>\r\n");
    for (const QString& team : {QStringLiteral("ALB"), QStringLiteral("BAE")}) {
        // Only players whose number matches progress modulo 4 get the extra points. From progress
        // 1 to 2, player 5 goes from 6 to 5 and player 6 from 6 to 8, while player 7 stays at 7.
        for (int number = 1; number <= statsPerTeam; ++number)
            text += stats(team, number, number + (number % 4 == progress % 4 ? progress : 0));
    }
    return text + QStringLiteral("</dsTV>\r\n");
}

// The steady poll: the snapshot holds the previous reply, the new one moves a few values.
void steadyPoll(benchmark::State& state, int statsPerTeam) {
    TXMLData previous;
    ApplyReply(previous, gameReply(statsPerTeam, 1));
    // Rows marked while the snapshot was first filled would otherwise enter every measured round
    // already marked.
    for (TPlayer& row : previous.Player)
        row.Changed = false;
    const QString reply = gameReply(statsPerTeam, 2);
    for (auto _ : state) {
        // A fresh copy each round, because a second pass over the same snapshot would find the new
        // values already there. The copying is part of the measured time.
        TXMLData data = previous;
        benchmark::DoNotOptimize(ApplyReply(data, reply));
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(state.iterations() * reply.toUtf8().size());
    state.counters["reply_kB"] = reply.toUtf8().size() / 1024.0;
}

void BM_ApplyReply_FullGameSteadyPoll(benchmark::State& state) {
    steadyPoll(state, playersPerTeam);
}

void BM_ApplyReply_FullGameFirstPollAfterReset(benchmark::State& state) {
    const QString reply = gameReply(playersPerTeam, 2);
    for (auto _ : state) {
        // Constructed inside the loop so that no round sees the rows of the one before.
        TXMLData data;
        benchmark::DoNotOptimize(ApplyReply(data, reply));
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(state.iterations() * reply.toUtf8().size());
}

// About 200 KB of reply: 210 players per team.
void BM_ApplyReply_200kBSteadyPoll(benchmark::State& state) {
    steadyPoll(state, 210);
}

} // namespace

BENCHMARK(BM_ApplyReply_FullGameSteadyPoll);
BENCHMARK(BM_ApplyReply_FullGameFirstPollAfterReset);
BENCHMARK(BM_ApplyReply_200kBSteadyPoll)->Unit(benchmark::kMicrosecond);
