#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <QString>

/// One player of the simulated game.
struct SimPlayer {
    QString code;   ///< PLYRCD
    QString name;   ///< PLYRNM, as the statistics server spells it
    QString jersey; ///< PLYDRSL
    int points = 0;
    int fouls = 0;

    bool operator==(const SimPlayer&) const = default;
};

/// One team of the simulated game.
struct SimTeam {
    QString name;
    QString code;
    std::array<int, 4> quarterPoints{};
    int periodFouls = 0; ///< team fouls of the running quarter
    std::vector<SimPlayer> players;
    std::vector<int> onCourt; ///< indexes into players, in the order they came on

    bool operator==(const SimTeam&) const = default;
};

/// How a simulated game goes.
struct GameSettings {
    std::uint32_t seed = 1;
    int stepsPerQuarter = 30;
};

/// A basketball game that moves one event per step (points, a personal foul, a
/// substitution) through four quarters; the same seed always gives the same game.
class GameModel {
public:
    static constexpr int playersPerTeam = 12;
    static constexpr int playersOnCourt = 5;
    static constexpr int quarters = 4;
    static constexpr int foulLimit = 5;

    explicit GameModel(GameSettings settings = {});

    /// Plays one event; false once the game is over and nothing changes any more.
    bool step();

    int quarter() const { return quarter_; }
    bool finished() const { return finished_; }
    int stepsTaken() const { return stepsTaken_; }
    const SimTeam& home() const { return home_; }
    const SimTeam& guest() const { return guest_; }

    /// The "dsTV" reply document of the current state.
    QString document() const;

private:
    enum class Event { Points, Foul, Substitution };

    int pick(int count);
    SimTeam& randomTeam();
    Event nextEvent();
    void score(SimTeam& team);
    void foul(SimTeam& team);
    void substitute(SimTeam& team, int courtSlot);
    void endQuarter();

    GameSettings settings_;
    std::mt19937 random_;
    SimTeam home_;
    SimTeam guest_;
    int quarter_ = 1;
    int stepsInQuarter_ = 0;
    int stepsTaken_ = 0;
    bool finished_ = false;
};
