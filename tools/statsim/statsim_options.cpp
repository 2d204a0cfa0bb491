/*
 * Reads the simulator's command line into StatsimOptions and refuses options that do not go
 * together. readOptions turns the words into a map, from which the listen address, the mode, the
 * numbers and the faults are then read in that order, so the first problem met is the one
 * reported. readMode rejects options foreign to the chosen mode, which lets parseStatsimOptions
 * read most values without asking for the mode. Options that were not given take their defaults.
 */
#include "tools/statsim/statsim_options.h"

#include <QHostAddress>

#include "common/program_options.h"

namespace {

// The flag tells whether the option takes a value. Names must agree with those asked for below and
// with the help text; a new option needs an entry here, a place in readMode if it belongs to
// certain modes, and a line in statsimUsage.
const std::vector<KnownOption> knownOptions = {
    {QStringLiteral("help"), false},
    {QStringLiteral("version"), false},
    {QStringLiteral("listen"), true},
    {QStringLiteral("allow-remote"), false},
    {QStringLiteral("seed"), true},
    {QStringLiteral("step-ms"), true},
    {QStringLiteral("steps-per-quarter"), true},
    {QStringLiteral("save"), true},
    {QStringLiteral("replay"), true},
    {QStringLiteral("speed"), true},
    {QStringLiteral("interval-ms"), true},
    {QStringLiteral("record"), true},
    {QStringLiteral("out"), true},
    {QStringLiteral("faults-from"), true},
    {QStringLiteral("silent"), false},
    {QStringLiteral("late-ms"), true},
    {QStringLiteral("trickle"), true},
    {QStringLiteral("trickle-pause-ms"), true},
    {QStringLiteral("garbage"), false},
    {QStringLiteral("not-dstv"), false},
    {QStringLiteral("close-after"), true},
};

// Upper limit for times in milliseconds: 86,400,000, which fits an int, so the casts below lose
// nothing.
constexpr long long dayMs = 24LL * 3600 * 1000;

bool has(const GivenOptions& given, const char16_t* name) {
    return given.count(QString::fromUtf16(name)) > 0;
}

// An option that was not given yields the empty string, so code that must know whether it was
// given asks has() instead.
QString value(const GivenOptions& given, const char16_t* name) {
    const auto it = given.find(QString::fromUtf16(name));
    return it == given.end() ? QString() : it->second;
}

void refuseTogether(const GivenOptions& given, const char16_t* option, const char16_t* mode) {
    if (has(given, option) && has(given, mode))
        throw UsageError(QStringLiteral("\"--%1\" passt nicht zu \"--%2\"")
                             .arg(QString::fromUtf16(option), QString::fromUtf16(mode)));
}

// Decides by which options are present, not by their values. The clash of the two mode options is
// checked first, so from there on at most one of them is given; with neither, the mode is Game.
StatsimMode readMode(const GivenOptions& given) {
    if (has(given, u"replay") && has(given, u"record"))
        throw UsageError(QStringLiteral("\"--replay\" und \"--record\" schließen sich aus"));
    // These shape or save the generated game and therefore clash with both other modes.
    for (const char16_t* option : {u"seed", u"step-ms", u"steps-per-quarter", u"save"}) {
        refuseTogether(given, option, u"replay");
        refuseTogether(given, option, u"record");
    }
    for (const char16_t* option : {u"speed", u"interval-ms"})
        refuseTogether(given, option, u"record");
    if (has(given, u"record")) {
        // A fault option missing from this list would be accepted together with "--record" and
        // have its value read by readFaults.
        for (const char16_t* fault : {u"faults-from", u"silent", u"late-ms", u"trickle",
                                      u"trickle-pause-ms", u"garbage", u"not-dstv", u"close-after"})
            refuseTogether(given, fault, u"record");
        if (!has(given, u"out"))
            throw UsageError(QStringLiteral("\"--record\" braucht \"--out <Ordner>\""));
        return StatsimMode::Record;
    }
    if (has(given, u"out"))
        throw UsageError(QStringLiteral("\"--out\" gilt nur mit \"--record\""));
    if (has(given, u"replay"))
        return StatsimMode::Replay;
    // Only the game is left here. A lone "--speed 4" passes the checks above, since neither mode
    // option is given, and is refused at this point.
    for (const char16_t* option : {u"speed", u"interval-ms"})
        if (has(given, option))
            throw UsageError(QStringLiteral("\"--%1\" gilt nur mit \"--replay\"")
                                 .arg(QString::fromUtf16(option)));
    return StatsimMode::Game;
}

// The default address goes through the same checks as a given one. Without "--listen" host and
// port keep the values StatsimOptions starts with.
void readListen(const GivenOptions& given, StatsimOptions& options) {
    options.allowRemote = has(given, u"allow-remote");
    if (has(given, u"listen")) {
        std::tie(options.listenHost, options.listenPort) =
            hostAndPort(QStringLiteral("listen"), value(given, u"listen"), true);
    }
    // Only literal addresses parse; a host name such as "localhost" gives a null address and is
    // refused.
    const QHostAddress address(options.listenHost);
    if (address.isNull())
        throw UsageError(QStringLiteral("\"%1\" ist keine IP-Adresse").arg(options.listenHost));
    if (!address.isLoopback() && !options.allowRemote)
        throw UsageError(QStringLiteral("%1 ist keine Loopback-Adresse; der Simulator wäre von "
                                        "anderen Rechnern erreichbar. Mit \"--allow-remote\" "
                                        "ist das gewollt.")
                             .arg(options.listenHost));
}

FaultPlan readFaults(const GivenOptions& given) {
    FaultPlan faults;
    faults.firstFaultyPoll =
        static_cast<int>(integerOption(given, QStringLiteral("faults-from"), 1, 1, 1000000));
    faults.silent = has(given, u"silent");
    faults.lateMs = static_cast<int>(integerOption(given, QStringLiteral("late-ms"), 0, 0, dayMs));
    // The default 0 lies below the smallest accepted value 1, so 0 can only mean that the option
    // was not given. "--close-after" works the same way.
    faults.tricklePieceBytes =
        static_cast<int>(integerOption(given, QStringLiteral("trickle"), 0, 1, 1000000));
    faults.tricklePauseMs =
        static_cast<int>(integerOption(given, QStringLiteral("trickle-pause-ms"), 200, 0, dayMs));
    faults.garbage = has(given, u"garbage");
    faults.notDstv = has(given, u"not-dstv");
    faults.closeAfterPolls =
        static_cast<int>(integerOption(given, QStringLiteral("close-after"), 0, 1, 1000000));
    // The pause has a default of 200, so its value cannot show whether it was given; only has()
    // can.
    if (has(given, u"trickle-pause-ms") && !has(given, u"trickle"))
        throw UsageError(QStringLiteral("\"--trickle-pause-ms\" gilt nur mit \"--trickle\""));
    // Each of these three settles what is sent in place of the document, so two would contradict
    // each other: "--silent --garbage" counts 2 and is refused. Delay, trickle and close-after are
    // not counted and may be added to any one of them.
    const int answerKinds =
        (faults.silent ? 1 : 0) + (faults.garbage ? 1 : 0) + (faults.notDstv ? 1 : 0);
    if (answerKinds > 1)
        throw UsageError(QStringLiteral(
            "Nur eine von \"--silent\", \"--garbage\" und \"--not-dstv\" ist möglich"));
    return faults;
}

} // namespace

