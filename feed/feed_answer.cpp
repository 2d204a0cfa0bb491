/*
 * Puts an HTTP/1.1 answer together as bytes: status line, headers, empty line, body.
 */
#include "feed/feed_answer.h"

QByteArray FeedAnswer::bytes(bool headOnly, const QByteArray& connection) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    // Counted from the body even when headOnly leaves it out, so HEAD reports the length GET would
    // have.
    if (!endless)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!connection.isEmpty())
        out += "Connection: " + connection + "\r\n";
    out += "\r\n";
    if (!headOnly)
        out += body;
    return out;
}

FeedAnswer textAnswer(int status, const QByteArray& reason) {
    return {.status = status,
            .reason = reason,
            .headers = {{"Content-Type", "text/plain; charset=utf-8"}},
            .body = reason + '\n'};
}
