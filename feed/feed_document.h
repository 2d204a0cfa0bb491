#pragma once

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include "game/snapshot.h"
#include "health/health_model.h"

/// The server link as the feed tells it to the stream's graphics.
enum class FeedLink { Connected, Connecting, Disconnected };

/// What the feed tells beside the snapshot.
struct FeedStatus {
    FeedLink link = FeedLink::Disconnected;
    HealthColour board = HealthColour::Grey;
    /// The moment of the last usable poll; none before the first.
    std::optional<QDateTime> pollTime;
};

/// The version of the document's shape; raised only when a field changes its meaning.
constexpr int feedDocumentVersion = 1;

/// A moment as the document gives it: local time with its offset, to the millisecond
/// ("2026-12-17T21:15:03.123+01:00"); null for none.
QJsonValue feedTime(const std::optional<QDateTime>& at);

/// The link as the feed names it: up is "connected" while replies are usable; a link that
/// brings nothing usable, or is down while the connector tries again by itself, is
/// "connecting"; otherwise "disconnected".
FeedLink feedLink(LinkHealth health, bool retrying);

/// The game as the feed's document (version 1): the teams with their periods' points, their
/// players as the board lists them with the name spelled in the given style, the server's
/// player code and the captain's mark, the link, the badge and the poll's time in local time
/// with its offset.
QJsonObject feedDocument(const TXMLData& game, std::int32_t nameStyle, const FeedStatus& status);
