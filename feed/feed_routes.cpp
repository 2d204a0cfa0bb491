/*
 * Maps each path the feed serves to a function that builds its answer. The three factories wrap a
 * fixed page, a body made from the current document, or an event stream's head into the same
 * FeedRoute, so FeedServer::handleRequest can look up a route and call it without knowing its
 * kind; only the eventStream flag makes it treat one differently. The table is built once, on the
 * first lookup, and only read afterwards.
 */
#include "feed/feed_routes.h"

#include <vector>

#include <QFile>
#include <QJsonDocument>

#include "feed/feed_titles.h"

namespace {

const QByteArray html = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray json = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray csv = QByteArrayLiteral("text/csv; charset=utf-8; header=present");
const QByteArray xml = QByteArrayLiteral("application/xml; charset=utf-8");

// An empty document gives "{}", so the body is valid JSON even then.
QByteArray compactJson(const QJsonObject& document) {
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// One line a path.
const std::vector<FeedRoute>& feedRoutes() {
    // Built on first use and const from then on, so the pointers findFeedRoute hands out stay
    // valid while the program runs.
    static const std::vector<FeedRoute> routes{
        pageRoute(QStringLiteral("/"), QStringLiteral(":/feed/index.html"), html),
        pageRoute(QStringLiteral("/overlay"), QStringLiteral(":/feed/overlay.html"), html),
        pageRoute(QStringLiteral("/overlay.js"), QStringLiteral(":/feed/overlay.js"),
                  QByteArrayLiteral("text/javascript; charset=utf-8")),
        pageRoute(QStringLiteral("/overlay.css"), QStringLiteral(":/feed/overlay.css"),
                  QByteArrayLiteral("text/css; charset=utf-8")),
        documentRoute(QStringLiteral("/game.json"), json, compactJson),
        documentRoute(QStringLiteral("/game.xml"), xml, gameXml),
        documentRoute(QStringLiteral("/titles/score.json"), json, scoreTitlesJson),
        documentRoute(QStringLiteral("/titles/players.json"), json, playersTitlesJson),
        documentRoute(QStringLiteral("/titles/score.csv"), csv, scoreTitlesCsv),
        documentRoute(QStringLiteral("/titles/players.csv"), csv, playersTitlesCsv),
        eventStreamRoute(QStringLiteral("/events")),
    };
    return routes;
}

} // namespace

FeedRoute pageRoute(const QString& path, const QString& resource, const QByteArray& contentType) {
    QFile file(resource);
    // Read once, when the route is made; each request then gets a copy of this answer. A resource
    // that does not open leaves the body empty, and the route still exists.
    const QByteArray body = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const FeedAnswer page{.headers = {{"Content-Type", contentType}, {"Cache-Control", "no-cache"}},
                          .body = body};
    return {.path = path, .answer = [page](const QJsonObject&) { return FeedAnswer(page); }};
}

FeedRoute documentRoute(const QString& path, const QByteArray& contentType,
                        QByteArray (*body)(const QJsonObject& document)) {
    // Captured by value, because contentType is a reference that may end with this call while the
    // function lives on in the table. The body is built anew for each request.
    return {.path = path, .answer = [contentType, body](const QJsonObject& document) {
                return FeedAnswer{.headers = {{"Content-Type", contentType},
                                              {"Cache-Control", "no-store"},
                                              {"Access-Control-Allow-Origin", "*"}},
                                  .body = body(document)};
            }};
}

FeedRoute eventStreamRoute(const QString& path) {
    // The document is ignored here: for a GET, handleRequest appends the first event to this head
    // itself. A HEAD request gets the head as an ordinary answer and opens no stream.
    const FeedAnswer head{.headers = {{"Content-Type", "text/event-stream"},
                                      {"Cache-Control", "no-cache"},
                                      {"Access-Control-Allow-Origin", "*"}},
                          .body = {},
                          .endless = true};
    return {.path = path,
            .answer = [head](const QJsonObject&) { return FeedAnswer(head); },
            .eventStream = true};
}

const FeedRoute* findFeedRoute(const QString& path) {
    for (const FeedRoute& route : feedRoutes()) {
        // Compared whole and case-sensitively, so the caller must strip the query first.
        if (route.path == path)
            return &route;
    }
    return nullptr;
}
