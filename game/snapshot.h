#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <QString>

/// One player row of the snapshot; rows are identified by their position.
struct TPlayer {
    QString Name;
    QString Code;
    QString Nr;
    std::int32_t Fouls = 0;
    std::int32_t Score = 0;
    bool Active = false;
    bool Changed = false;
    bool Found = false;

    bool operator==(const TPlayer&) const = default;
};

/// The program's memory of the game between two polls.
struct TXMLData {
    QString TeamHomeName;
    QString TeamHomeCode;
    std::int32_t TeamHomeScore = 0;
    std::int32_t TeamHomeFouls = 0;
    QString TeamGuestName;
    QString TeamGuestCode;
    std::int32_t TeamGuestScore = 0;
    std::int32_t TeamGuestFouls = 0;
    std::vector<TPlayer> Player;

    bool operator==(const TXMLData&) const = default;
};

/// Empties the rows and resets every team field.
void clearSnapshot(TXMLData& data);

void PrintTo(const TPlayer& row, std::ostream* os);
void PrintTo(const TXMLData& data, std::ostream* os);
