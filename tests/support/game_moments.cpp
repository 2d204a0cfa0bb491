/*
 * Builds the XML text of one moment of a game from the tick number and the team sizes alone, so
 * the same arguments give the same text. gameMoment() works out each player's points, adds them up
 * for the teams, and joins team blocks, fouls and player rows.
 */
#include "support/game_moments.h"

#include <QStringList>

namespace {

const char* const names[] = {
    "Jörg Bäcker",    "Lukas Hofmann (*)", "Weiß, Sören", "Ümit Özdemir", "Max Mustermann",
    "Fabian Krüger",  "Çelik, Mert",       "Nils Groß",   "Björn Häßler", "Tim Schulz",
    "Jan-Ole Peters", "Paul Öztürk",       "Ole Sänger",  "Kai Lüdtke",
};

QString element(const char* name, const QString& value) {
    // Both values go into one arg() call, so a "%1" inside a value would not be replaced in turn.
    return QStringLiteral("    <%1>%2</%1>\n").arg(QString::fromLatin1(name), value);
}

QString playerCode(const QString& team, int number) {
    // Codes count from 1 with two digits: KRW and 0 give KRW01, KRW and 11 give KRW12.
    return team + QString::number(number + 1).rightJustified(2, u'0');
}

QString partials(const QString& name, const QString& team, int players, int tick, int score) {
    QStringList onCourt;
    // The five move on by one every ten ticks and wrap round: at tick 95 with 12 players they are
    // 10, 11, 12, 01 and 02. The second limit keeps a team of fewer than five from listing a
    // player twice.
    for (int k = 0; k < 5 && k < players; ++k)
        onCourt << playerCode(team, (tick / 10 + k) % players);
    return QStringLiteral("  <PARTIALS>\n") + element("TEAMNM", name) + element("TEAMCD", team) +
           element("PLAYING", onCourt.join(u',')) + element("Q1", QString::number(score)) +
           element("Q2", QStringLiteral("0")) + QStringLiteral("  </PARTIALS>\n");
}

} // namespace

QString gameMoment(int tick, int homePlayers, int guestPlayers) {
    const int everyone = homePlayers + guestPlayers;
    // Player j (home first) has scored once per round of ticks, plus once in this round
    // when its turn has come.
    const auto points = [&](int j) {
        // At tick 30 with 24 players, one round is over and 6 have scored in the next: players 0
        // to 5 have 4 points, the others 2, together 60, twice the tick.
        return 2 * (tick / everyone + (tick % everyone > j ? 1 : 0));
    };
    int homeScore = 0;
    int guestScore = 0;
    QString stats;
    for (int j = 0; j < everyone; ++j) {
        const bool home = j < homePlayers;
        const int number = home ? j : j - homePlayers;
        const QString team = home ? QStringLiteral("KRW") : QStringLiteral("OES");
        (home ? homeScore : guestScore) += points(j);
        stats += QStringLiteral("  <STATS>\n") + element("PLYRCD", playerCode(team, number)) +
                 element("PLYRNM", QString::fromUtf8(names[number % 14])) +
                 element("PLYEQP", team) + element("PLYDRSL", QString::number(number + 4)) +
                 element("PNTS", QString::number(points(j))) +
                 element("CM", QString::number(number % 5)) + QStringLiteral("  </STATS>\n");
    }
    // Runs from 1 to 4 and starts over after 32 ticks; the guests have one more, so 2 to 5.
    const int teamFouls = 1 + (tick / 8) % 4;
    return QStringLiteral("<dsTV>\n") +
           partials(QString::fromUtf8("TSV Kräherwald"), QStringLiteral("KRW"), homePlayers, tick,
                    homeScore) +
           partials(QString::fromUtf8("BG Öhringen-Süd"), QStringLiteral("OES"), guestPlayers, tick,
                    guestScore) +
           QStringLiteral("  <FOULS>\n") + element("TEAMAPERIOD", QString::number(teamFouls)) +
           element("TEAMBPERIOD", QString::number(teamFouls + 1)) + QStringLiteral("  </FOULS>\n") +
           stats + QStringLiteral("</dsTV>\n");
}
