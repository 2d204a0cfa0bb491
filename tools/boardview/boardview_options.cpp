/*
 * Turns the command line into one options structure and refuses combinations that contradict each
 * other. Values are copied first and the checks run afterwards, because they compare several
 * options at once. The map of given options stays in use beside the structure, since it alone
 * tells an option that was left out from one given with an empty value. Every refusal here is a
 * UsageError whose text names the option or value concerned. The input rules and part of the help
 * text depend on the platform.
 */
#include "tools/boardview/boardview_options.h"

#include <tuple>

#include <QHostAddress>

#include "common/program_options.h"

namespace {

// Both flags stay false unless there are exactly two parts, so one test covers a wrong count and a
// part that is not a number: "400" and "400,x" are both refused. Negative values pass, as for a
// screen left of the main one.
QPoint positionFrom(const QString& text) {
    const QStringList parts = text.split(u',');
    bool xOk = false;
    bool yOk = false;
    const int x = parts.size() == 2 ? parts[0].toInt(&xOk) : 0;
    const int y = parts.size() == 2 ? parts[1].toInt(&yOk) : 0;
    if (!xOk || !yOk)
        throw UsageError(
            QStringLiteral("\"--position %1\": erwartet wird X,Y, etwa 400,40").arg(text));
    return {x, y};
}

QTime timeOfDayFrom(const QString& text) {
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    // A text that does not fit the pattern and a time that does not exist, such as 25:00:00, both
    // give an invalid QTime.
    if (!time.isValid())
        throw UsageError(
            QStringLiteral("\"--at %1\": erwartet wird eine Uhrzeit HH:MM:SS, etwa 20:41:00")
                .arg(text));
    return time;
}

// Needs device, linkPath and replayPath already filled in. An empty replayPath means either no
// replay or an empty value, and the given options tell the two apart.
void checkReplay(const GivenOptions& given, const BoardviewOptions& options) {
    if (options.replayPath.isEmpty()) {
        if (given.count(QStringLiteral("replay")))
            throw UsageError(QStringLiteral("\"--replay\" braucht einen Dateipfad"));
        // Presence is tested in the given options because options.speed is set even when the user
        // did not ask for a speed.
        if (given.count(QStringLiteral("speed")) || given.count(QStringLiteral("at")))
            throw UsageError(QStringLiteral("\"--speed\" und \"--at\" gelten nur mit "
                                            "\"--replay\""));
        return;
    }
    if (!options.device.isEmpty() || !options.linkPath.isEmpty())
        throw UsageError(QStringLiteral("\"--replay\" liest eine Datei: ohne \"--device\" und "
                                        "\"--link\""));
}

// As the simulator: a board reachable from other machines is asked for explicitly.
void readListen(const GivenOptions& given, BoardviewOptions& options) {
    options.allowRemote = given.count(QStringLiteral("allow-remote")) > 0;
    const auto it = given.find(QStringLiteral("listen"));
    if (it == given.end()) {
        // Refused rather than ignored, so that nobody believes the board can be reached from
        // outside when it is not listening at all.
        if (options.allowRemote)
            throw UsageError(QStringLiteral("\"--allow-remote\" gilt nur mit \"--listen\""));
        return;
    }
    std::tie(options.listenHost, options.listenPort) =
        hostAndPort(QStringLiteral("listen"), it->second, true);
    // QHostAddress reads numeric addresses and looks up no names, so "localhost" gives a null
    // address and is refused, as is an IPv6 address such as ::1.
    const QHostAddress address(options.listenHost);
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
        throw UsageError(QStringLiteral("\"%1\" ist keine IPv4-Adresse").arg(options.listenHost));
    if (!address.isLoopback() && !options.allowRemote)
        throw UsageError(QStringLiteral("\"--listen %1\" wäre von anderen Rechnern erreichbar. "
                                        "Mit \"--allow-remote\" ist das gewollt.")
                             .arg(it->second));
    // The board has one source of bytes. checkReplay has already refused --replay with --device or
    // --link, so these tests complete the pairs that involve --listen.
    if (!options.device.isEmpty() || !options.linkPath.isEmpty() || !options.replayPath.isEmpty())
        throw UsageError(QStringLiteral("\"--listen\" gilt ohne \"--device\", \"--link\" und "
                                        "\"--replay\""));
}

// The pseudo-terminal is a device of Linux's own; on Windows the board reads a COM port or
// listens on the network.
void checkInputExists(const BoardviewOptions& options) {
#ifdef Q_OS_WIN
    // Help and version need no input, so they must work on Windows without a device, an address or
    // a file being named.
    if (options.help || options.version)
        return;
    if (!options.linkPath.isEmpty())
        throw UsageError(QStringLiteral("\"--link\" gibt es nur unter Linux (Pseudoterminal)"));
    // Elsewhere a pseudo-terminal is the default when nothing is named; here there is none to fall
    // back on, so one of the three inputs is required.
    if (options.device.isEmpty() && options.listenHost.isEmpty() && options.replayPath.isEmpty())
        throw UsageError(QStringLiteral("Unter Windows liest die Anzeigetafel eine serielle "
                                        "Schnittstelle (--device COM3) oder lauscht als "
                                        "Geräteserver (--listen 127.0.0.1:4001)"));
#else
    // Nothing to check on this platform; the macro keeps the compiler from warning about the
    // unused parameter.
    Q_UNUSED(options);
#endif
}

// Tells the user where the bytes come from by default, which differs by platform just as the rule
// in checkInputExists does; the two have to be changed together.
QString inputParagraph() {
#ifdef Q_OS_WIN
    return QStringLiteral(
        "Mit --device liest das Programm eine serielle Schnittstelle (etwa COM3), mit --listen\n"
        "lauscht es als Netzwerk-Anzeigetafel; ein Pseudoterminal gibt es nur unter Linux.\n");
#else
    return QStringLiteral(
        "Ohne --device legt das Programm ein Pseudoterminal an und nennt dessen Pfad; diesen\n"
        "Pfad im Connector als seriellen Anschluss eintragen (Lisquor.ini, [ports] COM1=...).\n");
#endif
}

} // namespace

