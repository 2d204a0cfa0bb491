#pragma once

#include <utility>
#include <vector>

#include <QByteArray>

/// An answer to one request, as the feed writes it on the connection in one piece.
struct FeedAnswer {
    using Header = std::pair<QByteArray, QByteArray>;

    int status = 200;
    QByteArray reason = QByteArrayLiteral("OK");
    std::vector<Header> headers;
    QByteArray body;
    /// The head of an event stream: no length, the events follow for as long as it is open.
    bool endless = false;

    /// The status line, the headers (with Content-Length unless endless, and Connection when
    /// given) and the body, which a HEAD request does not get.
    QByteArray bytes(bool headOnly, const QByteArray& connection = {}) const;
};

/// A short answer in plain text whose body is its reason phrase ("Not Found").
FeedAnswer textAnswer(int status, const QByteArray& reason);
