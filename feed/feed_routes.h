#pragma once

#include <functional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "feed/feed_answer.h"

/// What the feed serves at one path (GET, and HEAD without the body).
struct FeedRoute {
    QString path;
    /// The answer, from the document the feed serves now.
    std::function<FeedAnswer(const QJsonObject& document)> answer;
    /// The answer is the head of an event stream: the connection stays open for the events.
    bool eventStream = false;
};

/// A page compiled into the program, from the resources of feed/pages.
FeedRoute pageRoute(const QString& path, const QString& resource, const QByteArray& contentType);
/// A body the function builds from the document, readable from any origin, never cached.
FeedRoute documentRoute(const QString& path, const QByteArray& contentType,
                        QByteArray (*body)(const QJsonObject& document));
/// The stream of Server-Sent Events.
FeedRoute eventStreamRoute(const QString& path);

/// The route of the path (without its query); null for a path the feed does not serve.
const FeedRoute* findFeedRoute(const QString& path);
