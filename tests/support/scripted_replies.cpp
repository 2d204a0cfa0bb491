/*
 * Builds the XML text of one game reply: two team blocks, then the players of home, guest and
 * neither team, then the fouls. Every value follows from the arguments, so equal calls give equal
 * text. Values are inserted without escaping, so team codes must hold no markup characters.
 */
#include "support/scripted_replies.h"

#include <QStringList>

namespace {

QString element(const char* name, const QString& value) {
    const QString tag = QString::fromLatin1(name);
    // Both values go in with one call, so a "%1" inside value is not replaced again.
    return QStringLiteral("<%1>%2</%1>").arg(tag, value);
}

// Number 7 at tick 12 gets (21 + 12) % 31 = 2 points and (7 + 3) % 6 = 4 for CM, which moves only
// every fourth tick.
QString statsElement(const QString& playerCode, const QString& teamCode, int number, int tick) {
    return QStringLiteral("<STATS>") + element("PLYRCD", playerCode) +
           element("PLYRNM", QStringLiteral("Spieler ") + playerCode) +
           element("PLYEQP", teamCode) + element("PLYDRSL", QString::number(number)) +
           element("PNTS", QString::number((number * 3 + tick) % 31)) +
           element("CM", QString::number((number + tick / 4) % 6)) + QStringLiteral("</STATS>");
}

QString teamElement(const QString& code, const QString& prefix, int players, int tick) {
    QStringList onCourt;
    // Three players with prefix H give "H0,H1,H2", the same codes their STATS elements carry.
    for (int i = 0; i < players && i < 5; ++i)
        onCourt.append(prefix + QString::number(i));
    return QStringLiteral("<PARTIALS>") + element("TEAMNM", QStringLiteral("Team ") + code) +
           element("TEAMCD", code) + element("PLAYING", onCourt.join(QLatin1Char(','))) +
           element("Q1", QString::number(tick % 50)) + QStringLiteral("</PARTIALS>");
}

} // namespace

QString gameReply(const QString& homeCode, int homePlayers, const QString& guestCode,
                  int guestPlayers, int tick, int strayPlayers) {
    QString reply = QStringLiteral("<dsTV>") +
                    teamElement(homeCode, QStringLiteral("H"), homePlayers, tick) +
                    teamElement(guestCode, QStringLiteral("G"), guestPlayers, tick);
    for (int i = 0; i < homePlayers; ++i)
        reply += statsElement(QStringLiteral("H") + QString::number(i), homeCode, i, tick);
    // Guests count from 20 and strays from 40, so numbers stay distinct up to 20 players a side.
    for (int i = 0; i < guestPlayers; ++i)
        reply += statsElement(QStringLiteral("G") + QString::number(i), guestCode, i + 20, tick);
    for (int i = 0; i < strayPlayers; ++i)
        reply += statsElement(QStringLiteral("S") + QString::number(i), QStringLiteral("XX"),
                              i + 40, tick);
    reply += QStringLiteral("<FOULS>") + element("TEAMAPERIOD", QString::number(tick / 5 % 6)) +
             element("TEAMBPERIOD", QString::number(tick / 7 % 6)) + QStringLiteral("</FOULS>");
    return reply + QStringLiteral("</dsTV>");
}
