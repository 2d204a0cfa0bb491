#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "health/health_events.h"

/// The server link as the operator should see it.
enum class LinkHealth {
    Off,   ///< no connection asked for: before the first attempt, after the operator's disconnect
    Ok,    ///< a usable reply in the last three polls, or fewer polls than that so far
    Stale, ///< connected, but the last three polls or more brought nothing usable
    Down,  ///< a connection was asked for and there is none
};

/// The scoreboard as the operator should see it.
enum class BoardHealth {
    Idle,    ///< nothing due since start or the last reset
    Ok,      ///< the last lines due were written
    Failing, ///< lines due could not be written
};

/// The badge on the window icon: the worse of link and board.
enum class HealthColour { Grey, Green, Amber, Red };

/// Works out the health of the link and the board from what really happened. Pure: every
/// event and every text takes its moment from the caller, so tests own the clock.
class HealthModel {
public:
    /// Polls in a row without a usable reply that make a connected link stale.
    static constexpr int stalePolls = 3;

    /// Takes one event that happened at the given moment.
    void apply(const HealthEvent& event, const QDateTime& at);

    LinkHealth link() const { return link_; }
    BoardHealth board() const { return board_; }
    /// The fault in force while the board is failing.
    std::optional<BoardFault> fault() const;
    HealthColour colour() const;
    /// The moment of the last usable reply; none before the first.
    const std::optional<QDateTime>& lastUsable() const { return lastUsable_; }

    /// The link in German words for the connect button's tooltip, as of now.
    QString linkText(const QDateTime& now) const;
    /// The board in German words for the port list's tooltip, as of now.
    QString boardText(const QDateTime& now) const;

private:
    void on(const ConnectSucceeded& event, const QDateTime& at);
    void on(const ConnectFailed& event, const QDateTime& at);
    void on(const LinkFoundDown& event, const QDateTime& at);
    void on(const OperatorDisconnected& event, const QDateTime& at);
    void on(const ReplyUsable& event, const QDateTime& at);
    void on(const ReplyUnusable& event, const QDateTime& at);
    void on(const BoardLinesSent& event, const QDateTime& at);
    void on(const BoardFailed& event, const QDateTime& at);
    void on(const BoardReset& event, const QDateTime& at);
    void goDown(const QString& why, const QDateTime& at);
    bool linkUp() const { return link_ == LinkHealth::Ok || link_ == LinkHealth::Stale; }

    LinkHealth link_ = LinkHealth::Off;
    QString server_;
    QDateTime linkSince_; // connected, down or disconnected since
    std::optional<QDateTime> lastUsable_;
    int unusableInARow_ = 0;
    QString linkWhy_; // why it is down, or why the last reply was unusable

    BoardHealth board_ = BoardHealth::Idle;
    BoardPortName port_;
    int linesSent_ = 0;
    QDateTime sentAt_;
    BoardFault fault_ = BoardFault::DeviceMissing;
    QString faultDetail_;
    QDateTime faultSince_;
};
