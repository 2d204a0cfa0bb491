#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "board/board_output.h"
#include "common/text_trim.h"
#include "game/reply_extraction.h"
#include "game/snapshot.h"
#include "link/frame_codec.h"
#include "link/server_link.h"
#include "support/game_moments.h"
#include "support/discarding_port.h"

namespace {

// Replies a simulated game served: 12 players a team, names with umlauts.
QString sampleReply(const char* name) {
    QFile file(QString::fromUtf8(MONDREL_SAMPLE_REPLIES_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("sample reply missing: " + file.fileName().toStdString());
    return QString::fromUtf8(file.readAll());
}

QString fullGame() {
    return sampleReply("statsim_third_quarter.xml");
}

// The full game as a server that exports every statistic sends it: thirteen more values per
// player that nobody reads (the simulator sends only those read).
QString withUnreadStatistics(QString reply) {
    QString unread;
    for (const char* name : {"FGM", "FGA", "TPM", "TPA", "FTM", "FTA", "REBO", "REBD", "AST", "STL",
                             "TO", "BLK", "MIN"})
        unread += QStringLiteral("    <%1>7</%1>\n").arg(QString::fromLatin1(name));
    return reply.replace(QStringLiteral("  </STATS>"), unread + QStringLiteral("  </STATS>"));
}

// The full game with its players repeated under new codes until the reply holds `bytes`.
QString enlarged(const QString& reply, qsizetype bytes) {
    static const QRegularExpression statsElement(QStringLiteral("<STATS>.*?</STATS>\\s*"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QStringList players;
    for (const QRegularExpressionMatch& match : statsElement.globalMatch(reply))
        players << match.captured();
    QString extra;
    for (int copy = 1; (reply + extra).toUtf8().size() < bytes; ++copy) {
        for (const QString& player : players) {
            QString renamed = player;
            extra += renamed.replace(QStringLiteral("</PLYRCD>"),
                                     QStringLiteral("-%1</PLYRCD>").arg(copy));
        }
    }
    QString text = reply;
    return text.insert(text.lastIndexOf(QStringLiteral("</dsTV>")), extra);
}

// What arrives before "#": the Base64 body with a line break after every 8 characters,
// the densest breaking a server may send.
QByteArray frameBody(const QString& reply) {
    return encodeFrameBody(reply.toUtf8());
}

// One poll's work after the frame arrived, as GetData does it: decode, extract, write.
void pollFromFrame(TXMLData& data, const QByteArray& body, BoardWriter& writer) {
    const QString reply = decodeReply(body);
    if (trimControls(QStringView(reply)).isEmpty())
        return;
    const ReplyOutcome outcome = ApplyReply(data, reply);
    if (outcome.proceed)
        writer.writePoll(data, outcome.TeamFoulsChanged, 0);
}

void BM_RequestFrame_DataRequest(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeFrame(ServerMessages::data.toUtf8()));
}

void BM_RequestFrame_ConnectMessage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeFrame(ServerMessages::connect.toUtf8()));
}

void decodeReply(benchmark::State& state, const QString& reply) {
    const QByteArray body = frameBody(reply);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeReply(body));
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["frame_kB"] = static_cast<double>(body.size()) / 1024.0;
}

void BM_DecodeReply_FullGame(benchmark::State& state) {
    decodeReply(state, fullGame());
}

void BM_DecodeReply_200kB(benchmark::State& state) {
    decodeReply(state, enlarged(fullGame(), 200 * 1024));
}

// After a connect or refresh the snapshot is empty: every row is rebuilt and written.
void pollEveryRowChanged(benchmark::State& state, const QString& reply) {
    const QByteArray body = frameBody(reply);
    DiscardingPort port;
    BoardWriter writer(port, [] {});
    for (auto _ : state) {
        TXMLData data;
        pollFromFrame(data, body, writer);
        benchmark::DoNotOptimize(data);
    }
    state.counters["lines_per_poll"] = static_cast<double>(port.lines) / state.iterations();
    state.counters["frame_kB"] = static_cast<double>(body.size()) / 1024.0;
}

// The snapshot holds `before`; the poll brings `now`.
void pollAfter(benchmark::State& state, const QString& before, const QString& now) {
    const QByteArray body = frameBody(now);
    DiscardingPort port;
    BoardWriter writer(port, [] {});
    TXMLData previous;
    pollFromFrame(previous, frameBody(before), writer);
    port.lines = 0;
    for (auto _ : state) {
        TXMLData data = previous;
        pollFromFrame(data, body, writer);
        benchmark::DoNotOptimize(data);
    }
    state.counters["lines_per_poll"] = static_cast<double>(port.lines) / state.iterations();
    state.counters["frame_kB"] = static_cast<double>(body.size()) / 1024.0;
}

void BM_PollFromFrame_FullGameEveryRowChanged(benchmark::State& state) {
    pollEveryRowChanged(state, fullGame());
}

void BM_PollFromFrame_FullGameNothingChanged(benchmark::State& state) {
    pollAfter(state, fullGame(), fullGame());
}

// A typical poll of a running game: some points, fouls and players on court moved.
void BM_PollFromFrame_FullGameNextMoment(benchmark::State& state) {
    pollAfter(state, fullGame(), sampleReply("statsim_late.xml"));
}

void BM_PollFromFrame_FullGameAllStatisticsEveryRowChanged(benchmark::State& state) {
    pollEveryRowChanged(state, withUnreadStatistics(fullGame()));
}

void BM_PollFromFrame_FullGameAllStatisticsNothingChanged(benchmark::State& state) {
    const QString reply = withUnreadStatistics(fullGame());
    pollAfter(state, reply, reply);
}

void BM_PollFromFrame_200kBEveryRowChanged(benchmark::State& state) {
    pollEveryRowChanged(state, enlarged(fullGame(), 200 * 1024));
}

void BM_PollFromFrame_200kBNothingChanged(benchmark::State& state) {
    const QString reply = enlarged(fullGame(), 200 * 1024);
    pollAfter(state, reply, reply);
}

// The long game of the fault tests: one player scores at every poll, and the teams shrink
// and grow as players come and go.
std::vector<QByteArray> changingGameFrames() {
    std::vector<QByteArray> frames;
    for (int tick = 1; tick <= 539; ++tick)
        frames.push_back(frameBody(gameMoment(tick, 8 + (tick / 7) % 7, 14 - (tick / 11) % 7)));
    return frames;
}

// Reads a "Vm..." line of /proc/self/status in kB.
double procStatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toDouble();
    }
    return -1;
}

