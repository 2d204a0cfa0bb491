/*
 * Sends raw HTTP bytes over a socket and collects everything that comes back in one growing
 * buffer, which is never emptied. The waiting methods run the event loop, so that readyRead can
 * fill the buffer, and test it again until enough is there or the time is up. The parsing
 * functions then read status, headers, body or stream events out of those bytes.
 */
#include "support/feed_client.h"

#include <QHostAddress>

#include "support/event_waits.h"

namespace {

constexpr int waitMs = static_cast<int>(timeOutMarginMs);

} // namespace

FeedClient::FeedClient(quint16 port, const QHostAddress& from) {
    // Connected first: what the server sends at once must not pass unseen.
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_,
                     [this] { received_ += socket_.readAll(); });
    // Binding sets the address the server sees as the sender; with the default the system chooses
    // it.
    if (from != QHostAddress(QHostAddress::LocalHost))
        socket_.bind(from);
    socket_.connectToHost(QHostAddress::LocalHost, port);
    // Until connected, or refused: a feed not listening yet is asked again by the caller.
    processEventsUntil(
        [this] {
            // Checked only after connectToHost(), because a new socket is unconnected too and
            // would end the wait at once.
            return socket_.state() == QAbstractSocket::ConnectedState ||
                   socket_.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
}

void FeedClient::send(const QByteArray& bytes) {
    socket_.write(bytes);
    // write() only fills the socket's buffer; flush() passes on what it can without waiting for
    // the event loop.
    socket_.flush();
}

QByteArray FeedClient::answer(bool toHead) {
    // An answer without Content-Length never counts as complete, so it ends when the server closes
    // the connection.
    processEventsUntil([&] { return complete(toHead) || closed(); }, waitMs);
    return received_;
}

std::vector<QByteArray> FeedClient::messages(int count) {
    processEventsUntil([&] { return static_cast<int>(dataLines().size()) >= count; }, waitMs);
    return dataLines();
}

std::vector<QByteArray> FeedClient::dataLines() const {
    return namedEvents({});
}

// Events end with an empty line; one without an "event:" line is a message.
std::vector<QByteArray> FeedClient::namedEvents(const QByteArray& name) const {
    std::vector<QByteArray> data;
    const qsizetype body = received_.indexOf("\r\n\r\n");
    if (body < 0)
        return data;
    QByteArray eventName;
    // With "event: x", "data: 1", an empty line and "data: 2", the name "x" gives 1 and the empty
    // name gives 2. The event line must come before its data.
    for (const QByteArray& line : received_.mid(body + 4).split('\n')) {
        if (line.isEmpty())
            eventName.clear();
        else if (line.startsWith("event: "))
            eventName = line.mid(7);
        else if (line.startsWith("data: ") && eventName == name)
            data.push_back(line.mid(6));
    }
    return data;
}

bool FeedClient::complete(bool toHead) const {
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    if (toHead)
        return true;
    const QByteArray length = headerOf(received_, "Content-Length");
    // With the head's end found at 40 and a length of 5, the answer is whole from 49 bytes on: 49
    // - 40 - 4 = 5.
    return !length.isEmpty() && received_.size() - end - 4 >= length.toLongLong();
}

QByteArray statusOf(const QByteArray& answer) {
    return answer.left(answer.indexOf("\r\n"));
}

QByteArray headerOf(const QByteArray& answer, const QByteArray& name) {
    // Cut down to the head, so that a line in the body cannot pass for a header. Names match in
    // any case, and trimmed() removes the CR left by the split.
    const QByteArray head = answer.left(answer.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ": "))
            return line.mid(name.size() + 2).trimmed();
    }
    return {};
}

QByteArray bodyOf(const QByteArray& answer) {
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}