StatsimOptions parseStatsimOptions(const QStringList& arguments) {
    const GivenOptions given = readOptions(arguments, knownOptions);
    StatsimOptions options;
    options.help = has(given, u"help");
    options.version = has(given, u"version");
    // Returns before the other checks, so an unusable "--listen" value cannot keep the help from
    // being shown. The remaining fields then hold their defaults and say nothing about the command
    // line.
    if (options.help || options.version)
        return options;
    readListen(given, options);
    options.mode = readMode(given);
    // The range 0 to 4294967295 is exactly that of the 32-bit seed, so the cast keeps the value.
    options.seed = static_cast<std::uint32_t>(
        integerOption(given, QStringLiteral("seed"), 1, 0, 0xFFFFFFFFLL));
    options.stepMs =
        static_cast<int>(integerOption(given, QStringLiteral("step-ms"), 1000, 1, dayMs));
    options.stepsPerQuarter =
        static_cast<int>(integerOption(given, QStringLiteral("steps-per-quarter"), 30, 1, 1000000));
    options.saveFolder = value(given, u"save");
    options.replayPath = value(given, u"replay");
    options.speed = positiveNumberOption(given, QStringLiteral("speed"), 1.0);
    options.replayIntervalMs =
        static_cast<int>(integerOption(given, QStringLiteral("interval-ms"), 1000, 1, dayMs));
    // Only this mode has a value to split into host and port; otherwise the upstream fields stay
    // empty and 0.
    if (options.mode == StatsimMode::Record) {
        std::tie(options.upstreamHost, options.upstreamPort) =
            hostAndPort(QStringLiteral("record"), value(given, u"record"));
        options.recordFolder = value(given, u"out");
    }
    // In Record mode this yields the defaults, because readMode has refused every fault option.
    options.faults = readFaults(given);
    return options;
}

