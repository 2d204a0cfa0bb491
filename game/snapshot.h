#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include <QString>

/// One player row of the snapshot; rows are identified by their position.
struct TPlayer {
    QString Name;
    /// The team's code (PLYEQP).
    QString Code;
    QString Nr;
    std::int32_t Fouls = 0;
    std::int32_t Score = 0;
    bool Active = false;
    bool Changed = false;
    bool Found = false;
    /// The server's code for the player (PLYRCD). Like captain it is for the feed only: the
    /// board never shows it, so a change of it alone leaves Changed as it is.
    QString playerCode;
    /// Whether the server marks the player as captain ("(*)" in the name, which Name is
    /// without).
    bool captain = false;

    bool operator==(const TPlayer&) const = default;
};

/// The periods the server scores a team for (Q1 to Q4).
constexpr std::size_t periodCount = 4;
using PeriodScores = std::array<std::int32_t, periodCount>;

/// The program's memory of the game between two polls.
struct TXMLData {
    QString TeamHomeName;
    QString TeamHomeCode;
    /// The sum of the home team's periods.
    std::int32_t TeamHomeScore = 0;
    /// The home team's points in each period as the server gives them; for the feed only.
    PeriodScores teamHomePeriods{};
    std::int32_t TeamHomeFouls = 0;
    QString TeamGuestName;
    QString TeamGuestCode;
    std::int32_t TeamGuestScore = 0;
    PeriodScores teamGuestPeriods{};
    std::int32_t TeamGuestFouls = 0;
    std::vector<TPlayer> Player;

    bool operator==(const TXMLData&) const = default;
};

/// Empties the rows and resets every team field.
void clearSnapshot(TXMLData& data);

void PrintTo(const TPlayer& row, std::ostream* os);
void PrintTo(const TXMLData& data, std::ostream* os);
