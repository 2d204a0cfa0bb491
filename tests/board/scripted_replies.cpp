/*
 * Builds the XML text of a game reply from team codes, team sizes and a tick. Nothing is random:
 * the same arguments give the same text, and a rising tick moves points, fouls and quarter scores.
 * Each player's code is built the same way in the team block and in the player's own block, so the
 * two can be matched.
 */
#include "scripted_replies.h"

#include <QStringList>

namespace {

// The value goes in unescaped, so it must hold no markup characters.
QString Element(const char* name, const QString& value) {
    const QString tag = QString::fromLatin1(name);
    return QStringLiteral("<%1>%2</%1>").arg(tag, value);
}

// Number 4 at tick 30 has (12 + 30) % 31 = 11 points. CM moves only every fourth tick, because
// tick / 4 is an integer division.
QString Stats(const QString& playerCode, const QString& teamCode, int number, int tick) {
    return QStringLiteral("<STATS>") + Element("PLYRCD", playerCode) +
           Element("PLYRNM", QStringLiteral("Spieler ") + playerCode) +
           Element("PLYEQP", teamCode) + Element("PLYDRSL", QString::number(number)) +
           Element("PNTS", QString::number((number * 3 + tick) % 31)) +
           Element("CM", QString::number((number + tick / 4) % 6)) + QStringLiteral("</STATS>");
}

QString Team(const QString& code, const QString& prefix, int players, int tick) {
    QStringList onCourt;
    // At most the first five are on court: three home players give H0,H1,H2, and none gives an
    // empty element.
    for (int i = 0; i < players && i < 5; ++i)
        onCourt.append(prefix + QString::number(i));
    return QStringLiteral("<PARTIALS>") + Element("TEAMNM", QStringLiteral("Team ") + code) +
           Element("TEAMCD", code) + Element("PLAYING", onCourt.join(QLatin1Char(','))) +
           Element("Q1", QString::number(tick % 50)) + QStringLiteral("</PARTIALS>");
}

} // namespace

QString GameReply(const QString& homeCode, int homePlayers, const QString& guestCode,
                  int guestPlayers, int tick, int strayPlayers) {
    QString reply = QStringLiteral("<dsTV>") +
                    Team(homeCode, QStringLiteral("H"), homePlayers, tick) +
                    Team(guestCode, QStringLiteral("G"), guestPlayers, tick);
    for (int i = 0; i < homePlayers; ++i)
        reply += Stats(QStringLiteral("H") + QString::number(i), homeCode, i, tick);
    // Guests count from 20 and strays from 40, which keeps the numbers apart while each group has
    // at most 20 players.
    for (int i = 0; i < guestPlayers; ++i)
        reply += Stats(QStringLiteral("G") + QString::number(i), guestCode, i + 20, tick);
    for (int i = 0; i < strayPlayers; ++i)
        reply +=
            Stats(QStringLiteral("S") + QString::number(i), QStringLiteral("XX"), i + 40, tick);
    // Division comes first: tick 37 gives 37 / 5 = 7, then 7 % 6 = 1.
    reply += QStringLiteral("<FOULS>") + Element("TEAMAPERIOD", QString::number(tick / 5 % 6)) +
             Element("TEAMBPERIOD", QString::number(tick / 7 % 6)) + QStringLiteral("</FOULS>");
    return reply + QStringLiteral("</dsTV>");
}
