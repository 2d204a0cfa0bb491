#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "board/port_list.h"
#include "settings/connector_settings.h"
#include "settings/ini_file.h"
#include "settings/port_settings.h"

namespace {

// What the start reads from "Lisquor.ini": the port list and the nine values. The large file
// is one that a tool kept a history in, 1 MB; the start once took seconds on it under the
// sanitizers, reading it again for every key.
void BM_StartReadsTheSettings(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Lisquor.ini"));
    QByteArray text = "[ports]\nCOM1=/dev/null\n[connections]\nhub=127.0.0.1\nport=4711\n";
    text += "[history]\n";
    for (int poll = 0; poll < state.range(0); ++poll)
        text += "poll" + QByteArray::number(poll) + "=Spielstand 61:58, Viertel 3\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    file.close();
    for (auto _ : state) {
        const IniFile settings(path);
        benchmark::DoNotOptimize(listPresentPorts(readPortSettings(settings)));
        benchmark::DoNotOptimize(readConnectorSettings(settings, ConnectorSettings{}));
    }
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_StartReadsTheSettings)->Arg(0)->Arg(25000)->Unit(benchmark::kMillisecond);

} // namespace
