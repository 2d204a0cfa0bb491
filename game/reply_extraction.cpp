#include "game/reply_extraction.h"

#include <array>
#include <cstring>
#include <exception>

#include "common/int_conversion.h"
#include "common/text_trim.h"
#include "game/on_court.h"
#include "game/reply_document.h"
#include "game/reply_reading.h"

namespace {

struct TeamFields {
    QString& name;
    QString& code;
    std::int32_t& score;
    PeriodScores& periods;
};

template <typename Field> bool replaceIfDifferent(Field& field, const Field& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

// A quarter that is missing or no number counts 0.
PeriodScores quarters(pugi::xml_node partials) {
    constexpr std::array<const char*, periodCount> names{"Q1", "Q2", "Q3", "Q4"};
    PeriodScores points{};
    for (std::size_t period = 0; period < periodCount; ++period)
        points[period] = ChildNumber(partials, names[period], 0);
    return points;
}

std::int32_t quarterSum(const PeriodScores& periods) {
    std::int64_t sum = 0;
    for (const std::int32_t points : periods)
        sum += points;
    return static_cast<std::int32_t>(sum); // wraps at 32 bits instead of overflowing
}

// A missing element (no guest) empties the team: every child then reads as its default. Only
// the sum is news for the board; periods that move and keep it are not.
void applyTeam(pugi::xml_node partials, TeamFields team, OnCourtCodes& onCourt,
               ReplyOutcome& outcome) {
    replaceIfDifferent(team.name, ChildText(partials, "TEAMNM", {}));
    onCourt.append(ChildText(partials, "PLAYING", {}));
    replaceIfDifferent(team.code, ChildText(partials, "TEAMCD", {}));
    team.periods = quarters(partials);
    if (replaceIfDifferent(team.score, quarterSum(team.periods)))
        outcome.ScoreChanged = true;
}

// The first PARTIALS element is the home team, the second the guest; later ones are ignored.
void applyTeams(TXMLData& data, pugi::xml_node root, OnCourtCodes& onCourt, ReplyOutcome& outcome) {
    pugi::xml_node partials[2];
    int count = 0;
    forEachSection(root, "PARTIALS", [&](pugi::xml_node node) {
        if (count < 2)
            partials[count++] = node;
    });
    if (count == 0)
        return;
    applyTeam(partials[0],
              {data.TeamHomeName, data.TeamHomeCode, data.TeamHomeScore, data.teamHomePeriods},
              onCourt, outcome);
    applyTeam(partials[1],
              {data.TeamGuestName, data.TeamGuestCode, data.TeamGuestScore, data.teamGuestPeriods},
              onCourt, outcome);
}

// Only a text unlike the stored count's decimal text is converted, so "03" for 3 is a change.
void applyFoulCount(const QString& text, std::int32_t& fouls, ReplyOutcome& outcome) {
    if (text == QString::number(fouls))
        return;
    if (const auto value = tryStrToInt(text)) {
        fouls = *value;
        outcome.TeamFoulsChanged = true;
    }
}

void applyTeamFouls(TXMLData& data, pugi::xml_node root, ReplyOutcome& outcome) {
    const QString missing = QStringLiteral("0");
    forEachSection(root, "FOULS", [&](pugi::xml_node fouls) {
        applyFoulCount(ChildText(fouls, "TEAMAPERIOD", missing), data.TeamHomeFouls, outcome);
        applyFoulCount(ChildText(fouls, "TEAMBPERIOD", missing), data.TeamGuestFouls, outcome);
    });
}

// The children of a STATS element, in the order of statsChildren.
enum StatsChild { PlayerCode, PlayerName, TeamCode, Jersey, Points, PersonalFouls };
constexpr std::array<const char*, 6> statsChildren{"PLYRCD",  "PLYRNM", "PLYEQP",
                                                   "PLYDRSL", "PNTS",   "CM"};
using StatsValues = std::array<pugi::xml_node, statsChildren.size()>;

struct MarkedName {
    QString name;
    bool captain = false;
};

// The server marks the captain with "(*)" in the name; the name is kept without the mark.
MarkedName playerName(const StatsValues& stats) {
    QString name = trimmedText(stats[PlayerName], {});
    const qsizetype mark = name.indexOf(u"(*)");
    if (mark >= 0)
        name.remove(mark, 3);
    return {trimControls(name), mark >= 0};
}

// Points and fouls come last: when one is not a number, the texts and marks already stand.
// The player's code and the captain's mark are not on the board: they mark no change.
void applyPlayer(TPlayer& row, const QString& playerCode, const StatsValues& stats, bool onCourt) {
    row.Found = true;
    row.playerCode = playerCode;
    const auto [name, captain] = playerName(stats);
    row.captain = captain;
    bool changed = replaceIfDifferent(row.Name, name);
    changed |= replaceIfDifferent(row.Code, trimmedText(stats[TeamCode], {}));
    changed |= replaceIfDifferent(row.Nr, trimmedText(stats[Jersey], {}));
    changed |= replaceIfDifferent(row.Active, onCourt);
    if (changed)
        row.Changed = true;
    if (replaceIfDifferent(row.Score, strToInt(trimmedText(stats[Points], {}))))
        row.Changed = true;
    if (replaceIfDifferent(row.Fouls, strToInt(trimmedText(stats[PersonalFouls], {}))))
        row.Changed = true;
}

// The n-th STATS element with a player code fills row n, whoever the player is.
void applyPlayers(TXMLData& data, pugi::xml_node root, const OnCourtCodes& onCourt) {
    std::size_t next = 0;
    forEachSection(root, "STATS", [&](pugi::xml_node element) {
        const StatsValues stats = childElements(element, statsChildren);
        const QString code = trimmedText(stats[PlayerCode], {});
        if (code.isEmpty())
            return;
        if (next == data.Player.size())
            data.Player.emplace_back();
        applyPlayer(data.Player[next++], code, stats, onCourt.contains(code));
    });
}

ReplyOutcome rejected(ReplyProblem::Kind kind, const QString& detail = {}) {
    ReplyOutcome outcome;
    outcome.problem = {kind, detail};
    return outcome;
}

} // namespace

ReplyOutcome ApplyReply(TXMLData& data, const QString& reply) {
    ReplyDocument document;
    try {
        if (!document.load(reply))
            return rejected(ReplyProblem::Kind::NotXml);
    } catch (const std::exception&) {
        // A load that fails ends the poll quietly, whatever the cause: no document was read.
        return rejected(ReplyProblem::Kind::NotXml);
    }
    const pugi::xml_node root = document.root();
    if (std::strcmp(root.name(), "dsTV") != 0)
        return rejected(ReplyProblem::Kind::WrongRoot, QString::fromUtf8(root.name()));

    ReplyOutcome outcome;
    outcome.proceed = true;
    OnCourtCodes onCourt;
    applyTeams(data, root, onCourt, outcome);
    for (TPlayer& row : data.Player)
        row.Found = false;
    applyTeamFouls(data, root, outcome);
    applyPlayers(data, root, onCourt);
    for (TPlayer& row : data.Player) {
        if (!row.Found) {
            row.Code.clear();
            row.Active = false;
        }
    }
    return outcome;
}