BoardviewOptions parseBoardviewOptions(const QStringList& arguments) {
    // The flag beside each name says whether the option takes a value. Those marked true are the
    // ones whose value is read below; for the others only presence counts.
    const GivenOptions given = readOptions(arguments, {{QStringLiteral("help"), false},
                                                       {QStringLiteral("version"), false},
                                                       {QStringLiteral("device"), true},
                                                       {QStringLiteral("link"), true},
                                                       {QStringLiteral("text"), false},
                                                       {QStringLiteral("position"), true},
                                                       {QStringLiteral("replay"), true},
                                                       {QStringLiteral("speed"), true},
                                                       {QStringLiteral("at"), true},
                                                       {QStringLiteral("listen"), true},
                                                       {QStringLiteral("allow-remote"), false}});
    BoardviewOptions options;
    options.help = given.count(QStringLiteral("help")) > 0;
    options.version = given.count(QStringLiteral("version")) > 0;
    options.text = given.count(QStringLiteral("text")) > 0;
    if (const auto it = given.find(QStringLiteral("device")); it != given.end())
        options.device = it->second;
    if (const auto it = given.find(QStringLiteral("link")); it != given.end())
        options.linkPath = it->second;
    if (const auto it = given.find(QStringLiteral("position")); it != given.end())
        options.position = positionFrom(it->second);
    if (const auto it = given.find(QStringLiteral("replay")); it != given.end())
        options.replayPath = it->second;
    options.speed = positiveNumberOption(given, QStringLiteral("speed"), 1);
    if (const auto it = given.find(QStringLiteral("at")); it != given.end())
        options.at = timeOfDayFrom(it->second);
    // These checks read options set above, so a new option they depend on has to be filled in
    // before this point.
    checkReplay(given, options);
    readListen(given, options);
    // The link points to the pseudo-terminal, and none is made when a real device is read.
    if (!options.device.isEmpty() && !options.linkPath.isEmpty())
        throw UsageError(QStringLiteral("\"--link\" gilt nur ohne \"--device\" (für das "
                                        "Pseudoterminal)"));
    // An empty device would otherwise look like no device at all, and the program would turn to
    // another input without a word.
    if (given.count(QStringLiteral("device")) && options.device.isEmpty())
        throw UsageError(QStringLiteral("\"--device\" braucht einen Gerätepfad"));
    if (given.count(QStringLiteral("link")) && options.linkPath.isEmpty())
        throw UsageError(QStringLiteral("\"--link\" braucht einen Pfad"));
    // Comes after the checks for empty values, so on Windows an empty --device gets the message
    // about the missing path and not the general one about choosing an input.
    checkInputExists(options);
    return options;
}

// The platform's paragraph is set between two fixed parts and ends with its own line break, so the
// blank line after it comes from the start of the second part. A new option has to be added here
// as well as in parseBoardviewOptions.
QString boardviewUsage() {
    return QStringLiteral("mondrel-boardview: virtuelle Anzeigetafel für den Connector\n"
                          "\n"
                          "Aufruf: mondrel-boardview [Optionen]\n"
                          "\n") +
           inputParagraph() +
           QStringLiteral(
               "\n"
               "  --device PFAD   stattdessen eine serielle Schnittstelle lesen (9600 8N1)\n"
               "  --listen ADRESSE:PORT\n"
               "                  stattdessen als Netzwerk-Anzeigetafel lauschen, wie ein\n"
               "                  serieller Geräteserver im TCP-Raw-Modus (Port 0: ein freier);\n"
               "                  im Connector [ports] COM1=tcp://ADRESSE:PORT eintragen\n"
               "  --allow-remote  mit --listen auch eine Adresse erlauben, die nicht Loopback ist\n"
               "  --link PFAD     zusätzlich einen festen symbolischen Link auf das "
               "Pseudoterminal\n"
               "  --text          im Terminal anzeigen statt im Fenster\n"
               "  --position X,Y  wohin das Fenster kommt\n"
               "\n"
               "Mitschnitt des Connectors abspielen (Lisquor.ini: [support] capture=1):\n"
               "  --replay DATEI  die Bytes aus DATEI im aufgezeichneten Takt abspielen\n"
               "  --speed N       N-mal so schnell wie aufgezeichnet\n"
               "  --at HH:MM:SS   nur die Tafel zeigen, wie sie zu dieser Uhrzeit stand\n"
               "\n"
               "  --version       die Version zeigen\n"
               "  --help          diese Hilfe zeigen\n"
               "\n"
               "Beenden mit Strg+C oder durch Schließen des Fensters.\n");
}
