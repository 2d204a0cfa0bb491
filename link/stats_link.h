#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QtGlobal>

/// Where and how the link connects: the client's settings before an opening.
struct LinkAddress {
    QString host;
    std::uint16_t port = 0;
    int connectTimeoutMs = 250;
    int readTimeoutMs = 1000;
};

/// The link to the statistics server as the controller uses it. The program runs it over
/// the TCP client; controller tests hand in an in-memory link instead.
class StatsLink {
public:
    virtual ~StatsLink() = default;

    /// Raised inside Connect once the connection is open.
    std::function<void()> OnConnected;
    /// Raised when the client is told to disconnect while its connection is still open.
    std::function<void()> OnDisconnected;

    /// Opens the connection to the address. Throws LinkError on any failure.
    virtual void Connect(const LinkAddress& address) = 0;
    /// Whether the connection is open; notices a connection the server has closed.
    virtual bool Connected() = 0;
    /// Sends one message and returns the decoded reply; the empty text when the read timed
    /// out. Throws on a closed link, a reply over the limit or one that does not decode.
    virtual QString ExchangeMessage(const QString& message) = 0;
    /// The goodbye: disconnect message, discard input, mark closed, disconnect. A failure
    /// ends it at the failing step and is thrown.
    virtual void CloseLink() = 0;
    /// Closes the connection without a word and without the disconnected event.
    virtual void dropLink() = 0;

    /// The reply limit in bytes.
    virtual qint64 maxLineLength() const = 0;
    virtual void setMaxLineLength(qint64 limit) = 0;
};
