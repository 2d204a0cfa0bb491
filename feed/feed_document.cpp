/*
 * Turns a game snapshot and the feed's status into the JSON object that the feed serves.
 * feedDocument walks the player rows once, sorts them into a home and a guest array, then wraps
 * each array with its team's figures and adds the link, the badge and the time as text. No state
 * is kept between calls. feedLink stands apart: feedDocument doesn't call it but takes the link
 * already worked out in the status.
 */
#include "feed/feed_document.h"

#include <QJsonArray>
#include <QJsonValue>

#include "board/board_lines.h"
#include "game/name_style.h"

namespace {

// Disconnected leaves the switch for the shared return, so a value outside the enumerators also
// reads "disconnected".
QString linkName(FeedLink link) {
    switch (link) {
    case FeedLink::Connected:
        return QStringLiteral("connected");
    case FeedLink::Connecting:
        return QStringLiteral("connecting");
    case FeedLink::Disconnected:
        break;
    }
    return QStringLiteral("disconnected");
}

QString colourName(HealthColour colour) {
    switch (colour) {
    case HealthColour::Green:
        return QStringLiteral("green");
    case HealthColour::Amber:
        return QStringLiteral("amber");
    case HealthColour::Red:
        return QStringLiteral("red");
    case HealthColour::Grey:
        break;
    }
    return QStringLiteral("grey");
}

} // namespace

QJsonValue feedTime(const std::optional<QDateTime>& at) {
    if (!at)
        return QJsonValue::Null;
    const QDateTime local = at->toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    // The sign is written apart, so hours and minutes come from the magnitude: an offset of -210
    // gives 210, then 3 and 30, hence "-03:30". Dividing the negative value would put a minus into
    // both parts.
    const int minutes = offset < 0 ? -offset : offset;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

namespace {

// The name as the board's field shows it: spelled, cut to the field, without the padding.
QString boardName(const QString& name, std::int32_t style) {
    QString spelled = FormatPlayerName(name, style).left(nameFieldWidth);
    // Replacing one for one keeps the cut length, and doing it before the trimming lets a control
    // character at the end go too: "ANNA" with a trailing tab ends as "ANNA". Spaces at the front
    // stay.
    for (QChar& c : spelled) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    while (spelled.endsWith(QLatin1Char(' ')))
        spelled.chop(1);
    return spelled;
}

QJsonObject playerObject(const TPlayer& row, int boardRow, std::int32_t style) {
    return {
        {QStringLiteral("row"), boardRow},
        {QStringLiteral("number"), row.Nr.trimmed()},
        {QStringLiteral("name"), row.Name},
        {QStringLiteral("boardName"), boardName(row.Name, style)},
        {QStringLiteral("points"), row.Score},
        {QStringLiteral("fouls"), row.Fouls},
        {QStringLiteral("onCourt"), row.Active},
        {QStringLiteral("code"), row.playerCode},
        {QStringLiteral("captain"), row.captain},
    };
}

// Name, code and periods are references, so this must not outlive the snapshot. feedDocument fills
// it by position, where swapped score and fouls would still compile.
struct TeamFigures {
    const QString& name;
    const QString& code;
    std::int32_t score;
    const PeriodScores& periods;
    std::int32_t fouls;
};

QJsonObject teamObject(const TeamFigures& team, const QJsonArray& players) {
    QJsonArray periods;
    for (const std::int32_t points : team.periods)
        periods.append(points);
    return {
        {QStringLiteral("name"), team.name},   {QStringLiteral("code"), team.code},
        {QStringLiteral("score"), team.score}, {QStringLiteral("periods"), periods},
        {QStringLiteral("fouls"), team.fouls}, {QStringLiteral("players"), players},
    };
}

} // namespace

FeedLink feedLink(LinkHealth health, bool retrying) {
    switch (health) {
    case LinkHealth::Ok:
        return FeedLink::Connected;
    case LinkHealth::Stale:
        return FeedLink::Connecting;
    case LinkHealth::Down:
        // Only a link that is down depends on retrying; the other states ignore it.
        return retrying ? FeedLink::Connecting : FeedLink::Disconnected;
    case LinkHealth::Off:
        break;
    }
    return FeedLink::Disconnected;
}

QJsonObject feedDocument(const TXMLData& game, std::int32_t nameStyle, const FeedStatus& status) {
    // Rows are counted per team as the board counts them; a row that equals both codes is a
    // guest row there. Rows the last reply did not list (and the board's blank padding) are
    // no players.
    QJsonArray home;
    QJsonArray guest;
    int homeRow = 0;
    int guestRow = 0;
    for (const TPlayer& row : game.Player) {
        // Left out before the codes are compared: while a team's code is empty, a blank row would
        // match it and be counted.
        if (row.Code.isEmpty())
            continue;
        const bool isHome = row.Code == game.TeamHomeCode;
        const bool isGuest = row.Code == game.TeamGuestCode;
        // Counted before the Found test, so an unlisted row keeps its number: three home rows with
        // the second not found give rows 1 and 3. A row with both codes raises both counters.
        homeRow += isHome ? 1 : 0;
        guestRow += isGuest ? 1 : 0;
        if (!row.Found)
            continue;
        if (isGuest)
            guest.append(playerObject(row, guestRow, nameStyle));
        else if (isHome)
            home.append(playerObject(row, homeRow, nameStyle));
    }
    // The "time" key is there even before the first poll, as null; FeedServer::publishTime
    // replaces the time only where the key exists.
    return {
        {QStringLiteral("version"), feedDocumentVersion},
        {QStringLiteral("time"), feedTime(status.pollTime)},
        {QStringLiteral("link"), linkName(status.link)},
        {QStringLiteral("board"), colourName(status.board)},
        {QStringLiteral("home"),
         teamObject({game.TeamHomeName, game.TeamHomeCode, game.TeamHomeScore, game.teamHomePeriods,
                     game.TeamHomeFouls},
                    home)},
        {QStringLiteral("guest"),
         teamObject({game.TeamGuestName, game.TeamGuestCode, game.TeamGuestScore,
                     game.teamGuestPeriods, game.TeamGuestFouls},
                    guest)},
    };
}
