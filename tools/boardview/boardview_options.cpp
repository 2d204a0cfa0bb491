#include "tools/boardview/boardview_options.h"

#include "tools/common/command_line.h"

namespace {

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

} // namespace

BoardviewOptions parseBoardviewOptions(const QStringList& arguments) {
    const GivenOptions given = readOptions(arguments, {{QStringLiteral("help"), false},
                                                       {QStringLiteral("device"), true},
                                                       {QStringLiteral("link"), true},
                                                       {QStringLiteral("text"), false},
                                                       {QStringLiteral("position"), true}});
    BoardviewOptions options;
    options.help = given.count(QStringLiteral("help")) > 0;
    options.text = given.count(QStringLiteral("text")) > 0;
    if (const auto it = given.find(QStringLiteral("device")); it != given.end())
        options.device = it->second;
    if (const auto it = given.find(QStringLiteral("link")); it != given.end())
        options.linkPath = it->second;
    if (const auto it = given.find(QStringLiteral("position")); it != given.end())
        options.position = positionFrom(it->second);
    if (!options.device.isEmpty() && !options.linkPath.isEmpty())
        throw UsageError(QStringLiteral("\"--link\" gilt nur ohne \"--device\" (für das "
                                        "Pseudoterminal)"));
    if (given.count(QStringLiteral("device")) && options.device.isEmpty())
        throw UsageError(QStringLiteral("\"--device\" braucht einen Gerätepfad"));
    if (given.count(QStringLiteral("link")) && options.linkPath.isEmpty())
        throw UsageError(QStringLiteral("\"--link\" braucht einen Pfad"));
    return options;
}

QString boardviewUsage() {
    return QStringLiteral(
        "mondrel-boardview: virtuelle Anzeigetafel für den Connector\n"
        "\n"
        "Aufruf: mondrel-boardview [Optionen]\n"
        "\n"
        "Ohne --device legt das Programm ein Pseudoterminal an und nennt dessen Pfad; diesen\n"
        "Pfad im Connector als seriellen Anschluss eintragen (Lisquor.ini, [ports] COM1=...).\n"
        "\n"
        "  --device PFAD   stattdessen eine serielle Schnittstelle lesen (9600 8N1)\n"
        "  --link PFAD     zusätzlich einen festen symbolischen Link auf das Pseudoterminal\n"
        "  --text          im Terminal anzeigen statt im Fenster\n"
        "  --position X,Y  wohin das Fenster kommt\n"
        "\n"
        "Beenden mit Strg+C oder durch Schließen des Fensters.\n");
}