// The defaults in the text are typed by hand and must follow the code: 1234 stands in
// StatsimOptions, 30 in the call for "steps-per-quarter" and 200 in readFaults.
QString statsimUsage() {
    return QStringLiteral(
        "mondrel-statsim: simulierter Statistik-Server für den Connector\n"
        "\n"
        "Aufruf: mondrel-statsim [Optionen]\n"
        "\n"
        "  --listen ADRESSE:PORT   wo der Simulator lauscht (Vorgabe 127.0.0.1:1234;\n"
        "                          Port 0 nimmt einen freien)\n"
        "  --allow-remote          auch eine Adresse erlauben, die nicht Loopback ist\n"
        "\n"
        "Spiel (Vorgabe):\n"
        "  --seed N                Startwert; gleicher Wert, gleiches Spiel (Vorgabe 1)\n"
        "  --step-ms MS            Zeit zwischen zwei Spielereignissen (Vorgabe 1000)\n"
        "  --steps-per-quarter N   Ereignisse je Viertel (Vorgabe 30)\n"
        "  --save ORDNER           jedes Dokument als Aufzeichnung ablegen\n"
        "\n"
        "Wiedergabe:\n"
        "  --replay PFAD           Aufzeichnung, Ordner mit dsTV-Dateien oder eine Datei\n"
        "  --speed FAKTOR          1 = aufgezeichnetes Tempo, 4 = viermal so schnell\n"
        "  --interval-ms MS        Abstand der Dateien eines Ordners ohne Zeitangaben\n"
        "                          (Vorgabe 1000)\n"
        "\n"
        "Aufzeichnung:\n"
        "  --record HOST:PORT      zwischen Connector und echtem Server vermitteln ...\n"
        "  --out ORDNER            ... und jede dsTV-Antwort mit Zeit hier ablegen\n"
        "\n"
        "Störungen (Spiel und Wiedergabe; nur Datenabfragen, je Verbindung gezählt):\n"
        "  --faults-from N         Störungen erst ab der N-ten Abfrage (Vorgabe 1)\n"
        "  --silent                nicht antworten\n"
        "  --late-ms MS            verspätet antworten\n"
        "  --trickle BYTES         in Stücken dieser Größe antworten ...\n"
        "  --trickle-pause-ms MS   ... mit dieser Pause dazwischen (Vorgabe 200)\n"
        "  --garbage               Bytes senden, die keinen Text ergeben\n"
        "  --not-dstv              ein Dokument senden, das kein dsTV ist\n"
        "  --close-after N         Verbindung nach N beantworteten Abfragen schließen\n"
        "\n"
        "  --version               die Version zeigen\n"
        "  --help                  diese Hilfe zeigen\n"
        "\n"
        "Beenden mit Strg+C.\n");
}