// Not a speed figure: the memory of 100000 polls through the real extraction and output.
// Run it alone (--benchmark_filter=LongGame) so that no other benchmark set the peak.
void BM_LongGame_MemoryOver100000Polls(benchmark::State& state) {
    const std::vector<QByteArray> frames = changingGameFrames();
    for (auto _ : state) {
        DiscardingPort port;
        BoardWriter writer(port, [] {});
        TXMLData data;
        std::size_t mostRows = 0;
        for (int poll = 1; poll <= 100000; ++poll) {
            pollFromFrame(data, frames[static_cast<std::size_t>(poll) % frames.size()], writer);
            mostRows = std::max(mostRows, data.Player.size());
            if (poll == 1000 || poll == 10000 || poll == 100000) {
                const std::string at = std::to_string(poll);
                state.counters["hwm_kB_at_" + at] = procStatusKb("VmHWM:");
                state.counters["rss_kB_at_" + at] = procStatusKb("VmRSS:");
            }
        }
        state.counters["most_rows"] = static_cast<double>(mostRows);
        state.counters["lines"] = static_cast<double>(port.lines);
    }
}

} // namespace

BENCHMARK(BM_RequestFrame_DataRequest);
BENCHMARK(BM_RequestFrame_ConnectMessage);
BENCHMARK(BM_DecodeReply_FullGame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeReply_200kB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollFromFrame_FullGameEveryRowChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollFromFrame_FullGameNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollFromFrame_FullGameNextMoment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollFromFrame_FullGameAllStatisticsEveryRowChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollFromFrame_FullGameAllStatisticsNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollFromFrame_200kBEveryRowChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollFromFrame_200kBNothingChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongGame_MemoryOver100000Polls)->Iterations(1)->Unit(benchmark::kMillisecond);
